#pragma once
#include "platform/assets/Asset.h"

#include <string>

namespace engine {

// The contents of a "text" or "json" asset, as written in the file.
struct TextAsset : Asset {
    std::string text;
};

} // namespace engine
