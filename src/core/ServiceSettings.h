#pragma once
#include <string>
#include <utility>

namespace hopspire {

// Settings of the outside services that come with the build. The SDK manager replaces the
// slot ids with the ones of the loaded settings file (assets/settings/services.json); until
// then they hold the values shipped in that file.
struct ServiceSettings {
    // Rewarded-video slots of the ad network (nine digits each).
    static inline std::string adSlotAndroidLift = "946801234";
    static inline std::string adSlotAndroidQuickBack = "946805678";

    static void setAdSlots(std::string lift, std::string quickBack) {
        adSlotAndroidLift = std::move(lift);
        adSlotAndroidQuickBack = std::move(quickBack);
    }
};

} // namespace hopspire
