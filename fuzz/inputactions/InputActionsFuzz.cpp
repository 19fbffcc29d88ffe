// Any bytes either build an action asset or are refused with a reason; a built asset answers
// lookups by every name it holds and can be switched on and off.
#include "platform/core/Log.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::string error;
    auto asset = engine::InputActionAsset::FromJson(
        std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!asset) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const auto& map : asset->actionMaps()) {
        if (!map->name().empty() && !asset->FindActionMap(map->name())) __builtin_trap();
        for (const auto& action : map->actions()) {
            if (!asset->Contains(action.get())) __builtin_trap();
            asset->FindAction(map->name() + "/" + action->name());
            asset->FindAction(action->name());
        }
    }
    for (const auto& scheme : asset->controlSchemes()) {
        if (!scheme.name.empty() && asset->FindControlSchemeIndex(scheme.name) < 0) __builtin_trap();
    }
    for (const auto& binding : asset->bindings()) {
        engine::InputAction* owner = nullptr;
        asset->FindBinding(binding, &owner);
    }
    asset->Enable();
    asset->Disable();
    return 0;
}
