#pragma once
#include <functional>
#include <string>

namespace engine {

// What the game allows for the next follow-up video.
struct PlayAgainCondition {
    bool allowed = false;
    std::string rewardName;
    int rewardAmount = 0;
};

// Asked by the network, when a rewarded video ends, whether a follow-up video may be
// offered. No answer means no follow-up.
class RewardAdPlayAgainController {
public:
    virtual ~RewardAdPlayAgainController() = default;
    virtual void getPlayAgainCondition(int nextPlayAgainCount, std::function<void(PlayAgainCondition)> answer) = 0;
};

} // namespace engine
