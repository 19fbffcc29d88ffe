#pragma once
#include "platform/input/InputAction.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputActionAsset;

// A named group of actions that is enabled and disabled as one.
class InputActionMap {
public:
    explicit InputActionMap(std::string name, std::string id = {});
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset* asset() const { return asset_; }

    InputAction& addAction(std::string name, InputActionType type = InputActionType::Button, std::string id = {});
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    // Every binding of every action, in action order.
    std::vector<InputBinding> bindings() const;

    // By name (case-insensitive) or id (with or without braces); null when there is none.
    // With throwIfNotFound an absent action is also an error line.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

    void Enable();
    void Disable();
    // True when every action of the map is enabled (and the map has any).
    bool enabled() const;

private:
    friend class InputActionAsset;
    std::string name_;
    std::string id_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

} // namespace engine
