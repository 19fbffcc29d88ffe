#include "timing/Countdown.h"

namespace hopspire {

bool Countdown::Execute() {
    if (running()) {
        remainingTime_ = clampTimer(duration_ - (reading() - begin_), 0.0f, duration_);
        call(onExecute_, remainingTime_);
    }
    // Completion is never undone, whatever the remaining time says later.
    if (remainingTime_ <= 0) isCompleted_ = true;
    return finishStep();
}

} // namespace hopspire
