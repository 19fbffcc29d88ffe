/*
 * Passes ad requests to a hook if one is set, otherwise to the ad wrapper if it is compiled in and
 * present at run time. An offer that finds neither is logged; a preload is dropped silently.
 */
#include "ui/AdService.h"

#include "core/AdsData.h"
#include "core/Game.h"
#include "platform/core/Log.h"
#include "services/SDKMgr.h"

#if __has_include("services/CSJHelper.h")
#include "services/CSJHelper.h"
// Defined only where the header exists, so a build without the wrapper still compiles.
#define HOPSPIRE_HAVE_CSJHELPER 1
#endif

namespace hopspire {

void AdService::loadRewardAd(const std::shared_ptr<AdsData>& offer) {
    if (loadRewardAdHook) {
        loadRewardAdHook(offer);
        return;
    }
#ifdef HOPSPIRE_HAVE_CSJHELPER
    if (Game::sdkMgr && Game::sdkMgr->CsjHelper) {
        Game::sdkMgr->CsjHelper->LoadRewardAd(offer);
        return;
    }
#endif
    engine::Log::info("ad offer not handed on: no ad wrapper in this build");
}

void AdService::preloadRewardedVideo() {
    if (preloadHook) {
        preloadHook();
        return;
    }
#ifdef HOPSPIRE_HAVE_CSJHELPER
    if (Game::sdkMgr && Game::sdkMgr->CsjHelper) Game::sdkMgr->CsjHelper->PreloadSetAuth();
#endif
}

} // namespace hopspire
