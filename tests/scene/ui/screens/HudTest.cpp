/*
 * Exercises the in-game HUD through its screen world: events go out on the bus or buttons are
 * clicked, then the shown texts, the stored record and the open layers are read back. The clock
 * and the height figure both mirror values in the record, so tests set the record first and then
 * open the HUD or send the event that redraws it. Clock checks depend on physics steps, so they
 * need enough frames to contain at least one. The token button is followed from hidden, through an
 * ad offer, to the return layer.
 */
#include "ScreensWorld.h"

#include "core/AdsData.h"
#include "core/ScoreData.h"
#include "core/TConstant.h"
#include "ui/MainSceneLayer.h"

namespace screenstest {

using hopspire::EEvent;
using hopspire::TLayer;

TEST_F(ScreensTest, HudClockWaitsForTheFirstJumpThenCountsPhysicsSteps) {
    w().record().UpdateTime(100);
    w().openHud();
    w().frames(30);
    EXPECT_EQ(w().textOf("MainSceneLayer/timeTxt"), "00:00") << "no counting before the first jump";
    EXPECT_FLOAT_EQ(w().record().UsedTime(), 100);

    w().bus.sendEvent(EEvent::FirstJump);
    w().frames(3); // 3 frames of 1/60 s hold 2 or 3 steps of 0.02 s
    const float t = w().record().UsedTime();
    // Two steps give 100.04 and three give 100.06, so the bounds accept either count and leave
    // room for float error.
    EXPECT_GT(t, 100.03f);
    EXPECT_LT(t, 100.07f);
    EXPECT_EQ(w().textOf("MainSceneLayer/timeTxt"), "01:40") << "continues from the stored time";

    struct Case {
        float before;
        const char* shown;
    };
    // Each direct call adds one 0.02 s step: 59.48 becomes about 59.50 and still shows 00:59,
    // 59.985 passes 60 and shows 01:00, and 5999.99 passes 6000 and shows 100:00, because minutes
    // do not roll over into hours.
    for (const Case& c : {Case{59.48f, "00:59"}, Case{59.985f, "01:00"}, Case{5999.99f, "100:00"}}) {
        SCOPED_TRACE(c.shown);
        w().record().UpdateTime(c.before);
        w().layer<hopspire::MainSceneLayer>(TLayer::MainSceneLayer)->UsedTimeCounter();
        EXPECT_EQ(w().textOf("MainSceneLayer/timeTxt"), c.shown);
    }
}

TEST_F(ScreensTest, HudClockStandsStillWhileSettingsOrOfferAreOpenButNotBehindTheResult) {
    w().openHud();
    w().bus.sendEvent(EEvent::FirstJump);
    // Reports whether the stored time grew. The shortest span used, 6 frames or 0.1 s, holds about
    // five physics steps, so a running clock cannot be missed.
    auto advancesOver = [&](int frames) {
        const float before = w().record().UsedTime();
        w().frames(frames);
        return w().record().UsedTime() > before;
    };
    // Shows that the clock runs at all; without this the "stands still" checks below would prove
    // nothing.
    ASSERT_TRUE(advancesOver(6));

    w().click("MainSceneLayer/setBtn");
    ASSERT_TRUE(w().isOpen(TLayer::SetLayer));
    EXPECT_FALSE(w().setting().isPause) << "the opening clip has not ended yet";
    w().frames(20);
    EXPECT_TRUE(w().setting().isPause);
    EXPECT_FALSE(advancesOver(30));
    w().click("SetLayer/closeBtn");
    EXPECT_FALSE(w().isOpen(TLayer::SetLayer));
    EXPECT_TRUE(advancesOver(6));

    hopspire::AdsData offer;
    offer.noticeTxt = hopspire::TConstant::AdsNotice::launchLift;
    w().ui.openLayer(TLayer::AdsLayer, 4, &offer);
    EXPECT_FALSE(advancesOver(30)) << "the offer layer pauses as soon as it opens";
    w().click("AdsLayer/closeBtn");
    EXPECT_TRUE(advancesOver(6));

    w().ui.openLayer(TLayer::PassLayer, 3);
    // Settings pause only once their opening has ended, so the result layer gets the same 20
    // frames before the clock is measured.
    w().frames(20);
    EXPECT_TRUE(advancesOver(30)) << "the result does not pause";
}

TEST_F(ScreensTest, HudHeightTextCountsDownFromTheTopAndNeverGoesNegative) {
    // Opening shows the figure the height events would show for the stored height.
    for (float stored : {350.0f, 950.0f}) {
        SCOPED_TRACE(stored);
        w().record().UpdateHeight(stored);
        // There may be no HUD on the first pass. On the second, its closing hook is run by hand so
        // that openHud starts it again with the new stored height.
        auto* hud = w().layer<hopspire::MainSceneLayer>(TLayer::MainSceneLayer);
        if (hud) hud->onCloseStart();
        w().openHud();
        EXPECT_EQ(w().textOf("MainSceneLayer/heightTxt"), stored == 350 ? "450" : "0");
    }
    struct Case {
        int height;
        const char* shown;
    };
    // The text is 800 minus the height with a floor of 0: 350 gives 450, and 950 would give -150
    // but shows 0. There is no upper limit, so -3 gives 803.
    for (const Case& c : {Case{0, "800"}, Case{350, "450"}, Case{800, "0"}, Case{950, "0"}, Case{-3, "803"}}) {
        SCOPED_TRACE(c.height);
        hopspire::ScoreData score;
        score.height = c.height;
        w().bus.sendEvent(EEvent::ScoreChange, &score);
        EXPECT_EQ(w().textOf("MainSceneLayer/heightTxt"), c.shown);
        // Only the text is limited; the record keeps the height as sent, 950 and -3 included.
        EXPECT_EQ(w().record().Height(), static_cast<float>(c.height));
    }
}

TEST_F(ScreensTest, TokenButtonOffersTheAdWithoutTokensAndTheReturnLayerWithThem) {
    w().openHud();
    // A hidden widget is not found, so find() serves as the visibility check throughout this test.
    EXPECT_FALSE(w().find("MainSceneLayer/chessBtn")) << "no tokens and not asked to show";
    EXPECT_FALSE(w().find("MainSceneLayer/chessArrow")) << "the arrow starts hidden";

    w().record().showChessBtn = true;
    w().bus.sendEvent(EEvent::ChessChange);
    ASSERT_TRUE(w().find("MainSceneLayer/chessBtn"));
    EXPECT_EQ(w().textOf("MainSceneLayer/chessBtn"), "x0");

    std::shared_ptr<hopspire::AdsData> offered;
    // The listener keeps a copy, so the offer can be examined and its callback run after the click
    // is over. A payload of another type leaves offered null and fails the assertion below.
    w().bus.addListener(EEvent::PopAds, &offered, [&](hopspire::BaseData* d) {
        auto* ads = dynamic_cast<hopspire::AdsData*>(d);
        offered = ads ? std::make_shared<hopspire::AdsData>(*ads) : nullptr;
    });
    w().bus.sendEvent(EEvent::PopChessTip);
    EXPECT_TRUE(w().find("MainSceneLayer/chessArrow"));
    w().click("MainSceneLayer/chessBtn");
    EXPECT_FALSE(w().find("MainSceneLayer/chessArrow")) << "a click takes the tip down";
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->noticeTxt, "观看广告休息一下，并获得：");
    EXPECT_TRUE(offered->openImgArea);
    EXPECT_FALSE(offered->ignoreAds);
    EXPECT_EQ(offered->csj.androidSlotID, hopspire::TConstant::CSJSlotID::Android::QuickBackID());
    EXPECT_TRUE(offered->csj.iosSlotID.empty());
    EXPECT_FALSE(w().record().hideChessTip);
    ASSERT_TRUE(offered->endCallback);
    // Stands for the end of the ad: the count goes from 0 to 3, and the button text follows
    // without the test sending another event.
    offered->endCallback();
    EXPECT_EQ(w().record().ChessNum(), 3);
    EXPECT_EQ(w().textOf("MainSceneLayer/chessBtn"), "x3");

