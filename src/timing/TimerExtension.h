#pragma once
#include "platform/core/Ref.h"

#include <memory>

namespace engine {
class Component;
}

namespace hopspire {

class ITimer;

// The glue between timers and the engine: hosting of the per-frame routine and the time
// sources.
struct TimerExtension {
    // Steps `self` once at once and, unless that finished it, once per frame afterwards on
    // `executer`'s object. Deactivating or destroying that object drops the routine. With
    // no host, or an inactive one, an error is logged and the timer is not stepped at all.
    static void Begin(const std::shared_ptr<ITimer>& self, engine::Component* executer);

    // `executer` while its object still exists, else the shared timer component (may be null).
    static engine::Component* Host(const engine::Ref<engine::Component>& executer);

    // Seconds: real time since start-up, or the scaled game time. 0 without an engine.
    static float Now(bool isIgnoreTimeScale);
    // The engine's frame counter; 0 without an engine.
    static int Frame();
};

} // namespace hopspire
