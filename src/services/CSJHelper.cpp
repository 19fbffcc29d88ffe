/*
 * Loads and plays rewarded and full-screen video ads through the engine's ad network and runs the
 * offer's callback when one earns its reward. A load call stores the callback and slot id and asks
 * the network for an ad; the load listener then keeps the ad, attaches its playback listeners and
 * shows it at once. Playback events come back through those listeners, which reach the helper by
 * csjHelper() and do nothing to it when that is null. Both kinds of ad share adCompleteCB and
 * AndroidSlotID, so the latest load decides what is granted. Only rewarded videos block player
 * input.
 */
#include "services/CSJHelper.h"

#include "core/AdsData.h"
#include "core/DynamicGameData.h"
#include "core/TConstant.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/AdLoader.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AdSlot.h"
#include "platform/services/FullScreenVideoAd.h"
#include "platform/services/RewardVideoAd.h"

#include <string>

namespace hopspire {

namespace Log = engine::Log;

namespace {

// Spelled with a capital, as the log lines here print their flags.
const char* boolText(bool b) { return b ? "True" : "False"; }

// A missing key gives an empty string, so a log line can be put together whatever the network
// sent.
std::string entry(const std::map<std::string, std::string>& info, const std::string& key) {
    auto it = info.find(key);
    return it == info.end() ? std::string() : it->second;
}

// Joins the pairs in key order, for example a=1,b=2; an empty map gives an empty string.
std::string mapText(const std::map<std::string, std::string>& info) {
    std::string out;
    for (auto& [k, v] : info) {
        if (!out.empty()) out += ",";
        out += k + "=" + v;
    }
    return out;
}

} // namespace

// Keeps a reference to the engine, which therefore has to outlive the helper.
CSJHelper::CSJHelper(engine::Engine& engine) : _engine(engine) {}

CSJHelper::~CSJHelper() {
    // The network may still hold listeners of ours; they go quiet through _alive.
    if (rewardAd) rewardAd->dispose();
    if (fullScreenVideoAd) fullScreenVideoAd->dispose();
}

// Looked up afresh on each use and logged when absent, so callers only have to stop on null.
engine::AdNetwork* CSJHelper::_network() const {
    auto* network = _engine.system<engine::AdNetwork>();
    if (!network) Log::error("CSJHelper: the engine has no ad network");
    return network;
}

void CSJHelper::Init() {
    auto* network = _network();
    if (!network) return;
    // The network may answer after the helper is gone. The callback holds a weak reference, so it
    // neither keeps _alive going nor touches a destroyed helper.
    std::weak_ptr<bool> alive = _alive;
    network->init([this, alive](bool success, const std::string& message) {
        if (!alive.expired()) callbackmethod(success, message);
    });
}

// The outcome of the initialization is only logged; no load in this class waits for it or checks
// it.
void CSJHelper::callbackmethod(bool success, const std::string& message) {
    Log::info(std::string(17, '`') + "初始化" + std::string(6, '`') + boolText(success) + "-----" + message);
}

// Gives the loader shared by all loads, creating it on first use. The helper keeps ownership, so
// callers must not delete the pointer or hold it beyond the helper's life. Null means no network
// or no loader; both are logged, and callers then skip the load.
engine::AdLoader* CSJHelper::_getAdNative() {
    auto* network = _network();
    if (!network) return nullptr;
    // A failed creation leaves adNative empty, so the next load tries again.
    if (!adNative) adNative = network->createAdLoader();
    // Asked on each call, ahead of the load that the caller is about to start.
    network->requestPermissionIfNecessary();
    if (!adNative) Log::error("CSJHelper: the ad network gave no ad loader");
    return adNative.get();
}

// Requests a rewarded video without an offer behind it. The answer goes to the same listener as a
// real load, and that listener drops the ad while no offer is current, so a preload made before
// the first offer shows nothing.
void CSJHelper::PreloadSetAuth() {
    auto slot = engine::AdSlotBuilder()
                    .setSlotId(TConstant::CSJSlotID::Android::QuickBackID())
                    .setSupportDeepLink(true)
                    .setImageAcceptedSize(1080, 1920)
                    .setUserId("preload")
                    .setOrientation(engine::AdOrientation::Horizontal)
                    .build();
    if (auto* loader = _getAdNative())
        loader->loadRewardVideoAd(slot, std::make_shared<RewardVideoAdListener>(*this), true);
}

// Wraps a copy, so the caller's record may go away while the ad is still loading.
void CSJHelper::LoadRewardAd(const AdsData& adsData) { LoadRewardAd(std::make_shared<AdsData>(adsData)); }

// Starts an offer: a waived one is granted on the spot, any other gets a video whose playback
// listener grants it later. At most one rewarded ad is kept, so an earlier one is closed down
// before the new load is requested.
void CSJHelper::LoadRewardAd(std::shared_ptr<AdsData> offer) {
    if (!offer) {
        Log::error("CSJHelper: LoadRewardAd without an offer; nothing is loaded");
        return;
    }
    // Stored before anything else, because onRewardVideoAdLoad consults the current offer when the
    // ad arrives.
    _curAdsData = std::move(offer);
    // Refers into the record held by _curAdsData. The grant below may replace that record, so
    // nothing may read adsData after done() has been called.
    const AdsData& adsData = *_curAdsData;
    // A waived offer returns before adCompleteCB, the slot id or a kept ad is touched, and it
    // needs no network.
    if (adsData.ignoreAds) {
        if (auto done = adsData.endCallback) done(); // a copy: the grant may make a new offer
        return;
    }
    // Copied out of the offer now; _grant later runs this copy and does not look at the offer
    // again.
    adCompleteCB = adsData.endCallback;
    AndroidSlotID = adsData.csj.androidSlotID;
    if (rewardAd) {
        // A disposed ad reports nothing more, so its freeze ends here.
        rewardAd->dispose();
        rewardAd.reset();
        _releaseInput();
    }
    auto slot = engine::AdSlotBuilder()
                    .setSlotId(AndroidSlotID)
                    .setSupportDeepLink(true)
                    .setImageAcceptedSize(1080, 1920)
                    .setUserId("user123")
                    .setMediaExtra("media_extra")
                    .setOrientation(engine::AdOrientation::Horizontal)
                    .build();
    // Without a loader nothing is requested and nothing is granted.
    if (auto* loader = _getAdNative())
        loader->loadRewardVideoAd(slot, std::make_shared<RewardVideoAdListener>(*this), true);
}

// Plays the ad kept by the load listener. With none kept it logs an error and leaves input and
// reward untouched.
void CSJHelper::ShowRewardAd() {
    if (!rewardAd) {
        Log::error("请先加载广告");
        return;
    }
    rewardAd->showRewardVideoAd();
}

// The full-screen counterpart of LoadRewardAd. It takes over the shared callback and slot id but
// leaves the current offer as it is and does not look at ignoreAds, so the video is requested even
// for a waived record.
void CSJHelper::LoadFullScreenVideoAd(const AdsData& adsData) {
    adCompleteCB = adsData.endCallback;
    AndroidSlotID = adsData.csj.androidSlotID;
    // The previous ad is disposed before its last reference here is dropped. No input has to be
    // released, since full-screen playback does not freeze it.
    if (fullScreenVideoAd) {
        fullScreenVideoAd->dispose();
        fullScreenVideoAd.reset();
    }
    auto slot = engine::AdSlotBuilder()
                    .setSlotId(AndroidSlotID)
                    .setSupportDeepLink(true)
                    .setExpressViewAcceptedSize(400, 80)
                    .setImageAcceptedSize(1080, 1920)
                    .setOrientation(engine::AdOrientation::Horizontal)
                    .build();
    if (auto* loader = _getAdNative())
        loader->loadFullScreenVideoAd(slot, std::make_shared<FullScreenVideoAdListener>(*this), true);
}

void CSJHelper::ShowFullScreenVideoAd() {
    if (!fullScreenVideoAd) {
        Log::error("请先加载广告");
        return;
    }
    fullScreenVideoAd->showFullScreenVideoAd();
}

// Notes that the block is the helper's own before setting the global flag; _releaseInput relies on
// that note.
void CSJHelper::_freezeInput() {
    _inputFrozen = true;
    DynamicGameData::StopPlayerInput = true;
}

// Lifts the block only if this helper set it, so a stop that other code placed on StopPlayerInput
// survives. Repeated calls do no harm: after show, complete and close, the complete call releases
// and the close call finds _inputFrozen already false.
void CSJHelper::_releaseInput() {
    if (!_inputFrozen) return;
    _inputFrozen = false;
    DynamicGameData::StopPlayerInput = false;
}

// Runs the stored callback if there is one. adCompleteCB is not cleared afterwards, so each call
// runs whatever callback is stored at that moment.
void CSJHelper::_grant() {
    // A copy: the reward may start another offer, which replaces adCompleteCB.
    if (auto done = adCompleteCB) done();
}

// --- rewarded video: load

void CSJHelper::RewardVideoAdListener::onError(int code, const std::string& message) {
    // A failed load grants nothing. Input needs no release here, because the freeze begins only
    // when a video is shown.
    Log::error("OnRewardError: " + message + "  on main thread");
}

// Takes over a loaded ad and plays it straight away. The steps are ordered: listeners first, then
// the ad is kept, then shown.
void CSJHelper::RewardVideoAdListener::onRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd> ad) {
    CSJHelper* h = csjHelper();
    if (!h || !ad) return;
    const AdsData* offer = h->CurAdsData();
    // An ad that arrives with no offer to pay for, or with a waived one, is let go without being
    // kept or shown.
    if (!offer || offer->ignoreAds) return;
    auto info = ad->getMediaExtraInfo();
    Log::info("OnRewardVideoAdLoad info:  expireTimestamp=" + entry(info, "expireTimestamp") +
              ",materialMetaIsFromPreload=" + entry(info, "materialMetaIsFromPreload"));
    Log::info("OnRewardVideoAdLoad on main thread:");
    // Attached before the ad is shown, so that onAdShow can freeze input from the start of
    // playback.
    ad->setRewardAdInteractionListener(std::make_shared<RewardAdInteractionListener>(*h), true);
    ad->setAgainRewardAdInteractionListener(std::make_shared<RewardAgainAdInteractionListener>(*h), true);
    ad->setDownloadListener(std::make_shared<AppDownloadListener>(*h), true);
    ad->setPlayAgainController(std::make_shared<RewardAdPlayAgainController>(), true);
    // ShowRewardAd reads this member, so it must be filled first. The move leaves ad empty; it
    // must not be used below.
    h->rewardAd = std::move(ad);
    h->ShowRewardAd();
}

