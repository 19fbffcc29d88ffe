#include "timing/Chronometer.h"

namespace hopspire {

void Chronometer::Shot(std::any context) { records_.push_back({std::move(context), elapsedTime_}); }

bool Chronometer::Execute() {
    if (running()) {
        elapsedTime_ = reading() - begin_;
        call(onExecute_, elapsedTime_);
        // Re-checked: the report may have paused or stopped the chronometer.
        if (running() && callPredicate(shotWhen_)) Shot();
    }
    return finishStep();
}

} // namespace hopspire
