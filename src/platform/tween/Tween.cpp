/*
 * Lets a handle change or stop the tween state it shares with its copies; an empty handle or an
 * inactive tween is left alone.
 */
#include "platform/tween/Tween.h"

namespace engine {

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (state_ && state_->active) state_->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (state_ && state_->active) state_->ease = ease;
    return *this;
}

void Tween::Kill(bool complete) {
    if (!state_ || !state_->active) return;
    // Clearing `active` before the handler runs makes a nested `Kill` return at once.
    auto s = state_; // the handler may drop the last other handle
    s->active = false;
    if (!complete || !s->target || !s->target->alive()) return;
    if (!s->begun) {
        s->begun = true;
        s->target->begin();
    }
    s->target->apply(1);
    s->completed = true;
    if (auto fn = std::move(s->onComplete)) fn();
}

} // namespace engine
