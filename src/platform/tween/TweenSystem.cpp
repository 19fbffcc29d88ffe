#include "platform/tween/TweenSystem.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace engine {

Tween TweenSystem::start(std::unique_ptr<detail::TweenTarget> target, float duration) {
    auto s = std::make_shared<detail::TweenState>();
    s->target = std::move(target);
    s->duration = duration < 0 ? 0 : duration;
    (stepping_ ? pending_ : tweens_).push_back(s);
    return Tween(s);
}

void TweenSystem::perFrame(Engine& engine) { step(engine.deltaTime()); }

void TweenSystem::step(float dt) {
    stepping_ = true;
    // Index loop: completion handlers may start tweens (they go to pending_) or kill others.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        auto s = tweens_[i];
        if (!s->active) continue;
        if (!s->target || !s->target->alive()) {
            s->active = false; // the target went: no end value, no handler
            continue;
        }
        if (!s->begun) {
            s->begun = true;
            s->target->begin();
        }
        s->elapsed += dt;
        // A hair of tolerance so a duration of a whole number of frames ends on that frame.
        const bool done = s->elapsed + 1e-6 >= s->duration;
        const float t = done ? 1.0f : static_cast<float>(s->elapsed / s->duration);
        s->target->apply(evaluateEase(s->ease, t));
        if (done) {
            s->active = false;
            s->completed = true;
            if (auto fn = std::move(s->onComplete)) fn();
        }
    }
    stepping_ = false;
    std::erase_if(tweens_, [](const std::shared_ptr<detail::TweenState>& s) { return !s->active; });
    for (auto& s : pending_) tweens_.push_back(std::move(s));
    pending_.clear();
}

std::size_t TweenSystem::activeCount() const {
    std::size_t n = 0;
    for (auto& s : tweens_) n += s->active ? 1 : 0;
    for (auto& s : pending_) n += s->active ? 1 : 0;
    return n;
}

void TweenSystem::killAll() {
    for (auto& s : tweens_) s->active = false;
    for (auto& s : pending_) s->active = false;
}

} // namespace engine
