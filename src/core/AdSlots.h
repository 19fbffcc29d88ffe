#pragma once
#include "core/GameState.h"
#include <string>
#include <utility>

namespace hopspire {

// Settings of the outside services that come with the build. The SDK manager sets the slot
// ids from the loaded settings file (assets/settings/services.json); none is compiled in, so
// a broken file cannot leave the ads running on slots of its own.
struct ServiceSettings {
    // Rewarded-video slots of the ad network (nine digits each); empty until the file is read.
    static inline std::string& adSlotAndroidLift = GameState::field(std::string());
    static inline std::string& adSlotAndroidQuickBack = GameState::field(std::string());

    static void setAdSlots(std::string lift, std::string quickBack) {
        adSlotAndroidLift = std::move(lift);
        adSlotAndroidQuickBack = std::move(quickBack);
    }
};

} // namespace hopspire
