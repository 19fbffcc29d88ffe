#pragma once
#include "core/BaseData.h"

#include <functional>
#include <string>

namespace hopspire {

// An ad offer: what the offer layer shows and what is granted afterwards.
class AdsData : public BaseData {
public:
    // The rewarded-video slot; nobody fills the iOS one.
    struct CSJ {
        std::string androidSlotID;
        std::string iosSlotID;
    };

    std::string noticeTxt;
    // Runs when the reward is granted, or at once when no ad is needed.
    std::function<void()> endCallback;
    CSJ csj;
    bool openImgArea = false;
    bool ignoreAds = false;
};

} // namespace hopspire
