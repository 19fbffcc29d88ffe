/*
 * Plays reward and full-screen videos on the local ad network and checks when the reward is
 * granted, when player input is frozen and when the video is let go. A test loads an offer through
 * CSJHelper, runs frames until the network shows the video, and then lets it end or presses skip.
 * Ending and closing are separate steps: the end decides the reward and thaws the input, and the
 * close disposes the video. The freeze is the global flag DynamicGameData::StopPlayerInput, which
 * the wrapper shares with other game code.
 */
#include "WrapperWorld.h"

#include "core/AdsData.h"
#include "core/TConstant.h"
#include "gameplay/SavePoint.h"
#include "platform/services/FullScreenVideoAd.h"
#include "platform/services/RewardVideoAd.h"
#include "services/CSJHelper.h"

using hopspire::AdsData;
using hopspire::CSJHelper;
using hopspire::DynamicGameData;
using namespace wrappers_test;

namespace {

// The offer a save point makes: the quick-return slot, a reward picture, its own waiver.
AdsData savePointOffer(int& grants, bool waived = false) {
    AdsData offer;
    offer.noticeTxt = hopspire::TConstant::AdsNotice::backPos;
    offer.openImgArea = true;
    offer.ignoreAds = waived;
    offer.csj.androidSlotID = hopspire::TConstant::CSJSlotID::Android::QuickBackID();
    // The counter is captured by reference, so the caller's variable must live as long as the
    // callback can still run.
    offer.endCallback = [&grants] { ++grants; };
    return offer;
}

// A started world with shortcuts to the ad wrapper and the local network. The wrapper belongs to
// the SDK manager, so csj must not be used once that manager is deleted.
struct AdWorld : WrapperWorld {
    AdWorld() {
        startSdk();
        csj = hopspire::Game::sdkMgr->CsjHelper;
        ads = services.ads;
    }
    bool playing() const { return ads->playerState().open; }
    // Waits for the open player and the freeze together, because the player's state comes from the
    // network and the flag from the game's side.
    bool untilShown() {
        return runUntil([this] { return playing() && DynamicGameData::StopPlayerInput; });
    }
    CSJHelper* csj = nullptr;
    engine::LocalAdNetwork* ads = nullptr;
};

// Complete and Error come about by running frames alone, while Skip needs a button press.
enum class Ending { Complete, Skip, Error };

// Input is frozen from the moment the video is shown until it ends one way or another; the
// reward comes with a completed or skipped video only, exactly once; closing disposes it.
TEST(RewardedAd, EndingsGrantAndThawAsTheyShould) {
    struct Case {
        Ending ending;
        int grants;
        const char* line; // logged when the ending arrives
    } cases[] = {
        {Ending::Complete, 1, "rewardVideoAd complete  on main thread:"},
        {Ending::Skip, 1, nullptr},
        {Ending::Error, 0, "rewardVideoAd error  on main thread:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        AdWorld w;
        engine::LogCapture log;
        int grants = 0;
        // The error is set before the load, so this case's video already plays under it.
        if (c.ending == Ending::Error) w.ads->setPlaybackError(true);
        w.csj->LoadRewardAd(savePointOffer(grants));
        EXPECT_EQ(w.csj->AndroidSlotID, hopspire::TConstant::CSJSlotID::Android::QuickBackID());
        EXPECT_FALSE(DynamicGameData::StopPlayerInput) << "nothing is frozen before the video is on screen";

        ASSERT_TRUE(w.untilShown());
        EXPECT_TRUE(log.contains("OnRewardVideoAdLoad info:  expireTimestamp="));
        EXPECT_TRUE(log.contains("rewardVideoAd show  on main thread:"));
        ASSERT_NE(w.csj->rewardAd, nullptr);

        if (c.ending == Ending::Skip) {
            // The skip button is not there from the start, so frames run until it can be pressed.
            ASSERT_TRUE(w.runUntil([&] { return w.ads->playerState().skipVisible; }));
            EXPECT_TRUE(DynamicGameData::StopPlayerInput) << "still frozen while the video plays";
            ASSERT_TRUE(w.ads->pressSkip());
        }
        // The thaw marks the end of the video in all three cases, including the error that grants
        // nothing.
        ASSERT_TRUE(w.runUntil([] { return !DynamicGameData::StopPlayerInput; }));
        // A few more frames would reveal a reward that is granted twice.
        w.frames(3);
        EXPECT_EQ(grants, c.grants);
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1);
        }
        // For Error the right side is false and the check passes whatever was logged. For the
        // other two endings it fails if the error line appears.
        EXPECT_FALSE(log.contains("rewardVideoAd error  on main thread:") && c.ending != Ending::Error);

        ASSERT_TRUE(w.ads->pressClose());
        // The finished video stays held until the close has been handled, and only then does the
        // wrapper's pointer become null.
        ASSERT_TRUE(w.runUntil([&] { return w.csj->rewardAd == nullptr; }));
        w.frames(5);
        EXPECT_EQ(grants, c.grants) << "closing grants nothing more";
        EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    }
}

