#pragma once
#include "platform/services/AppDownloadListener.h"
#include "platform/services/FullScreenAdInteractionListener.h"
#include "platform/services/FullScreenVideoAdListener.h"
#include "platform/services/RewardAdInteractionListener.h"
#include "platform/services/RewardAdPlayAgainController.h"
#include "platform/services/RewardVideoAdListener.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
class AdNetwork;
class AdLoader;
class RewardVideoAd;
class FullScreenVideoAd;
} // namespace engine

namespace hopspire {

class AdsData;

// The ad wrapper, the game's only contact with the ad network: starts it, preloads a
// rewarded video, and for an accepted offer loads and shows a rewarded video, freezing the
// frog's input while it plays and granting the offer when it is completed or skipped.
class CSJHelper {
public:
    explicit CSJHelper(engine::Engine& engine);
    ~CSJHelper();
    CSJHelper(const CSJHelper&) = delete;
    CSJHelper& operator=(const CSJHelper&) = delete;

    void Init();
    // Asks for the network's permissions and has it fetch one rewarded video of the
    // quick-return slot, which is never shown.
    void PreloadSetAuth();
    // A waived offer is granted at once; otherwise a rewarded video for its slot is loaded
    // and shown as soon as it arrives. The offer is kept as CurAdsData; the copying form is
    // for callers that do not share theirs.
    void LoadRewardAd(std::shared_ptr<AdsData> adsData);
    void LoadRewardAd(const AdsData& adsData);
    void ShowRewardAd();
    void LoadFullScreenVideoAd(const AdsData& adsData);
    void ShowFullScreenVideoAd();
    // The network's start-up result; only logged.
    void callbackmethod(bool success, const std::string& message);

    // The last offer given to LoadRewardAd; never cleared.
    const AdsData* CurAdsData() const { return _curAdsData.get(); }

    std::string AndroidSlotID;
    std::shared_ptr<engine::FullScreenVideoAd> fullScreenVideoAd;
    std::shared_ptr<engine::RewardVideoAd> rewardAd;
    std::shared_ptr<engine::AdLoader> adNative;
    std::function<void()> adCompleteCB;

    // Listeners keep a way back to the wrapper; once it is gone they do nothing.
    class Listener {
    public:
        explicit Listener(CSJHelper& helper) : _helper(&helper), _alive(helper._alive) {}
        // The wrapper, or null once it has been destroyed.
        CSJHelper* csjHelper() const { return _alive.expired() ? nullptr : _helper; }

    private:
        CSJHelper* _helper;
        std::weak_ptr<bool> _alive;
    };

    class RewardVideoAdListener : public engine::RewardVideoAdListener, public Listener {
    public:
        using Listener::Listener;
        void onError(int code, const std::string& message) override;
        void onRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd> ad) override;
        void onExpressRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd> ad) override;
        void onRewardVideoCached() override;
        void onRewardVideoCached(std::shared_ptr<engine::RewardVideoAd> ad) override;
    };

    class RewardAdInteractionListener : public engine::RewardAdInteractionListener, public Listener {
    public:
        using Listener::Listener;
        void onAdShow() override;
        void onAdVideoBarClick() override;
        void onAdClose() override;
        void onVideoSkip() override;
        void onVideoComplete() override;
        void onVideoError() override;
        void onRewardVerify(bool verified, int amount, const std::string& rewardName, int rewardType,
                            float proposal) override;
        void onRewardArrived(bool valid, int rewardType, const std::map<std::string, std::string>& extraInfo) override;
    };

    // The follow-up video the network may offer after a rewarded one: logged, never rewarded.
    class RewardAgainAdInteractionListener : public engine::RewardAdInteractionListener, public Listener {
    public:
        using Listener::Listener;
        void onAdShow() override;
        void onAdVideoBarClick() override;
        void onAdClose() override;
        void onVideoSkip() override;
        void onVideoComplete() override;
        void onVideoError() override;
        void onRewardVerify(bool verified, int amount, const std::string& rewardName, int rewardType,
                            float proposal) override;
        void onRewardArrived(bool valid, int rewardType, const std::map<std::string, std::string>& extraInfo) override;
    };

    // Never answers, so no follow-up video is offered.
    class RewardAdPlayAgainController : public engine::RewardAdPlayAgainController {
    public:
        void getPlayAgainCondition(int nextPlayAgainCount,
                                   std::function<void(engine::PlayAgainCondition)> answer) override;
    };

    class FullScreenVideoAdListener : public engine::FullScreenVideoAdListener, public Listener {
    public:
        using Listener::Listener;
        void onError(int code, const std::string& message) override;
        void onFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd> ad) override;
        void onExpressFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd> ad) override;
        void onFullScreenVideoCached() override;
        void onFullScreenVideoCached(std::shared_ptr<engine::FullScreenVideoAd> ad) override;
    };

    class FullScreenAdInteractionListener : public engine::FullScreenAdInteractionListener, public Listener {
    public:
        using Listener::Listener;
        void onAdShow() override;
        void onAdVideoBarClick() override;
        void onAdClose() override;
        void onVideoComplete() override;
        void onSkippedVideo() override;
        void onVideoError() override;
    };

    class AppDownloadListener : public engine::AppDownloadListener, public Listener {
    public:
        using Listener::Listener;
        void onIdle() override;
        void onDownloadActive(std::int64_t totalBytes, std::int64_t currentBytes, const std::string& fileName,
                              const std::string& appName) override;
        void onDownloadPaused(std::int64_t totalBytes, std::int64_t currentBytes, const std::string& fileName,
                              const std::string& appName) override;
        void onDownloadFailed(std::int64_t totalBytes, std::int64_t currentBytes, const std::string& fileName,
                              const std::string& appName) override;
        void onDownloadFinished(std::int64_t totalBytes, const std::string& fileName,
                                const std::string& appName) override;
        void onInstalled(const std::string& fileName, const std::string& appName) override;
    };

private:
    engine::AdNetwork* _network() const;
    // The loader, made on first use; every access asks for the permissions again.
    engine::AdLoader* _getAdNative();
    // The rewarded video froze the frog; thaw it once, whichever event comes first, so a
    // later event does not undo a freeze that something else (the lift ride) has set since.
    void _freezeInput();
    void _releaseInput();
    void _grant();

    engine::Engine& _engine;
    std::shared_ptr<AdsData> _curAdsData;
    bool _inputFrozen = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace hopspire
