/*
 * Builds each kind of timer as a shared object and binds it to a host component, without starting
 * it. Overloads without an executer use this component as the host. The interval shorthands for
 * one second, one frame and the next frame fill in a period or loop count and end in the general
 * EverySeconds or EveryFrames overload that takes an executer. The component keeps no reference to
 * what it makes, so the caller must hold the pointer until launch.
 */
#include "timing/TimerComponent.h"

#include "timing/Alarm.h"
#include "timing/Chronometer.h"
#include "timing/Clock.h"
#include "timing/Countdown.h"
#include "timing/EveryFrames.h"
#include "timing/EverySeconds.h"

namespace hopspire {

std::shared_ptr<Clock> TimerComponent::Clock(bool isIgnoreTimeScale) {
    // Inside the body plain Clock means this method, which hides the class of the same name, so
    // the class needs its namespace in front. The return type is looked up before the class scope
    // is entered and needs none.
    return std::make_shared<hopspire::Clock>(isIgnoreTimeScale, self());
}
std::shared_ptr<Clock> TimerComponent::Clock(Executer executer, bool isIgnoreTimeScale) {
    return std::make_shared<hopspire::Clock>(isIgnoreTimeScale, std::move(executer));
}
std::shared_ptr<Clock> TimerComponent::Clock(engine::Component* executer, bool isIgnoreTimeScale) {
    // The explicit Executer selects the overload above. Passing the raw pointer on would match
    // this overload again and recurse without end.
    return Clock(Executer(executer), isIgnoreTimeScale);
}

std::shared_ptr<Countdown> TimerComponent::Countdown(float duration, bool isIgnoreTimeScale) {
    // Shared ownership from the start matters at launch: TimerExtension::Begin refuses a timer
    // that no shared pointer holds.
    return std::make_shared<hopspire::Countdown>(duration, isIgnoreTimeScale, self());
}
std::shared_ptr<Countdown> TimerComponent::Countdown(Executer executer, float duration, bool isIgnoreTimeScale) {
    return std::make_shared<hopspire::Countdown>(duration, isIgnoreTimeScale, std::move(executer));
}

std::shared_ptr<Chronometer> TimerComponent::Chronometer(bool isIgnoreTimeScale) {
    return std::make_shared<hopspire::Chronometer>(isIgnoreTimeScale, self());
}
std::shared_ptr<Chronometer> TimerComponent::Chronometer(Executer executer, bool isIgnoreTimeScale) {
    return std::make_shared<hopspire::Chronometer>(isIgnoreTimeScale, std::move(executer));
}
std::shared_ptr<Chronometer> TimerComponent::Chronometer(engine::Component* executer, bool isIgnoreTimeScale) {
    // Wrapped for the same reason as in the pointer overload of Clock.
    return Chronometer(Executer(executer), isIgnoreTimeScale);
}

// Each period restarts from the step that fired, not from the ideal moment. With steps 0.75 s
// apart the action runs at 1.5 s and 3.0 s, so late steps add up.
std::shared_ptr<EverySeconds> TimerComponent::EverySecond(Action everyAction, bool isIgnoreTimeScale,
                                                          std::int32_t loops) {
    // This calls the sibling method, not the constructor; the Executer as first argument picks the
    // overload.
    return EverySeconds(self(), 1.0f, std::move(everyAction), isIgnoreTimeScale, loops);
}
std::shared_ptr<EverySeconds> TimerComponent::EverySecond(Executer executer, Action everyAction,
                                                          bool isIgnoreTimeScale, std::int32_t loops) {
    return EverySeconds(std::move(executer), 1.0f, std::move(everyAction), isIgnoreTimeScale, loops);
}
// A period of zero or less keeps the remaining time at 0, so the action runs in every unpaused
// step, beginning with the one made during launch.
std::shared_ptr<EverySeconds> TimerComponent::EverySeconds(float seconds, Action everyAction,
                                                           bool isIgnoreTimeScale, std::int32_t loops) {
    return EverySeconds(self(), seconds, std::move(everyAction), isIgnoreTimeScale, loops);
}
// An empty executer is accepted here. The host is looked up at launch, where the shared timer
// component takes its place.
std::shared_ptr<EverySeconds> TimerComponent::EverySeconds(Executer executer, float seconds, Action everyAction,
                                                           bool isIgnoreTimeScale, std::int32_t loops) {
    // The constructor takes the action before the period, the reverse of this method's order.
    return std::make_shared<hopspire::EverySeconds>(std::move(everyAction), seconds, isIgnoreTimeScale,
                                                    std::move(executer), loops);
}

std::shared_ptr<EveryFrames> TimerComponent::EveryFrame(Action everyAction, std::int32_t loops) {
    return EveryFrames(self(), 1, std::move(everyAction), loops);
}
std::shared_ptr<EveryFrames> TimerComponent::EveryFrame(Executer executer, Action everyAction,
                                                        std::int32_t loops) {
    return EveryFrames(std::move(executer), 1, std::move(everyAction), loops);
}
std::shared_ptr<EveryFrames> TimerComponent::EveryFrames(std::int32_t frameCount, Action everyAction,
                                                         std::int32_t loops) {
    return EveryFrames(self(), frameCount, std::move(everyAction), loops);
}
std::shared_ptr<EveryFrames> TimerComponent::EveryFrames(Executer executer, std::int32_t frameCount,
                                                         Action everyAction, std::int32_t loops) {
    // As with seconds, the action moves to the front for the constructor.
    return std::make_shared<hopspire::EveryFrames>(std::move(everyAction), frameCount, std::move(executer),
                                                   loops);
}

std::shared_ptr<EveryFrames> TimerComponent::NextFrame(Action callback) {
    // A period of one frame and a loop count of 1 make a single run.
    return EveryFrames(self(), 1, std::move(callback), 1);
}
std::shared_ptr<EveryFrames> TimerComponent::NextFrame(Executer executer, Action callback) {
    return EveryFrames(std::move(executer), 1, std::move(callback), 1);
}

std::shared_ptr<Alarm> TimerComponent::Alarm(std::int32_t hour, std::int32_t minute, std::int32_t second,
                                             Action callback) {
    // The time fields are passed on as given, with no range check at this point.
    return std::make_shared<hopspire::Alarm>(hour, minute, second, std::move(callback), self());
}
std::shared_ptr<Alarm> TimerComponent::Alarm(Executer executer, std::int32_t hour, std::int32_t minute,
                                             std::int32_t second, Action callback) {
    return std::make_shared<hopspire::Alarm>(hour, minute, second, std::move(callback), std::move(executer));
}

} // namespace hopspire