TEST(RewardedAd, AWaivedOfferIsGrantedInsideTheCallWithNoAdRequested) {
    AdWorld w;
    int grants = 0;
    // A completion planted as a trap: running it fails the test, and replacing or clearing it is
    // caught by the check after the call.
    w.csj->adCompleteCB = [] { FAIL() << "the earlier completion must stay as it was, unrun"; };
    w.csj->LoadRewardAd(savePointOffer(grants, true));
    // No frame has run yet, so the grant must have happened inside LoadRewardAd.
    EXPECT_EQ(grants, 1);
    ASSERT_NE(w.csj->CurAdsData(), nullptr);
    EXPECT_TRUE(w.csj->CurAdsData()->ignoreAds);
    EXPECT_TRUE(w.csj->adCompleteCB) << "a waived offer leaves the stored completion alone";
    // The trap is taken out before frames run, so that nothing later in the test can set it off.
    w.csj->adCompleteCB = nullptr;
    int permissions = w.ads->permissionRequests();
    w.frames(120);
    EXPECT_EQ(w.ads->permissionRequests(), permissions) << "no loader was used";
    EXPECT_FALSE(w.playing());
    EXPECT_EQ(w.csj->rewardAd, nullptr);
    EXPECT_EQ(grants, 1);
}

TEST(RewardedAd, ALoadErrorIsLoggedAndGrantsNothing) {
    AdWorld w;
    engine::LogCapture log;
    // The load itself fails here, before there is a video, unlike the playback error above. The
    // input is therefore never frozen and no thaw is needed.
    w.ads->setLoadError(true);
    int grants = 0;
    w.csj->LoadRewardAd(savePointOffer(grants));
    ASSERT_TRUE(w.runUntil([&] { return log.contains("OnRewardError: "); }));
    EXPECT_TRUE(log.contains("  on main thread"));
    w.frames(60);
    EXPECT_EQ(grants, 0);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_FALSE(w.playing());
}

// The start-up preload fetches a video of the quick-return slot but never shows it.
TEST(RewardedAd, ThePreloadRequestsPermissionsAndNeverShows) {
    AdWorld w;
    engine::LogCapture log;
    w.csj->PreloadSetAuth();
    // Counted before any frame, so the request must be made during the call.
    EXPECT_EQ(w.ads->permissionRequests(), 1);
    w.frames(120);
    EXPECT_FALSE(w.playing());
    EXPECT_EQ(w.csj->rewardAd, nullptr);
    // The preload is reported as cached, but the line for a loaded reward video must stay absent.
    EXPECT_FALSE(log.contains("OnRewardVideoAdLoad on main thread:"));
    EXPECT_TRUE(log.contains("OnRewardVideoCached RewardVideoAd ad on main thread"));
}

// A second offer while a video is held drops that video (and its freeze) and only the new
// offer's completion runs.
TEST(RewardedAd, ASecondOfferReplacesTheHeldVideoAndItsCompletion) {
    AdWorld w;
    int first = 0, second = 0;
    w.csj->LoadRewardAd(savePointOffer(first));
    ASSERT_TRUE(w.untilShown());
    // Kept aside because the second load clears the wrapper's field, and the old video is still
    // needed for the checks below.
    auto held = w.csj->rewardAd;

    w.csj->LoadRewardAd(savePointOffer(second));
    // This and the next two checks run before any frame, so the old video must be dropped inside
    // the second call and not when the new one arrives.
    EXPECT_TRUE(held->isDisposed());
    EXPECT_EQ(w.csj->rewardAd, nullptr);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput) << "the dropped video reports nothing more, so it must not keep "
                                                      "the frog frozen";
    ASSERT_TRUE(w.untilShown());
    EXPECT_NE(w.csj->rewardAd, held);
    // The thaw now comes from the second video's end. With both counters at 0 before, the result
    // must be first 0 and second 1.
    ASSERT_TRUE(w.runUntil([] { return !DynamicGameData::StopPlayerInput; }));
    w.frames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The reward may freeze the frog for its own reasons (the lift ride); closing the finished
// video afterwards must not lift that.
TEST(RewardedAd, ClosingAfterTheRewardLeavesALaterFreezeAlone) {
    AdWorld w;
    int grants = 0;
    AdsData offer = savePointOffer(grants);
    offer.endCallback = [&grants] { ++grants; };
    w.csj->LoadRewardAd(offer);
    ASSERT_TRUE(w.untilShown());
    ASSERT_TRUE(w.runUntil([] { return !DynamicGameData::StopPlayerInput; }));
    // Set only after the reward has thawed the input, so the flag now belongs to someone else. A
    // close that cleared it blindly would let the frog move during the ride.
    DynamicGameData::StopPlayerInput = true; // the ride has begun
    ASSERT_TRUE(w.ads->pressClose());
    ASSERT_TRUE(w.runUntil([&] { return w.csj->rewardAd == nullptr; }));
    EXPECT_TRUE(DynamicGameData::StopPlayerInput);
    EXPECT_EQ(grants, 1);
}