void CSJHelper::RewardVideoAdListener::onExpressRewardVideoAdLoad(std::shared_ptr<engine::RewardVideoAd>) {}

// Caching is only logged; playback has already been requested from onRewardVideoAdLoad and does
// not wait for this event.
void CSJHelper::RewardVideoAdListener::onRewardVideoCached() { Log::info("OnRewardVideoCached  on main thread:"); }

void CSJHelper::RewardVideoAdListener::onRewardVideoCached(std::shared_ptr<engine::RewardVideoAd>) {
    Log::info("OnRewardVideoCached RewardVideoAd ad on main thread");
}

// --- rewarded video: playback

void CSJHelper::RewardAdInteractionListener::onAdShow() {
    Log::info("rewardVideoAd show  on main thread:");
    // From here input stays blocked until the video completes, is skipped, fails or closes, or
    // until a new rewarded offer replaces the ad.
    if (CSJHelper* h = csjHelper()) h->_freezeInput();
}

void CSJHelper::RewardAdInteractionListener::onAdVideoBarClick() {
    Log::info("rewardVideoAd bar click  on main thread:");
}

// Closing ends the ad's life but pays nothing by itself. When no ad is kept there is nothing to
// undo: LoadRewardAd, which also drops the ad, releases the input itself.
void CSJHelper::RewardAdInteractionListener::onAdClose() {
    CSJHelper* h = csjHelper();
    if (!h || !h->rewardAd) return;
    h->rewardAd->dispose();
    h->rewardAd.reset();
    h->_releaseInput();
}

