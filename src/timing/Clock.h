#pragma once
#include "timing/TimerBase.h"

namespace hopspire {

// A free-running clock: reports the time elapsed since launch (paused stretches excluded).
class Clock : public TimerBase<Clock, float, std::function<void(float)>> {
public:
    Clock(bool isIgnoreTimeScale, engine::Ref<engine::Component> executer)
        : TimerBase(isIgnoreTimeScale, std::move(executer)) {}

    float ElapsedTime() const { return elapsedTime_; }
    bool Execute() override;

private:
    float elapsedTime_ = 0;
};

} // namespace hopspire
