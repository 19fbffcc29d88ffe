/*
 * Reads a layer mask from JSON, either as the number itself or by looking up each listed name in
 * the current engine's layer table.
 */
#include "platform/core/LayerMask.h"

#include "platform/core/Engine.h"

#include <nlohmann/json.hpp>

namespace engine {

bool readField(const nlohmann::json& j, LayerMask& out, FieldContext& ctx) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        const long long v = j.get<long long>();
        // Unsigned values too big for long long turn negative in the conversion, so the first test
        // rejects them.
        if (v < 0 || v > 0xFFFFFFFFLL) {
            ctx.fail("a layer mask must be between 0 and 4294967295");
            return false;
        }
        out.value = static_cast<unsigned>(v);
        return true;
    }
    if (!j.is_array()) {
        ctx.fail("a layer mask is a whole number or a list of layer names");
        return false;
    }
    unsigned mask = 0;
    for (const auto& name : j) {
        if (!name.is_string()) {
            ctx.fail("a layer mask list holds layer names");
            return false;
        }
        // Without an engine, every name counts as unknown.
        const int layer = Engine::exists() ? Engine::current().layers().nameToLayer(name.get<std::string>()) : -1;
        if (layer < 0) {
            ctx.fail("unknown layer \"" + name.get<std::string>() + "\"");
            return false;
        }
        // Layers 7 and 8 give 128 | 256 = 384; an empty list gives 0.
        mask |= 1u << layer;
    }
    out.value = mask;
    return true;
}

} // namespace engine
