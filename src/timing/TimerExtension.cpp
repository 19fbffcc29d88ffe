#include "timing/TimerExtension.h"

#include "core/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "timing/ITimer.h"
#include "timing/TimerComponent.h"

namespace hopspire {

void TimerExtension::Begin(const std::shared_ptr<ITimer>& self, engine::Component* executer) {
    if (!self) {
        engine::Log::error("timer not started: it is not held by a shared pointer");
        return;
    }
    if (!executer) {
        engine::Log::error("timer not started: no host component and no shared timer component");
        return;
    }
    if (!executer->object().activeInHierarchy()) {
        engine::Log::error("timer not started: its host object \"" + executer->object().name +
                           "\" is inactive");
        return;
    }
    if (self->Execute()) return;
    // The first step has just run. A timer launched during a frame's updates would be
    // stepped again by that same frame's routines with nothing changed, so that one call is
    // skipped; launched between frames, it is stepped by the coming frame as usual.
    const int launchFrame = Frame();
    const float launchRealtime = Now(true);
    executer->startRoutine([timer = self, launchFrame, launchRealtime] {
        if (Frame() == launchFrame && Now(true) == launchRealtime) return false;
        return timer->Execute();
    });
}

engine::Component* TimerExtension::Host(const engine::Ref<engine::Component>& executer) {
    if (engine::Component* c = executer.get()) return c;
    return Game::timer;
}

float TimerExtension::Now(bool isIgnoreTimeScale) {
    if (!engine::Engine::exists()) return 0.0f;
    const engine::Engine& e = engine::Engine::current();
    return isIgnoreTimeScale ? e.realtimeSinceStartup() : e.time();
}

int TimerExtension::Frame() {
    return engine::Engine::exists() ? engine::Engine::current().frameCount() : 0;
}

} // namespace hopspire
