/*
 * Forwards lookup, enabling and disabling to the actions it owns. No enabled flag is kept here:
 * the state is read back from the actions, so one action switched off by itself makes the whole
 * map report disabled.
 */
#include "platform/input/InputActionMap.h"

#include "platform/core/Log.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/BindingText.h"

#include <algorithm>
#include <cctype>

namespace engine {

InputActionMap::InputActionMap(std::string name, std::string id) : name_(std::move(name)), id_(std::move(id)) {}

InputAction& InputActionMap::addAction(std::string name, InputActionType type, std::string id) {
    // Held by pointer, so the returned reference stays valid when the vector grows.
    actions_.push_back(std::make_unique<InputAction>(std::move(name), type, std::move(id)));
    actions_.back()->map_ = this;
    return *actions_.back();
}

std::vector<InputBinding> InputActionMap::bindings() const {
    std::vector<InputBinding> out;
    for (auto& a : actions_) out.insert(out.end(), a->bindings().begin(), a->bindings().end());
    return out;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    // Only the id comparison uses the stripped text. Actions with an empty id are skipped there,
    // so an empty query cannot match them by id.
    std::string_view id = stripBraces(nameOrId);
    for (auto& a : actions_)
        if (equalNoCase(a->name(), nameOrId) || (!a->id().empty() && a->id() == id)) return a.get();
    if (throwIfNotFound)
        Log::error("input: no action \"" + std::string(nameOrId) + "\" in map \"" + name_ + "\"");
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
    // all_of is true for an empty list, hence the separate check.
    return !actions_.empty() && std::all_of(actions_.begin(), actions_.end(), [](auto& a) { return a->enabled(); });
}

} // namespace engine
