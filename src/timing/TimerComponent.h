/*
 * Declares the factory methods through which game code obtains timers. Most kinds come in two
 * forms, one hosted on this component and one on an executer given first. The result is a shared
 * pointer to the concrete timer, so callers can chain its setters before launching it. A timer
 * that is dropped before launch is simply destroyed.
 */
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace hopspire {

// Forward declarations are enough for shared pointers in signatures. Code that sets callbacks or
// launches must include the header of the concrete timer.
class Alarm;
class Chronometer;
class Clock;
class Countdown;
class EveryFrames;
class EverySeconds;

// Makes timers hosted on this component (or on the given executer). Nothing is launched:
// the caller sets the callbacks and calls Launch.
class TimerComponent : public engine::Component {
public:
    using Executer = engine::Ref<engine::Component>;
    using Action = std::function<void()>;

    // The namespace is required in these return types, because the method declared here has the
    // same name as the class.
    std::shared_ptr<hopspire::Clock> Clock(bool isIgnoreTimeScale = false);
    std::shared_ptr<hopspire::Clock> Clock(Executer executer, bool isIgnoreTimeScale = false);
    // A raw component pointer must pick the executer overload, not convert to bool.
    std::shared_ptr<hopspire::Clock> Clock(engine::Component* executer, bool isIgnoreTimeScale = false);

    // No raw pointer overload is needed to protect this one: a pointer does not convert to float,
    // so it cannot be taken for the duration.
    std::shared_ptr<hopspire::Countdown> Countdown(float duration, bool isIgnoreTimeScale = false);
    std::shared_ptr<hopspire::Countdown> Countdown(Executer executer, float duration,
                                                   bool isIgnoreTimeScale = false);

    std::shared_ptr<hopspire::Chronometer> Chronometer(bool isIgnoreTimeScale = false);
    std::shared_ptr<hopspire::Chronometer> Chronometer(Executer executer, bool isIgnoreTimeScale = false);
    // Guards against the same pointer-to-bool conversion as the third Clock overload.
    std::shared_ptr<hopspire::Chronometer> Chronometer(engine::Component* executer,
                                                       bool isIgnoreTimeScale = false);

    // The time scale switch comes before the loop count. In EverySecond(action, 3) the 3 turns the
    // switch on and the loops stay at -1, which means endless; three runs need EverySecond(action,
    // false, 3).
    std::shared_ptr<hopspire::EverySeconds> EverySecond(Action everyAction, bool isIgnoreTimeScale = false,
                                                        std::int32_t loops = -1);
    std::shared_ptr<hopspire::EverySeconds> EverySecond(Executer executer, Action everyAction,
                                                        bool isIgnoreTimeScale = false, std::int32_t loops = -1);
    std::shared_ptr<hopspire::EverySeconds> EverySeconds(float seconds, Action everyAction,
                                                         bool isIgnoreTimeScale = false, std::int32_t loops = -1);
    std::shared_ptr<hopspire::EverySeconds> EverySeconds(Executer executer, float seconds, Action everyAction,
                                                         bool isIgnoreTimeScale = false, std::int32_t loops = -1);

    // Frame timers have no time scale switch, so the loop count directly follows the action.
    std::shared_ptr<hopspire::EveryFrames> EveryFrame(Action everyAction, std::int32_t loops = -1);
    std::shared_ptr<hopspire::EveryFrames> EveryFrame(Executer executer, Action everyAction,
                                                      std::int32_t loops = -1);
    std::shared_ptr<hopspire::EveryFrames> EveryFrames(std::int32_t frameCount, Action everyAction,
                                                       std::int32_t loops = -1);
    std::shared_ptr<hopspire::EveryFrames> EveryFrames(Executer executer, std::int32_t frameCount,
                                                       Action everyAction, std::int32_t loops = -1);

    // `callback` once, in the step of the frame after the launch frame.
    std::shared_ptr<hopspire::EveryFrames> NextFrame(Action callback);
    std::shared_ptr<hopspire::EveryFrames> NextFrame(Executer executer, Action callback);

    std::shared_ptr<hopspire::Alarm> Alarm(std::int32_t hour, std::int32_t minute, std::int32_t second,
                                           Action callback);
    std::shared_ptr<hopspire::Alarm> Alarm(Executer executer, std::int32_t hour, std::int32_t minute,
                                           std::int32_t second, Action callback);

private:
    // Makes a fresh reference on each call. The timer resolves it again at launch, so a host
    // destroyed in between is replaced by the shared timer component.
    Executer self() { return Executer(this); }
};

} // namespace hopspire
