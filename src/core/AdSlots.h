#pragma once
#include "core/GameState.h"
#include <string>
#include <utility>

namespace hopspire {

// The ad network's rewarded-video slots (nine digits each). The SDK manager sets them from the
// loaded settings file (assets/settings/services.json); none is compiled in, so a broken file
// cannot leave the ads running on slots of its own. Empty until the file is read.
struct AdSlots {
    static inline std::string& androidLift = GameState::field(std::string());
    static inline std::string& androidQuickBack = GameState::field(std::string());

    static void set(std::string lift, std::string quickBack) {
        androidLift = std::move(lift);
        androidQuickBack = std::move(quickBack);
    }
};

} // namespace hopspire
