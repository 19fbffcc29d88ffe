#include "platform/input/Touchscreen.h"

#include <algorithm>

namespace engine {

void Touchscreen::press(Vec2 p) { queue({Phase::Began, p}); }

void Touchscreen::move(Vec2 p) { queue({Phase::Moved, p}); }

void Touchscreen::release() { queue({Phase::Ended, position_}); }

void Touchscreen::addListener(Listener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void Touchscreen::removeListener(Listener* l) { std::erase(listeners_, l); }

void Touchscreen::beginFrame(Engine&) {
    frameEvents_.clear();
    auto events = std::move(pending_);
    pending_.clear();
    for (auto& e : events) deliver(e);
}

void Touchscreen::deliver(const Event& in) {
    Event e = in;
    switch (e.phase) {
    case Phase::Began:
        if (pressed_) return; // one primary touch
        pressed_ = true;
        position_ = e.position;
        break;
    case Phase::Moved:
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
    auto snapshot = listeners_;
    for (Listener* l : snapshot)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->onTouch(e);
}

} // namespace engine
