#include "timing/EverySeconds.h"

namespace hopspire {

bool EverySeconds::Execute() {
    // The period only fires in a step that measured: a timer paused (or stopped) right
    // after a firing still holds the stale remaining value of that firing, and must not
    // fire again on every paused frame. It fires once more after Resume if a full period
    // has passed by then.
    const bool measured = running();
    if (measured) {
        remainingTime_ = clampTimer(duration_ - (reading() - begin_), 0.0f, duration_);
        call(onExecute_, remainingTime_);
    }
    if (measured && remainingTime_ <= 0) {
        call(everyAction_);
        // Only a positive count reaches exactly zero.
        if (loops_ != INT32_MIN) --loops_;
        if (loops_ == 0) isCompleted_ = true;
        else begin_ = reading();
    }
    return finishStep();
}

} // namespace hopspire
