#pragma once
#include "platform/input/InputActionMap.h"
#include "platform/input/InputControlScheme.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A whole input configuration: action maps and control schemes, usually built from the
// game's action-map JSON text:
// {"name", "maps": [{"name", "id", "actions": [{"name", "type", "id", "expectedControlType",
//   "processors", "interactions", "initialStateCheck"}], "bindings": [{"name", "id", "path",
//   "interactions", "processors", "groups", "action", "isComposite", "isPartOfComposite"}]}],
//  "controlSchemes": [{"name", "bindingGroup", "devices": [{"devicePath", "isOptional", "isOR"}]}]}
class InputActionAsset {
public:
    InputActionAsset() = default;
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // Null and an error line naming the JSON path when the text is not a valid asset.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view text);
    // The same without the error line; the reason goes to `error`.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view text, std::string& error);

    std::string name;

    InputActionMap& addMap(std::string name, std::string id = {});
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
    std::vector<InputControlScheme>& controlSchemes() { return schemes_; }
    const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }

    // By name (case-insensitive) or id; null when there is none (an error line with throwIfNotFound).
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", an action name (first map that has it) or an action id.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // Index of the first binding that passes `mask` within its action's bindings, and that
    // action; -1 (and null) when none does.
    int FindBinding(const InputBinding& mask, InputAction** action) const;
    // Index of the scheme with that name (case-insensitive), -1 when there is none.
    int FindControlSchemeIndex(std::string_view schemeName) const;
    std::optional<InputControlScheme> FindControlScheme(std::string_view schemeName) const;
    bool Contains(const InputAction* action) const;

    // Every binding of every map.
    std::vector<InputBinding> bindings() const;
    // Every action of every map, in order (what iterating the asset yields).
    std::vector<InputAction*> actions() const;

    // Only bindings passing the mask take part; nullopt lifts it.
    std::optional<InputBinding> bindingMask;
    // Only bindings to these devices ("<Touchscreen>" or "Touchscreen") take part; nullopt: any.
    std::optional<std::vector<std::string>> devices;

    void Enable();
    void Disable();
    // True when any map is enabled.
    bool enabled() const;

private:
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> schemes_;
};

} // namespace engine
