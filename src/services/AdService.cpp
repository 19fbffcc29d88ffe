#include "services/AdService.h"

#include "core/AdsData.h"
#include "core/Game.h"
#include "platform/core/Log.h"
#include "services/CSJHelper.h"
#include "services/SDKMgr.h"

namespace hopspire {

void AdService::loadRewardAd(const std::shared_ptr<AdsData>& offer) {
    if (loadRewardAdHook) {
        loadRewardAdHook(offer);
        return;
    }
    if (Game::sdkMgr && Game::sdkMgr->CsjHelper) {
        Game::sdkMgr->CsjHelper->LoadRewardAd(offer);
        return;
    }
    if (!offer) {
        engine::Log::error("AdService: an ad offer was accepted without its record; nothing is granted");
        return;
    }
    // A waived offer needs no video, so it must not depend on an ad network being there:
    // otherwise an ad-free save point could never be activated.
    if (offer->ignoreAds) {
        if (auto done = offer->endCallback) done(); // a copy: the grant may make a new offer
        return;
    }
    engine::Log::info("AdService: no ad service runs; the offer's video is not shown and nothing is granted");
}

void AdService::preloadRewardedVideo() {
    if (preloadHook) {
        preloadHook();
        return;
    }
    if (Game::sdkMgr && Game::sdkMgr->CsjHelper) Game::sdkMgr->CsjHelper->PreloadSetAuth();
}

} // namespace hopspire
