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
        // Seconds into the frame at which it happened (a device timestamp, or a script's time
        // within its frame); negative when unknown: then it counts from the frame's start.
        float inFrame = -1;
        // Game time it takes effect at, once the frame has taken it (timed events only).
        double at = -1;
    };

    // `inFrame` as in Event: a timed touch lands at the physics step its time falls in
    // (before that step's fixedUpdate), not at the start of the frame.
    void press(Vec2 position, float inFrame = -1);
    void move(Vec2 position, float inFrame = -1);
    void release(float inFrame = -1);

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
    // Delivers the timed events due by game time `stepTime` (in order) and returns the ones
    // the screen took (a press while pressed is not taken). The list is reused by the next call.
    const std::vector<Event>& deliverDue(double stepTime);
    // Timed events still waiting for their physics step.
    std::size_t waiting() const { return timed_.size(); }
    // Input gathered before the frame (device polling, the script) lands in the frame's
    // beginFrame, in arrival order.
    void queue(Event e) {
        if (tap_) tap_(e);
        pending_.push_back(e);
    }
    // Sees every event as it is queued, before the frame takes it (a recorder of the input).
    void setQueueTap(std::function<void(const Event&)> tap) { tap_ = std::move(tap); }
    // Sees every event as the frame takes it, taken or not, in the order they were queued: at
    // the frame's start, or (an event with `at` set) before the physics step it falls in.
    void setDeliverTap(std::function<void(const Event&)> tap) { deliverTap_ = std::move(tap); }

private:
    void deliver(const Event& e);

    bool pressed_ = false;
    Vec2 position_{};
    std::vector<Event> frameEvents_;
    std::vector<Event> pending_;
    std::vector<Event> timed_; // in order of arrival, which is also the order of `at`
    std::vector<Event> due_;
    std::vector<Listener*> listeners_;
    std::function<void(const Event&)> tap_;
    std::function<void(const Event&)> deliverTap_;
};

} // namespace engine
