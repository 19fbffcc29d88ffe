/*
 * Running steps measure and report the time since begin_; others keep the last value.
 */
#include "timing/Clock.h"

namespace hopspire {

bool Clock::Execute() {
    if (running()) {
        elapsedTime_ = reading() - begin_;
        call(onExecute_, elapsedTime_);
    }
    return finishStep();
}

} // namespace hopspire
