#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/core/Vec.h"
#include "platform/input/Touchscreen.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

union SDL_Event;

namespace engine {

class InputAction;

// Routes device input to the enabled actions. It polls no device itself: in its beginFrame
// it hands the touch screen's events of the frame (real fingers, the mouse as touch,
// scripted touches), in order, to the actions; the windowed app passes SDL events to
// feedSdlEvent, which turns them into touch-screen calls. Add it after the touch screen so
// that the touch screen has taken in the frame's events first.
class InputSystem : public EngineSystem {
public:
    explicit InputSystem(Touchscreen& touchscreen);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The input system of the current engine, null when there is none.
    static InputSystem* current();

    Touchscreen& touchscreen() const { return touch_; }

    // Maps one SDL event onto the touch screen: fingers (normalised, scaled to the screen
    // size) and the left mouse button with its motion while held (the mouse acts as a
    // touch). Mouse events SDL synthesises from touches are ignored, as are fingers other
    // than the one that went down first. Returns whether the event was used.
    bool feedSdlEvent(const SDL_Event& event);
    // Turns window pixels into screen pixels (a letterboxed window); nullopt drops the
    // event (outside the picture). Unset: window pixels are screen pixels.
    using WindowToScreen = std::function<std::optional<Vec2>(Vec2 windowPixels)>;
    void setWindowToScreen(WindowToScreen map) { windowToScreen_ = std::move(map); }

    // Enabled actions register here; the system forgets them when they go.
    void attach(InputAction& action);
    void detach(InputAction& action);
    std::size_t attachedCount() const { return actions_.size(); }

    void beginFrame(Engine& engine) override;
    // Timed touches reach the actions at the physics step they fall in.
    void beforePhysicsStep(Engine& engine) override;

private:
    void dispatch(const Touchscreen::Event& event);
    Vec2 toScreen(float x, float y, bool normalised, std::uint32_t windowId) const;

    Touchscreen& touch_;
    std::vector<InputAction*> actions_;
    WindowToScreen windowToScreen_;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    std::int64_t primaryFinger_ = 0;
    // Device time of the latest frame's start, once device events have been seen: their
    // timestamps count from it.
    void notePoll();
    float sinceLastPoll(std::uint32_t timestamp) const;
    bool deviceSeen_ = false, pollKnown_ = false;
    std::uint32_t lastPoll_ = 0;
};

} // namespace engine
