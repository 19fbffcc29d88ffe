/*
 * Turns control changes into started, performed and canceled notifications and keeps the state
 * that polling reads. The input system calls controlChanged, which updates actuation or position,
 * moves the phase on and calls fire; fire builds the context and runs the handlers of the matching
 * event. A handler may disable or even destroy the action it hears, so members may be touched
 * after a notification only once fire has returned true. Enable must come first, since a disabled
 * action ignores its controls.
 */
#include "platform/input/InputAction.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"

#include <algorithm>

namespace engine {

namespace {
float gameTime() { return Engine::exists() ? Engine::current().time() : 0.0f; }
// Without an engine the frame is -1, the same value that marks "no press yet".
int frameNow() { return Engine::exists() ? Engine::current().frameCount() : -1; }
} // namespace

// ---------------------------------------------------------------- InputActionEvent

InputActionEvent::Id InputActionEvent::add(const void* owner, Handler handler) {
    // Ids start at 1, so 0 can stand for "nothing added"; calling an empty handler would throw.
    if (!handler) return 0;
    Id id = nextId_++;
    handlers_.push_back({id, owner, std::move(handler)});
    return id;
}

void InputActionEvent::remove(const void* owner) {
    std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
}

void InputActionEvent::removeId(Id id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
}

// Walks a snapshot of the ids, not the list, because a handler may add or remove entries and so
// move the storage. A handler added during the call is first heard at the next one.
void InputActionEvent::invoke(const CallbackContext& context) {
    std::vector<Id> ids;
    ids.reserve(handlers_.size());
    for (auto& e : handlers_) ids.push_back(e.id);
    // This copy of the shared flag outlives the event, so it can still be read after a handler has
    // destroyed the event.
    auto alive = alive_;
    for (Id id : ids) {
        if (!*alive) return;
        auto it = std::find_if(handlers_.begin(), handlers_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == handlers_.end()) continue;
        Handler h = it->handler; // the handler may remove itself while it runs
        h(context);
    }
}

// ---------------------------------------------------------------- InputAction

InputAction::InputAction(std::string name, InputActionType type, std::string id)
    : name_(std::move(name)), id_(std::move(id)), type_(type) {}

// Clearing the flag tells a fire still on the call stack that its action is gone.
InputAction::~InputAction() {
    *alive_ = false;
    if (system_) system_->detach(*this);
}

void InputAction::addBinding(InputBinding binding) {
    // A binding that names no action takes this action's name.
    if (binding.action.empty()) binding.action = name_;
    bindings_.push_back(std::move(binding));
}

void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    // Starting from rest means a press left over from before a Disable is not taken as still held:
    // the next value of 0.5 or more counts as a new press.
    actuation_ = 0;
    if (!system_) {
        if (InputSystem* s = InputSystem::current()) s->attach(*this);
        else if (Engine::exists()) Log::error("input action \"" + name_ + "\" enabled but the engine has no input system");
    }
}

// The order matters: progress is noted first, then the action is switched off and detached, so the
// canceled handlers already see enabled() false. Actuation is reset after them, so they can still
// read the last value.
void InputAction::Disable() {
    if (!enabled_) return;
    bool wasInProgress = inProgress();
    enabled_ = false;
    if (system_) system_->detach(*this);
    if (wasInProgress && !fire(InputActionPhase::Canceled, {})) return;
    actuation_ = 0;
    phase_ = InputActionPhase::Disabled;
}

// The test for >= 0 keeps "never pressed" from matching the -1 that frameNow gives without an
// engine.
bool InputAction::WasPressedThisFrame() const { return pressFrame_ >= 0 && pressFrame_ == frameNow(); }

bool InputAction::WasReleasedThisFrame() const { return releaseFrame_ >= 0 && releaseFrame_ == frameNow(); }

// An action outside an asset has all its bindings active. Otherwise the binding must pass both the
// mask and the device list, where each is set; a list that is set but empty lets nothing through.
bool InputAction::bindingActive(const InputBinding& binding) const {
    const InputActionAsset* asset = map_ ? map_->asset() : nullptr;
    if (!asset) return true;
    if (asset->bindingMask && !binding.matches(*asset->bindingMask)) return false;
    if (asset->devices) {
        std::string dev = binding.device();
        bool listed = std::any_of(asset->devices->begin(), asset->devices->end(), [&](const std::string& d) {
            std::string_view name = d;
            // The list may write a device as "<Touchscreen>" or "Touchscreen"; both compare as the
            // bare name.
            if (name.size() >= 2 && name.front() == '<' && name.back() == '>') name = name.substr(1, name.size() - 2);
            return name == dev;
        });
        if (!listed) return false;
    }
    return true;
}

