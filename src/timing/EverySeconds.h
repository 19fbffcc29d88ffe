#pragma once
#include "timing/TimerBase.h"

#include <cstdint>

namespace hopspire {

// Runs an action every `duration` seconds. A positive `loops` gives exactly that many runs;
// zero or negative runs until stopped.
class EverySeconds : public TimerBase<EverySeconds, float, std::function<void(float)>> {
public:
    explicit EverySeconds(Action everyAction, float duration = 1.0f, bool isIgnoreTimeScale = false,
                          engine::Ref<engine::Component> executer = {}, std::int32_t loops = -1)
        : TimerBase(isIgnoreTimeScale, std::move(executer)), duration_(duration),
          everyAction_(std::move(everyAction)), loops_(loops) {}

    float RemainingTime() const { return remainingTime_; }
    std::int32_t Loops() const { return loops_; }
    bool Execute() override;

private:
    float duration_;
    float remainingTime_ = 0;
    Action everyAction_;
    std::int32_t loops_;
};

} // namespace hopspire
