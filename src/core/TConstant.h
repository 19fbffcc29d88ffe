#pragma once
#include "platform/core/Vec.h"

#include <string>

namespace hopspire {

// Fixed texts and settings of the game.
struct TConstant {
    // The frog's start is the world origin plus this.
    static inline const engine::Vec3 frogOffsetX{-5, 0, 0};

    // Sentences of the ad offers; the first two are completed by the picture of the reward.
    struct AdsNotice {
        static inline const std::string rechargeChess = "观看广告休息一下，并获得：";
        static inline const std::string backPos = "激活后可以快速返回此位置，并获得：";
        static inline const std::string launchLift = "观看广告休息一下，然后启动电梯吧！";
    };

    // Rewarded-video slot ids; the values come from AdSlots.
    struct CSJSlotID {
        struct Android {
            static const std::string& LiftID();
            static const std::string& QuickBackID();
        };
    };
};

} // namespace hopspire
