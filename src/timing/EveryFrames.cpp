#include "timing/EveryFrames.h"

namespace hopspire {

bool EveryFrames::Execute() {
    // As with EverySeconds: only a step that measured may fire, so a paused timer holding
    // the stale value of its last firing stays quiet.
    const bool measured = running();
    if (measured) {
        // Widened: a huge period must not overflow.
        const std::int64_t remaining =
            static_cast<std::int64_t>(duration_) - (static_cast<std::int64_t>(reading()) - begin_);
        remainingFrame_ = remaining < INT32_MIN ? INT32_MIN
                        : remaining > INT32_MAX ? INT32_MAX
                                                : static_cast<std::int32_t>(remaining);
        call(onExecute_);
    }
    if (measured && remainingFrame_ <= 0) {
        call(everyAction_);
        if (loops_ != INT32_MIN) --loops_;
        if (loops_ == 0) isCompleted_ = true;
        else begin_ = reading();
    }
    return finishStep();
}

} // namespace hopspire
