/*
 * Hands out references to the AdSlots strings instead of keeping ids of its own.
 */
#include "core/TConstant.h"

#include "core/AdSlots.h"

namespace hopspire {

const std::string& TConstant::CSJSlotID::Android::LiftID() { return AdSlots::androidLift; }

const std::string& TConstant::CSJSlotID::Android::QuickBackID() {
    return AdSlots::androidQuickBack;
}

} // namespace hopspire
