/*
 * Links a component to its owning object and the engine, and passes enabling and routines on to
 * the engine.
 */
#include "platform/core/Component.h"

#include "platform/core/Animatable.h"
#include "platform/core/Engine.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }

Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Engine& e = engine();
    // Before awake or during a build the flag alone changes; the engine reads it when it wakes the
    // component.
    if (!awoken_ || e.isBuilding()) return;
    // On an inactive object onEnable waits until the object becomes active.
    if (on && object_->activeInHierarchy()) e.enableComponent(*this);
    if (!on) e.disableComponent(*this);
}

RoutineHandle Component::startRoutine(std::function<bool()> step) { return engine().startRoutine(*this, std::move(step)); }

Animatable* Component::animatable() {
    if (!animatableKnown_) {
        animatable_ = dynamic_cast<Animatable*>(this);
        animatableKnown_ = true;
    }
    return animatable_;
}

void Component::stopRoutine(RoutineHandle handle) { engine().stopRoutine(handle); }

} // namespace engine
