#pragma once
#include <memory>
#include <string>

namespace engine {

class RewardVideoAd;

// The result of one rewarded-video load: an error, or the ad followed by its cache events.
class RewardVideoAdListener {
public:
    virtual ~RewardVideoAdListener() = default;
    virtual void onError(int code, const std::string& message) = 0;
    virtual void onRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    // A template (express) ad for an express slot.
    virtual void onExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    // The video material is on the device (older form without the ad, then with it).
    virtual void onRewardVideoCached() = 0;
    virtual void onRewardVideoCached(std::shared_ptr<RewardVideoAd> ad) = 0;
};

} // namespace engine
