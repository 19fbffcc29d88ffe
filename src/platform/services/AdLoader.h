#pragma once
#include <memory>

namespace engine {

struct AdSlot;
class RewardVideoAdListener;
class FullScreenVideoAdListener;

// Loads ads for slot requests. A load never answers inside the call: the listener hears
// the result later (on the main thread when asked for).
class AdLoader {
public:
    virtual ~AdLoader() = default;
    virtual void loadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoAdListener> listener,
                                   bool callbackOnMainThread) = 0;
    virtual void loadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<FullScreenVideoAdListener> listener,
                                       bool callbackOnMainThread) = 0;
};

} // namespace engine
