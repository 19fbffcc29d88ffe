#pragma once
#include "timing/TimerBase.h"

#include <cstdint>

namespace hopspire {

// Runs an action every `duration` frames, counted on the engine's frame counter. Launched
// in frame F, it fires in the steps of frames F+N, F+2N, ...
class EveryFrames : public TimerBase<EveryFrames, std::int32_t, std::function<void()>> {
public:
    explicit EveryFrames(Action everyAction, std::int32_t duration = 1,
                         engine::Ref<engine::Component> executer = {}, std::int32_t loops = -1)
        : TimerBase(false, std::move(executer)), duration_(duration), everyAction_(std::move(everyAction)),
          loops_(loops) {}

    std::int32_t RemainingFrame() const { return remainingFrame_; }
    std::int32_t Loops() const { return loops_; }
    bool Execute() override;

private:
    std::int32_t duration_;
    std::int32_t remainingFrame_ = 0;
    Action everyAction_;
    std::int32_t loops_;
};

} // namespace hopspire
