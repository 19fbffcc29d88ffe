#pragma once
#include <string>

namespace hopspire {

// Settings of the outside services that come with the build. Kept in this one place so
// they can later be read from a settings file without touching their users.
struct ServiceSettings {
    // Rewarded-video slots of the ad network (nine digits each).
    static inline const std::string adSlotAndroidLift = "946801234";
    static inline const std::string adSlotAndroidQuickBack = "946805678";
};

} // namespace hopspire
