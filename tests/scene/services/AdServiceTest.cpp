#include "core/GameState.h"
#include "core/AdsData.h"
#include "core/Game.h"
#include "platform/core/Log.h"
#include "services/AdService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace hopspire;

// No ad wrapper at all (the "none" channel, or a build without the ad network).
class AdServiceWithoutWrapper : public ::testing::Test {
protected:
    // The registry and the run's flags of this test alone.
    GameStateScope gameState;
};

TEST_F(AdServiceWithoutWrapper, WaivedOffersAreGrantedAtOnceOthersGrantNothing) {
    struct Case {
        const char* name;
        bool ignoreAds;
        bool withCallback;
        int granted;
        int noServiceLines;
    };
    for (const Case& c : {Case{"waived", true, true, 1, 0}, Case{"with a video", false, true, 0, 1},
                          Case{"waived, nothing to grant", true, false, 0, 0}}) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        int granted = 0;
        auto offer = std::make_shared<AdsData>();
        offer->ignoreAds = c.ignoreAds;
        if (c.withCallback) offer->endCallback = [&] { ++granted; };
        AdService::loadRewardAd(offer);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(log.count("no ad service runs"), c.noServiceLines);
        EXPECT_EQ(log.errorCount(), 0);
    }
}

TEST_F(AdServiceWithoutWrapper, AGrantThatMakesANewOfferDoesNotPullTheOldOneAway) {
    // The grant may replace the caller's record (a layer showing the next offer); the
    // callback must stay alive while it runs (the sanitizer build sees it if not).
    std::shared_ptr<AdsData> held = std::make_shared<AdsData>();
    int granted = 0;
    held->ignoreAds = true;
    held->endCallback = [&] {
        held = std::make_shared<AdsData>();
        ++granted;
    };
    AdService::loadRewardAd(held); // the only owner of the running callback
    EXPECT_EQ(granted, 1);
}

TEST_F(AdServiceWithoutWrapper, AnOfferWithoutItsRecordIsRefusedWithAnError) {
    engine::LogCapture log;
    AdService::loadRewardAd(nullptr);
    EXPECT_EQ(log.errorCount(), 1);
}

} // namespace
