#pragma once
#include <map>
#include <string>

namespace engine {

// Playback of a rewarded video, and of the follow-up video the network may offer after it
// (a second listener of the same kind). Events of one viewing arrive in this order:
// onAdShow, then onVideoSkip or onVideoComplete (with the reward events) or onVideoError,
// then onAdClose when the player closes it. onAdVideoBarClick may come at any time between.
class RewardAdInteractionListener {
public:
    virtual ~RewardAdInteractionListener() = default;
    virtual void onAdShow() = 0;
    virtual void onAdVideoBarClick() = 0;
    virtual void onAdClose() = 0;
    virtual void onVideoSkip() = 0;
    virtual void onVideoComplete() = 0;
    virtual void onVideoError() = 0;
    // The network's own reward check (kept for older servers); informational.
    virtual void onRewardVerify(bool verified, int amount, const std::string& rewardName, int rewardType,
                                float proposal) = 0;
    // The reward the network grants, with details by name (e.g. "rewardName", "rewardAmount").
    virtual void onRewardArrived(bool valid, int rewardType, const std::map<std::string, std::string>& extraInfo) = 0;
};

} // namespace engine