TEST(RewardedAd, ShowingWithNothingHeldSaysSo) {
    AdWorld w;
    engine::LogCapture log;
    w.csj->ShowRewardAd();
    w.csj->ShowFullScreenVideoAd();
    // One line for each kind of video, and both are logged as errors.
    EXPECT_EQ(log.count("请先加载广告"), 2);
    EXPECT_EQ(log.errorCount(), 2);
}

TEST(RewardedAd, StartUpResultIsLoggedWithItsFlag) {
    // The capture must exist before the world, whose constructor already starts the SDK and with
    // it the ad network.
    engine::LogCapture log;
    AdWorld w;
    w.frames(2);
    EXPECT_TRUE(log.contains("`````````````````初始化``````True-----local ad network ready"));
    // Called directly to get the failure line, since the local network has just reported success.
    w.csj->callbackmethod(false, "no network");
    EXPECT_TRUE(log.contains("`````````````````初始化``````False-----no network"));
}

// The network holds our listeners; events that arrive after the wrapper is gone are dropped.
TEST(RewardedAd, EventsAfterTheWrapperIsGoneAreDropped) {
    AdWorld w;
    int grants = 0;
    w.csj->LoadRewardAd(savePointOffer(grants));
    // Three frames let the request get under way, but no end of a video is waited for.
    w.frames(3);
    delete hopspire::Game::sdkMgr;
    // The world's destructor deletes this pointer again, so it must be null to avoid a double
    // delete.
    hopspire::Game::sdkMgr = nullptr;
    w.frames(120);
    EXPECT_EQ(grants, 0);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
}

// The offer of a real save point: its video activates it; a broken video does not; a
// waived one is activated before the call returns.
TEST(RewardedAd, ASavePointIsActivatedThroughItsOffer) {
    struct Case {
        const char* name;
        bool waived;
        bool playbackError;
        bool active;
    } cases[] = {{"watched", false, false, true}, {"broken video", false, true, false}, {"waived", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdWorld w;
        auto& point = w.eng->createObject("SavePoint").addComponent<hopspire::SavePoint>();
        point.ignoreAd = c.waived;
        w.ads->setPlaybackError(c.playbackError);
        w.csj->LoadRewardAd(point.makeOffer());
        // Before any frame only the waived point may be active, as the other two still depend on
        // their video.
        EXPECT_EQ(point.isActive, c.waived);
        // 20 * 60 frames at 1/60 s are 20 seconds of engine time, in which the video loads and
        // either ends or breaks.
        w.frames(20 * 60);
        EXPECT_EQ(point.isActive, c.active);
        EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    }
}

// Unlike a reward video, a full-screen one leaves the input free while it is on screen.
TEST(FullScreenAd, CompletionGrantsWithoutFreezingAndCloseDisposes) {
    AdWorld w;
    engine::LogCapture log;
    int grants = 0;
    AdsData offer = savePointOffer(grants);
    w.csj->LoadFullScreenVideoAd(offer);
    ASSERT_TRUE(w.runUntil([&] { return w.playing(); }));
    EXPECT_TRUE(log.contains("OnFullScreenSuccess: "));
    ASSERT_TRUE(w.runUntil([&] { return log.contains("fullScreenVideoAd show  on main thread"); }));
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    ASSERT_TRUE(w.runUntil([&] { return grants == 1; }));
    EXPECT_TRUE(log.contains("fullScreenVideoAd complete  on main thread"));
    ASSERT_TRUE(w.ads->pressClose());
    ASSERT_TRUE(w.runUntil([&] { return w.csj->fullScreenVideoAd == nullptr; }));
    EXPECT_TRUE(log.contains("fullScreenVideoAd close  on main thread"));
    EXPECT_EQ(grants, 1);
}

// The opposite of the reward video, where a skip still grants. Both kinds take the same offer
// record, so the difference lies in how the ending is handled.
TEST(FullScreenAd, ASkippedVideoGrantsNothing) {
    AdWorld w;
    int grants = 0;
    w.csj->LoadFullScreenVideoAd(savePointOffer(grants));
    ASSERT_TRUE(w.runUntil([&] { return w.ads->playerState().skipVisible; }));
    ASSERT_TRUE(w.ads->pressSkip());
    w.frames(30);
    EXPECT_EQ(grants, 0);
}

} // namespace