void CSJHelper::RewardAdInteractionListener::onVideoSkip() {
    CSJHelper* h = csjHelper();
    if (!h) return;
    h->_grant();
    h->_releaseInput();
}

// Pays the offer, then gives input back. The ad object is kept until onAdClose or the next
// rewarded load disposes it.
void CSJHelper::RewardAdInteractionListener::onVideoComplete() {
    Log::info("rewardVideoAd complete  on main thread:");
    CSJHelper* h = csjHelper();
    if (!h) return;
    h->_grant();
    h->_releaseInput();
}

void CSJHelper::RewardAdInteractionListener::onVideoError() {
    Log::error("rewardVideoAd error  on main thread:");
    // An error pays nothing, but the player must get the controls back even if no close event
    // follows.
    if (CSJHelper* h = csjHelper()) h->_releaseInput();
}

// Written to the log only; the offer's callback is run from the playback events, not from here.
void CSJHelper::RewardAdInteractionListener::onRewardVerify(bool verified, int amount, const std::string& rewardName,
                                                            int, float) {
    Log::info(std::string("rewardVideoAd verify:") + boolText(verified) + " amount:" + std::to_string(amount) +
              " name:" + rewardName + " on main thread:");
}

// Like onRewardVerify, this reports to the log and leaves the offer's callback alone.
void CSJHelper::RewardAdInteractionListener::onRewardArrived(bool valid, int rewardType,
                                                             const std::map<std::string, std::string>& extraInfo) {
    Log::info(std::string("OnRewardArrived verify:") + boolText(valid) + " rewardType:" + std::to_string(rewardType) +
              " extraInfo:" + mapText(extraInfo) + " on main thread:");
}

