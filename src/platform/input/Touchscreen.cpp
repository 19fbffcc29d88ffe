/*
 * Queues touches and applies them to one pressed state and position. beginFrame takes the queue:
 * untimed events are delivered at once, timed ones wait in timed_ until deliverDue reaches their
 * game time. Both routes end in deliver, which drops events that do not fit the state, records the
 * rest and tells the listeners.
 */
#include "platform/input/Touchscreen.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace engine {

void Touchscreen::press(Vec2 p, float inFrame) { queue({Phase::Began, p, inFrame}); }

void Touchscreen::move(Vec2 p, float inFrame) { queue({Phase::Moved, p, inFrame}); }

// The position is only provisional: moves may still be queued ahead, so deliver replaces it with
// the latest one.
void Touchscreen::release(float inFrame) { queue({Phase::Ended, position_, inFrame}); }

void Touchscreen::addListener(Listener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void Touchscreen::removeListener(Listener* l) { std::erase(listeners_, l); }

void Touchscreen::beginFrame(Engine& engine) {
    frameEvents_.clear();
    // Emptied before delivery, so whatever a listener queues meanwhile waits for the next frame.
    auto events = std::move(pending_);
    pending_.clear();
    const double dt = engine.deltaTime();
    const double start = engine.preciseTime() - dt;
    for (auto& e : events) {
        // An untimed event behind timed ones still waiting keeps its place in the order.
        if (e.inFrame < 0 && timed_.empty()) {
            deliver(e);
            continue;
        }
        const double into = std::clamp(static_cast<double>(std::max(e.inFrame, 0.0f)) * engine.timeScale(), 0.0, dt);
        // With a frame start of 10.0, dt 0.02 and time scale 1, an inFrame of 0.005 gives 10.005.
        // Never going below the last waiting time keeps timed_ sorted, which deliverDue relies on
        // when it stops at the first later event.
        e.at = std::max(start + into, timed_.empty() ? start : timed_.back().at);
        timed_.push_back(e);
    }
}

const std::vector<Touchscreen::Event>& Touchscreen::deliverDue(double stepTime) {
    due_.clear();
    if (timed_.empty()) return due_;
    // A hair of tolerance: a touch on the step's own time belongs to it.
    std::size_t n = 0;
    while (n < timed_.size() && timed_[n].at <= stepTime + 1e-9) ++n;
    for (std::size_t i = 0; i < n; ++i) {
        // deliver returns nothing; a grown frameEvents_ is the sign that the event was taken.
        const std::size_t before = frameEvents_.size();
        deliver(timed_[i]);
        if (frameEvents_.size() > before) due_.push_back(frameEvents_.back());
    }
    timed_.erase(timed_.begin(), timed_.begin() + static_cast<std::ptrdiff_t>(n));
    return due_;
}

void Touchscreen::deliver(const Event& in) {
    if (deliverTap_) deliverTap_(in);
    Event e = in;
    switch (e.phase) {
    case Phase::Began:
        if (pressed_) return; // one primary touch
        pressed_ = true;
        position_ = e.position;
        break;
    case Phase::Moved:
        // A move without a press updates the position but is neither recorded nor sent to
        // listeners.
        position_ = e.position;
        if (!pressed_) return;
        break;
    case Phase::Ended:
        if (!pressed_) return;
        pressed_ = false;
        e.position = position_;
        break;
    }
    frameEvents_.push_back(e);
    // A listener may add or remove listeners in onTouch: the copy keeps the loop valid, and the
    // lookup skips those already removed.
    auto snapshot = listeners_;
    for (Listener* l : snapshot)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->onTouch(e);
}

} // namespace engine
