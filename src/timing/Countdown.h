#pragma once
#include "timing/TimerBase.h"

namespace hopspire {

// Counts a fixed duration down to zero and completes there.
class Countdown : public TimerBase<Countdown, float, std::function<void(float)>> {
public:
    explicit Countdown(float duration, bool isIgnoreTimeScale = false,
                       engine::Ref<engine::Component> executer = {})
        : TimerBase(isIgnoreTimeScale, std::move(executer)), duration_(duration) {}

    // 0 .. duration, as measured by the latest running step (0 before the first one).
    float RemainingTime() const { return remainingTime_; }
    float Duration() const { return duration_; }
    bool Execute() override;

private:
    float duration_;
    float remainingTime_ = 0;
};

} // namespace hopspire