// --- follow-up video

void CSJHelper::RewardAgainAdInteractionListener::onAdShow() {
    Log::info("again rewardVideoAd show  on main thread: ");
}
// The follow-up video's listener only logs. It does not freeze input, call _grant or dispose the
// ad, so the offer's state stays with the first video's listener.
void CSJHelper::RewardAgainAdInteractionListener::onAdVideoBarClick() {
    Log::info("again rewardVideoAd bar click  on main thread:");
}
// The kept ad is left in place; the first video's onAdClose is the one that disposes it.
void CSJHelper::RewardAgainAdInteractionListener::onAdClose() { Log::info("OnAdClose"); }
void CSJHelper::RewardAgainAdInteractionListener::onVideoSkip() {
    Log::info("again rewardVideoAd skip  on main thread:");
}
// No second payout: the stored callback is not run for a follow-up video.
void CSJHelper::RewardAgainAdInteractionListener::onVideoComplete() {
    Log::info("again rewardVideoAd complete  on main thread:");
}
void CSJHelper::RewardAgainAdInteractionListener::onVideoError() {
    Log::error("again rewardVideoAd error  on main thread: ");
}
void CSJHelper::RewardAgainAdInteractionListener::onRewardVerify(bool verified, int amount,
                                                                 const std::string& rewardName, int, float) {
    Log::info(std::string("again rewardVideoAd verify:") + boolText(verified) + " amount:" + std::to_string(amount) +
              " name:" + rewardName + " on main thread:");
}
void CSJHelper::RewardAgainAdInteractionListener::onRewardArrived(
    bool valid, int rewardType, const std::map<std::string, std::string>& extraInfo) {
    Log::info(std::string("again OnRewardArrived verify:") + boolText(valid) + " rewardType:" +
              std::to_string(rewardType) + " extraInfo:" + mapText(extraInfo) + " on main thread:");
}

void CSJHelper::RewardAdPlayAgainController::getPlayAgainCondition(int, std::function<void(engine::PlayAgainCondition)>) {
    Log::info("Reward GetPlayAgainCondition");
}

// --- full-screen video

void CSJHelper::FullScreenVideoAdListener::onError(int, const std::string& message) {
    // Nothing was kept or frozen for a failed load, so there is no state to put back.
    Log::error("OnFullScreenError: " + message + " ");
}