// The result comes from the local copy of the flag, since the action itself may be gone by then.
bool InputAction::fire(InputActionPhase phase, const std::string& control) {
    auto alive = alive_;
    CallbackContext ctx(*this, phase, gameTime(), control);
    switch (phase) {
    case InputActionPhase::Started: started.invoke(ctx); break;
    case InputActionPhase::Performed: performed.invoke(ctx); break;
    case InputActionPhase::Canceled: canceled.invoke(ctx); break;
    default: break;
    }
    return *alive;
}

void InputAction::controlChanged(std::string_view controlPath, float actuation, Vec2 position, bool positionOnly) {
    if (!enabled_) return;
    // Copied so that the path stays valid whatever the handlers do to the text behind the view.
    const std::string control(controlPath);
    if (positionOnly) {
        // The first position counts as a change even when it equals the initial {0, 0}.
        bool changed = !positionSeen_ || !(position == position_);
        position_ = position;
        positionSeen_ = true;
        if (!changed) return;
        if (type_ == InputActionType::Button) return; // a position does not press a button
        if (type_ == InputActionType::PassThrough) {
            phase_ = InputActionPhase::Performed;
            fire(InputActionPhase::Performed, control);
            return;
        }
        // A position has no resting value, so nothing in this branch cancels; the action stays in
        // progress until its actuation returns to 0 or it is disabled.
        if (!inProgress()) {
            phase_ = InputActionPhase::Started;
            if (!fire(InputActionPhase::Started, control) || !enabled_) return;
        }
        phase_ = InputActionPhase::Performed;
        fire(InputActionPhase::Performed, control);
        return;
    }

    float before = actuation_;
    actuation_ = actuation;
    // Only crossing the press point counts: going 0.3, 0.6, 0.8, 0.4 records a press at 0.6 and a
    // release at 0.4.
    const bool wasDown = before >= PressPoint, isDown = actuation >= PressPoint;
    if (isDown && !wasDown) pressFrame_ = frameNow();
    if (!isDown && wasDown) releaseFrame_ = frameNow();

    switch (type_) {
    case InputActionType::Button:
        if (isDown && !wasDown) {
            phase_ = InputActionPhase::Started;
            // The handler may have destroyed or disabled us.
            if (!fire(InputActionPhase::Started, control)) return;
            // The phase is tested too, because a handler that disabled and enabled the action
            // again leaves it Waiting, and performed must not follow.
            if (!enabled_ || phase_ != InputActionPhase::Started) return;
            phase_ = InputActionPhase::Performed;
            fire(InputActionPhase::Performed, control);
        } else if (!isDown && wasDown && inProgress()) {
            phase_ = InputActionPhase::Canceled;
            if (!fire(InputActionPhase::Canceled, control)) return;
            // A canceled handler may have disabled the action, and its Disabled phase must then
            // stand.
            if (enabled_) phase_ = InputActionPhase::Waiting;
        }
        break;
    case InputActionType::PassThrough:
        if (actuation != before) {
            phase_ = InputActionPhase::Performed;
            fire(InputActionPhase::Performed, control);
        }
        break;
    case InputActionType::Value:
        // The press point plays no part here: 0 to 0.3 gives started and performed, 0.3 to 0.8
        // performed, and 0.8 to 0 canceled.
        if (actuation == before) break;
        if (actuation != 0) {
            if (!inProgress()) {
                phase_ = InputActionPhase::Started;
                if (!fire(InputActionPhase::Started, control) || !enabled_) return;
            }
            phase_ = InputActionPhase::Performed;
            fire(InputActionPhase::Performed, control);
        } else if (inProgress()) {
            phase_ = InputActionPhase::Canceled;
            if (!fire(InputActionPhase::Canceled, control)) return;
            if (enabled_) phase_ = InputActionPhase::Waiting;
        }
        break;
    }
}

} // namespace engine
