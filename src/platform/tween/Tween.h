#pragma once
#include "platform/tween/Ease.h"

#include <functional>
#include <memory>

namespace engine {

class TweenSystem;

namespace detail {
// What a tween drives: applies eased progress, tells whether its target is still there.
struct TweenTarget {
    virtual ~TweenTarget() = default;
    virtual bool alive() const = 0;
    // Called once, on the first step: reads the start value.
    virtual void begin() {}
    virtual void apply(float easedProgress) = 0;
};

struct TweenState {
    std::unique_ptr<TweenTarget> target;
    float duration = 0;
    double elapsed = 0;
    Ease ease = Ease::OutQuad;
    std::function<void()> onComplete;
    bool begun = false;
    bool active = true;
    bool completed = false;
};
} // namespace detail

// Handle of a running tween; copies refer to the same tween. Calls on a tween that has
// finished or was killed do nothing. A tween advances on game time, once per frame, from
// the first frame step after it was made; when it reaches its end it applies the end value
// and runs its completion handler in that same step. A tween whose target is destroyed
// stops silently.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}

    // Replaces the completion handler.
    Tween& OnComplete(std::function<void()> fn);
    Tween& SetEase(Ease ease);
    // Stops the tween; with complete, first jumps to the end and runs the completion handler.
    void Kill(bool complete = false);

    bool IsActive() const { return state_ && state_->active; }
    bool IsComplete() const { return state_ && state_->completed; }
    float Elapsed() const { return state_ ? static_cast<float>(state_->elapsed) : 0; }
    float Duration() const { return state_ ? state_->duration : 0; }

private:
    std::shared_ptr<detail::TweenState> state_;
};

} // namespace engine
