#include "platform/input/InputSystem.h"

#include "platform/core/Engine.h"
#include "platform/input/InputAction.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

namespace {
enum class Control { None, Press, Position };

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The touch screen's controls; a generic pointer means the same touch here.
Control classify(const std::string& path) {
    std::string p = lower(path);
    std::string_view rest;
    for (std::string_view dev : {"<touchscreen>/", "<pointer>/"})
        if (p.starts_with(dev)) rest = std::string_view(p).substr(dev.size());
    if (rest.empty()) return Control::None;
    if (rest == "press" || rest == "primarytouch/press") return Control::Press;
    if (rest == "position" || rest == "primarytouch/position") return Control::Position;
    return Control::None;
}
} // namespace

// Not a listener of the touch screen: the engine lets systems go in the order they were
// added, so the touch screen may be gone before us, and we must not reach back into it.
InputSystem::InputSystem(Touchscreen& touchscreen) : touch_(touchscreen) {}

InputSystem::~InputSystem() {
    for (InputAction* a : actions_) a->detachFromSystem();
}

void InputSystem::beginFrame(Engine&) {
    if (deviceSeen_) notePoll();
    // Copied: a handler may queue more touches (they land next frame).
    auto events = touch_.frameEvents();
    for (const auto& e : events) dispatch(e);
}

void InputSystem::beforePhysicsStep(Engine& engine) {
    if (touch_.waiting() == 0) return;
    // Copied for the same reason as above.
    const std::vector<Touchscreen::Event> events = touch_.deliverDue(engine.preciseFixedTime());
    for (const auto& e : events) dispatch(e);
}

InputSystem* InputSystem::current() { return Engine::exists() ? Engine::current().system<InputSystem>() : nullptr; }

void InputSystem::attach(InputAction& action) {
    if (std::find(actions_.begin(), actions_.end(), &action) == actions_.end()) actions_.push_back(&action);
    action.system_ = this;
}

void InputSystem::detach(InputAction& action) {
    std::erase(actions_, &action);
    if (action.system_ == this) action.system_ = nullptr;
}

void InputSystem::dispatch(const Touchscreen::Event& event) {
    const float actuation = event.phase == Touchscreen::Phase::Ended ? 0.0f : 1.0f;
    auto snapshot = actions_;
    for (InputAction* a : snapshot) {
        // A handler may have disabled or destroyed actions further down the list.
        auto stillThere = [&] { return std::find(actions_.begin(), actions_.end(), a) != actions_.end(); };
        if (!stillThere()) continue;
        const InputBinding* press = nullptr;
        const InputBinding* position = nullptr;
        for (const InputBinding& b : a->bindings()) {
            if (!a->bindingActive(b)) continue;
            Control c = classify(b.path);
            if (c == Control::Press && !press) press = &b;
            if (c == Control::Position && !position) position = &b;
        }
        // Copy the paths first: the handlers may destroy the action and its bindings.
        std::string pressPath = press ? press->path : std::string();
        std::string positionPath = position ? position->path : std::string();
        if (position) a->controlChanged(positionPath, 0, event.position, true);
        if (press && event.phase != Touchscreen::Phase::Moved && stillThere())
            a->controlChanged(pressPath, actuation, event.position, false);
    }
}

} // namespace engine
