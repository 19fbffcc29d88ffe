#pragma once
#include <map>
#include <memory>
#include <string>

namespace engine {

class RewardAdInteractionListener;
class RewardAdPlayAgainController;
class AppDownloadListener;

// A loaded rewarded video, held by the game until it is shown and closed. Listeners are
// shared with the network; `callbackOnMainThread` asks for their events on the main thread.
class RewardVideoAd {
public:
    virtual ~RewardVideoAd() = default;
    // Details of the loaded material, e.g. "expireTimestamp", "materialMetaIsFromPreload".
    virtual std::map<std::string, std::string> getMediaExtraInfo() const = 0;
    virtual void setRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> listener,
                                                bool callbackOnMainThread) = 0;
    virtual void setAgainRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> listener,
                                                     bool callbackOnMainThread) = 0;
    virtual void setDownloadListener(std::shared_ptr<AppDownloadListener> listener, bool callbackOnMainThread) = 0;
    virtual void setPlayAgainController(std::shared_ptr<RewardAdPlayAgainController> controller,
                                        bool callbackOnMainThread) = 0;
    // Opens the full-screen player. An ad is shown at most once.
    virtual void showRewardVideoAd() = 0;
    // Releases the ad; a playing ad leaves the screen and reports nothing more.
    virtual void dispose() = 0;
    virtual bool isDisposed() const = 0;
};

} // namespace engine
