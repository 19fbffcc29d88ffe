#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/core/Vec.h"

#include <functional>
#include <vector>

namespace engine {

// The touch screen as the game sees it: one primary touch with a press state and a
// position in screen pixels (origin top-left). Real touches, the left mouse button and
// scripted touches all arrive through the same calls; events of a frame are kept in
// order, so a press and a release within one frame are both seen.
class Touchscreen : public EngineSystem {
public:
    enum class Phase { Began, Moved, Ended };
    struct Event {
        Phase phase;
        Vec2 position;
    };

    void press(Vec2 position);
    void move(Vec2 position);
    void release();

    bool isPressed() const { return pressed_; }
    Vec2 primaryPosition() const { return position_; }
    // What happened since the start of this frame.
    const std::vector<Event>& frameEvents() const { return frameEvents_; }

    // Called with each event as it arrives, in subscription order.
    struct Listener {
        virtual ~Listener() = default;
        virtual void onTouch(const Event& event) = 0;
    };
    void addListener(Listener* l);
    void removeListener(Listener* l);

    void beginFrame(Engine&) override;
    // Input gathered before the frame (device polling, the script) lands in the frame's
    // beginFrame, in arrival order.
    void queue(Event e) {
        if (tap_) tap_(e);
        pending_.push_back(e);
    }
    // Sees every event as it is queued, before the frame takes it (a recorder of the input).
    void setQueueTap(std::function<void(const Event&)> tap) { tap_ = std::move(tap); }

private:
    void deliver(const Event& e);

    bool pressed_ = false;
    Vec2 position_{};
    std::vector<Event> frameEvents_;
    std::vector<Event> pending_;
    std::vector<Listener*> listeners_;
    std::function<void(const Event&)> tap_;
};

} // namespace engine
