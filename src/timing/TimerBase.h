#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "timing/ITimer.h"
#include "timing/TimerExtension.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace hopspire {

// What the clock-like timers share: a begin point on a time source (seconds or frames),
// the callbacks with their chained setters, launch, pause, resume and stop. `Self` is the
// concrete timer, so the setters chain on it.
template <class Self, class Reading, class ExecuteCall>
class TimerBase : public ITimer {
public:
    using Action = std::function<void()>;
    using Predicate = std::function<bool()>;

    bool IsCompleted() const override { return isCompleted_; }
    bool IsPaused() const override { return isPaused_; }

    Self& OnLaunch(Action f) { onLaunch_ = std::move(f); return self(); }
    Self& OnExecute(ExecuteCall f) { onExecute_ = std::move(f); return self(); }
    Self& OnPause(Action f) { onPause_ = std::move(f); return self(); }
    Self& OnResume(Action f) { onResume_ = std::move(f); return self(); }
    Self& OnStop(Action f) { onStop_ = std::move(f); return self(); }
    Self& StopWhen(Predicate f) { stopWhen_ = std::move(f); return self(); }

    // Never clears completion or pause: a completed timer launched again runs one step,
    // which ends at once.
    void Launch() override {
        begin_ = reading();
        call(onLaunch_);
        TimerExtension::Begin(weak_from_this().lock(), TimerExtension::Host(executer_));
    }
    void Pause() override {
        isPaused_ = true;
        paused_ = reading();
        call(onPause_);
    }
    // The paused stretch does not count.
    void Resume() override {
        isPaused_ = false;
        begin_ += reading() - paused_;
        call(onResume_);
    }
    // The next step reports the stop and ends the routine.
    void Stop() override { isCompleted_ = true; }

protected:
    TimerBase(bool isIgnoreTimeScale, engine::Ref<engine::Component> executer)
        : isIgnoreTimeScale_(isIgnoreTimeScale), executer_(std::move(executer)) {}

    Reading reading() const {
        if constexpr (std::is_same_v<Reading, float>) return TimerExtension::Now(isIgnoreTimeScale_);
        else return TimerExtension::Frame();
    }
    bool running() const { return !isCompleted_ && !isPaused_; }

    // The end of every step: the stop predicate, then the stop report.
    bool finishStep() {
        if (!isCompleted_ && callPredicate(stopWhen_)) isCompleted_ = true;
        if (!isCompleted_) return false;
        call(onStop_);
        return true;
    }

    // A callback may replace itself through a setter while it runs; it is moved out for the
    // call so the running closure is not destroyed under its own feet.
    template <class F, class... Args>
    static void call(F& slot, Args... args) {
        if (!slot) return;
        F running = std::move(slot);
        slot = nullptr;
        running(args...);
        if (!slot) slot = std::move(running);
    }
    static bool callPredicate(Predicate& slot) {
        if (!slot) return false;
        Predicate running = std::move(slot);
        slot = nullptr;
        const bool result = running();
        if (!slot) slot = std::move(running);
        return result;
    }

    Reading begin_{};
    Reading paused_{};
    bool isIgnoreTimeScale_ = false;
    engine::Ref<engine::Component> executer_;
    Action onLaunch_;
    ExecuteCall onExecute_;
    Action onPause_, onResume_, onStop_;
    Predicate stopWhen_;
    bool isCompleted_ = false;
    bool isPaused_ = false;

private:
    Self& self() { return static_cast<Self&>(*this); }
};

// Clamps like the game always has: below `lo` gives `lo`, otherwise above `hi` gives `hi`
// (so a negative period yields the period itself).
inline float clampTimer(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

} // namespace hopspire
