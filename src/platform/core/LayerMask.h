#pragma once
#include "platform/core/Fields.h"

#include <nlohmann/json_fwd.hpp>

namespace engine {

// A set of object layers as a bit mask. In a template: a whole number (the mask itself) or a
// list of layer names, e.g. ["Player"].
struct LayerMask {
    unsigned value = 0;
};

bool readField(const nlohmann::json& j, LayerMask& out, FieldContext& ctx);

} // namespace engine
