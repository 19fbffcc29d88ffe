#include "core/TConstant.h"

#include "core/ServiceSettings.h"

namespace hopspire {

const std::string& TConstant::CSJSlotID::Android::LiftID() { return ServiceSettings::adSlotAndroidLift; }

const std::string& TConstant::CSJSlotID::Android::QuickBackID() {
    return ServiceSettings::adSlotAndroidQuickBack;
}

} // namespace hopspire
