#pragma once
#include "platform/core/Vec.h"
#include "platform/input/InputBinding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class InputAction;
class InputActionMap;
class InputSystem;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// What a handler learns about the notification it is hearing.
class CallbackContext {
public:
    CallbackContext(InputAction& action, InputActionPhase phase, float time, std::string control)
        : action_(&action), phase_(phase), time_(time), control_(std::move(control)) {}

    InputAction& action() const { return *action_; }
    InputActionPhase phase() const { return phase_; }
    bool started() const { return phase_ == InputActionPhase::Started; }
    bool performed() const { return phase_ == InputActionPhase::Performed; }
    bool canceled() const { return phase_ == InputActionPhase::Canceled; }
    // Game time when the input arrived.
    float time() const { return time_; }
    // Path of the control that caused it ("<Touchscreen>/Press").
    const std::string& control() const { return control_; }

    // float (actuation), bool (pressed) or Vec2 (position).
    template <class T>
    T ReadValue() const;
    bool ReadValueAsButton() const;

private:
    InputAction* action_;
    InputActionPhase phase_;
    float time_;
    std::string control_;
};

// One notification of an action (started, performed or canceled). Handlers are added with
// an owner so that the owner can take all of its handlers away again in one call.
class InputActionEvent {
public:
    using Handler = std::function<void(const CallbackContext&)>;
    using Id = std::uint64_t;

    InputActionEvent() = default;
    InputActionEvent(const InputActionEvent&) = delete;
    InputActionEvent& operator=(const InputActionEvent&) = delete;
    ~InputActionEvent() { *alive_ = false; }

    Id add(const void* owner, Handler handler);
    // Removes every handler added with this owner.
    void remove(const void* owner);
    void removeId(Id id);
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    // Calls the handlers in the order they were added; one removed meanwhile is skipped.
    void invoke(const CallbackContext& context);

private:
    struct Entry {
        Id id;
        const void* owner;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Id nextId_ = 1;
    // Cleared when the event goes, so a handler may destroy the action it is hearing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A named action with its bindings. Button actions: a press gives started then performed,
// the release gives canceled. Value actions: started and performed when the control leaves
// its resting value, performed on each change, canceled when it rests again. Pass-through
// actions: performed on every change.
class InputAction {
public:
    InputAction(std::string name, InputActionType type = InputActionType::Button, std::string id = {});
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    std::string expectedControlType;
    std::string interactions;
    std::string processors;
    bool initialStateCheck = false;

    InputActionMap* actionMap() const { return map_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    void addBinding(InputBinding binding);

    InputActionEvent started;
    InputActionEvent performed;
    InputActionEvent canceled;

    void Enable();
    // Disabling an action in progress cancels it.
    void Disable();
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }
    bool inProgress() const {
        return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
    }

    template <class T>
    T ReadValue() const {
        if constexpr (std::is_same_v<T, float>) return actuation_;
        else if constexpr (std::is_same_v<T, bool>) return IsPressed();
        else if constexpr (std::is_same_v<T, Vec2>) return position_;
        else static_assert(sizeof(T) == 0, "ReadValue supports float, bool and Vec2");
    }
    bool IsPressed() const { return actuation_ >= PressPoint; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;

    // Whether a binding takes part, given the asset's binding mask and device list.
    bool bindingActive(const InputBinding& binding) const;

    static constexpr float PressPoint = 0.5f;

private:
    friend class InputActionMap;
    friend class InputSystem;
    // A control bound to this action changed (called by the input system).
    void controlChanged(std::string_view controlPath, float actuation, Vec2 position, bool positionOnly);
    // False when a handler destroyed the action.
    bool fire(InputActionPhase phase, const std::string& control);
    void detachFromSystem() { system_ = nullptr; }

    std::string name_;
    std::string id_;
    InputActionType type_;
    std::vector<InputBinding> bindings_;
    InputActionMap* map_ = nullptr;
    InputSystem* system_ = nullptr;
    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    float actuation_ = 0;
    Vec2 position_{};
    bool positionSeen_ = false;
    int pressFrame_ = -1;
    int releaseFrame_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T>
T CallbackContext::ReadValue() const {
    return action_->ReadValue<T>();
}

inline bool CallbackContext::ReadValueAsButton() const { return action_->IsPressed(); }

} // namespace engine