    // Cleared so that the first offer cannot be mistaken for a new one after the second click.
    offered = nullptr;
    w().click("MainSceneLayer/chessBtn");
    EXPECT_FALSE(offered) << "with tokens there is no offer";
    EXPECT_TRUE(w().isOpen(TLayer::UseChessLayer));
    EXPECT_TRUE(w().record().hideChessTip);
}

// The restart clears the token count and the flag that shows the button, but the height text stays
// at 800 - 120 = 680 because no new height has been sent.
TEST_F(ScreensTest, RestartHidesTheTokenButtonAndKeepsTheHeightText) {
    w().openHud();
    w().record().showChessBtn = true;
    w().record().UpdateChessNum(2);
    hopspire::ScoreData score;
    score.height = 120;
    w().bus.sendEvent(EEvent::ScoreChange, &score);
    ASSERT_TRUE(w().find("MainSceneLayer/chessBtn"));

    w().bus.sendEvent(EEvent::RestartGame);
    EXPECT_FALSE(w().find("MainSceneLayer/chessBtn"));
    EXPECT_FALSE(w().record().showChessBtn);
    EXPECT_EQ(w().record().ChessNum(), 0);
    EXPECT_EQ(w().textOf("MainSceneLayer/heightTxt"), "680");
}

TEST_F(ScreensTest, HudButtonsAreTheOnlyTouchTargetsOfTheHud) {
    w().openHud();
    w().record().showChessBtn = true;
    w().bus.sendEvent(EEvent::ChessChange);
    // Performs a whole tap and reads the hit while the finger is still down. The release can click
    // whatever was hit, so the order of the calls below matters.
    auto over = [&](engine::Vec2 at) {
        w().touch->press(at);
        w().frame();
        const bool hit = w().ui.IsMouseOverUI();
        w().touch->release();
        w().frame();
        return hit;
    };
    EXPECT_FALSE(over({300, 1600})) << "the playfield stays free for jumps";
    EXPECT_FALSE(over(*engine::ui::screenCenterOf(*w().find("MainSceneLayer/timeTxt"))));
    EXPECT_TRUE(over(*engine::ui::screenCenterOf(*w().find("MainSceneLayer/chessBtn"))));
    // Last: its click opens the settings, which then cover the screen.
    EXPECT_TRUE(over(*engine::ui::screenCenterOf(*w().find("MainSceneLayer/setBtn"))));
}

} // namespace screenstest