// Follows the same order as the rewarded load, listeners, keep, show, but without asking for a
// current offer, because LoadFullScreenVideoAd does not set one.
void CSJHelper::FullScreenVideoAdListener::onFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd> ad) {
    CSJHelper* h = csjHelper();
    if (!h || !ad) return;
    ad->setFullScreenVideoAdInteractionListener(std::make_shared<FullScreenAdInteractionListener>(*h), true);
    ad->setDownloadListener(std::make_shared<AppDownloadListener>(*h), true);
    // Has to come before ShowFullScreenVideoAd, which plays the kept ad and logs an error if there
    // is none.
    h->fullScreenVideoAd = std::move(ad);
    Log::error("OnFullScreenSuccess: ");
    h->ShowFullScreenVideoAd();
}

void CSJHelper::FullScreenVideoAdListener::onExpressFullScreenVideoAdLoad(std::shared_ptr<engine::FullScreenVideoAd>) {}

// Only logged, as with rewarded videos: showing does not wait for the cache.
void CSJHelper::FullScreenVideoAdListener::onFullScreenVideoCached() { Log::info("OnFullScreenVideoCached"); }

void CSJHelper::FullScreenVideoAdListener::onFullScreenVideoCached(std::shared_ptr<engine::FullScreenVideoAd>) {
    Log::info("OnFullScreenVideoCached FullScreenVideoAd ad  on main thread");
}

// Unlike a rewarded video, this one leaves StopPlayerInput alone, so the later events have nothing
// to release.
void CSJHelper::FullScreenAdInteractionListener::onAdShow() { Log::info("fullScreenVideoAd show  on main thread"); }

void CSJHelper::FullScreenAdInteractionListener::onAdVideoBarClick() {
    Log::info("fullScreenVideoAd bar click  on main thread:");
}

// Disposes and drops the ad. A repeated close finds no kept ad and stops after the log line.
void CSJHelper::FullScreenAdInteractionListener::onAdClose() {
    Log::info("fullScreenVideoAd close  on main thread");
    CSJHelper* h = csjHelper();
    if (!h || !h->fullScreenVideoAd) return;
    h->fullScreenVideoAd->dispose();
    h->fullScreenVideoAd.reset();
}

// The one full-screen event that runs the offer's callback; skip, error and close do not.
void CSJHelper::FullScreenAdInteractionListener::onVideoComplete() {
    Log::info("fullScreenVideoAd complete  on main thread");
    if (CSJHelper* h = csjHelper()) h->_grant();
}

// A skipped full-screen video pays nothing; the ad stays kept until it is closed or replaced.
void CSJHelper::FullScreenAdInteractionListener::onSkippedVideo() {
    Log::info("fullScreenVideoAd OnSkippedVideo  on main thread:");
}

// Pays nothing and keeps the ad object, which onAdClose, the next full-screen load or the
// destructor disposes.
void CSJHelper::FullScreenAdInteractionListener::onVideoError() {
    Log::info("fullScreenVideoAd OnVideoError  on main thread:");
}

// --- app downloads

void CSJHelper::AppDownloadListener::onIdle() {}

// This listener serves both kinds of ad. Its events go to the log and change no state in the
// helper; the byte counts and names passed along are ignored.
void CSJHelper::AppDownloadListener::onDownloadActive(std::int64_t, std::int64_t, const std::string&,
                                                      const std::string&) {
    Log::info("下载中，点击下载区域暂停  on main thread:");
}

void CSJHelper::AppDownloadListener::onDownloadPaused(std::int64_t, std::int64_t, const std::string&,
                                                      const std::string&) {
    Log::info("下载暂停，点击下载区域继续  on main thread");
}

// The one download event logged as an error; retrying is left to the player, as the message says.
void CSJHelper::AppDownloadListener::onDownloadFailed(std::int64_t, std::int64_t, const std::string&,
                                                      const std::string&) {
    Log::error("下载失败，点击下载区域重新下载  on main thread");
}

void CSJHelper::AppDownloadListener::onDownloadFinished(std::int64_t, const std::string&, const std::string&) {
    Log::info("下载完成  on main thread:");
}

// Like the download events, an installation has no effect on the reward.
void CSJHelper::AppDownloadListener::onInstalled(const std::string&, const std::string&) {
    Log::info("安装完成，点击下载区域打开  on main thread:");
}

} // namespace hopspire
