/*
 * Runs the game's real logo and title scenes in a SceneWorld and checks when the logo hands over
 * to the title, what both display and where the login button leads. The logo tests set the
 * preloader's counters by hand and step frames, because the handover needs both the elapsed wait
 * and a finished preload. The counter texts are checked twice: as plain functions of seconds, then
 * through a title built at a known clock time.
 */
#include "SceneWorld.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "resources/ResMgr.h"
#include "scenes/LogoScene.h"
#include "scenes/MainScene.h"

using hopspire::LogoScene;
using hopspire::MainScene;
using hopspire::ResMgr;

namespace {

const std::string Assets = HOPSPIRE_ASSETS_DIR;

// The game's own scene templates with a preloader whose progress the test sets by hand.
struct GameScenes : SceneWorld {
    explicit GameScenes(engine::EngineConfig config = {}) : SceneWorld(Assets, config) {
        // The scenes reach the preloader through this shared pointer, so it has to name this
        // world's res before a scene is requested.
        hopspire::Game::resMgr = &res;
        res.totalCount = 21;
    }
    // Returns the logo once its entrance is over, or null if the switch never settles or another
    // kind of scene came up. Callers must check for null.
    LogoScene* showLogo() {
        scenes.changeScene("LogoScene");
        if (!runUntilIdle()) return nullptr;
        return dynamic_cast<LogoScene*>(scenes.nowScene.get());
    }
    ResMgr res;
};

TEST(Logo, AsksForTheTitleOnceTheFrameAfterItsWaitWhenEverythingIsLoaded) {
    GameScenes w;
    w.res.loadCount = 21;
    w.res.isPreLoadFinish = true;
    engine::LogCapture log;
    LogoScene* logo = w.showLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->isEnterFinish);
    EXPECT_FLOAT_EQ(logo->waitTime, 0.3f);

    int waited = 0;
    // Comparing with exactly 0 relies on the countdown stopping at zero instead of going below it.
    // The limit of 60 frames ends the loop if it never does.
    while (logo->waitTime != 0 && waited < 60) {
        w.frames(1);
        ++waited;
        ASSERT_EQ(w.scenes.toTag, "LogoScene") << "asked before the wait was over";
    }
    // 0.3 s is 18 frames at 60 per second; two frames either way are allowed.
    EXPECT_NEAR(waited / 60.0, 0.3, 2.0 / 60);
    // The countdown ends after the frame's updates; the next update asks.
    w.frames(1);
    EXPECT_EQ(w.scenes.toTag, "MainScene");
    EXPECT_TRUE(w.scenes.isSwitching());
    EXPECT_FALSE(logo->isEnterFinish);

    ASSERT_TRUE(w.runUntilIdle());
    EXPECT_EQ(w.shown(), "MainScene");
    // A second request while the first switch runs would be logged with these words, so a count of
    // zero means the logo asked once.
    EXPECT_EQ(log.count("requested during a switch"), 0) << "the logo asked more than once";
}

TEST(Logo, WaitsForTheLastPreloadAndShowsTheProgress) {
    GameScenes w;
    w.res.loadCount = 20;
    LogoScene* logo = w.showLogo();
    ASSERT_NE(logo, nullptr);
    // Two seconds are far beyond the 0.3 s wait, so only the missing preload can still hold the
    // logo back.
    w.frames(120);
    EXPECT_EQ(w.shown(), "LogoScene");
    EXPECT_FALSE(w.scenes.isSwitching());
    EXPECT_FLOAT_EQ(logo->waitTime, 0);
    ASSERT_NE(logo->progressText.get(), nullptr);
    ASSERT_NE(logo->progressFill.get(), nullptr);
    EXPECT_EQ(logo->progressText->text, "20/21");
    // The bar is filled by moving its right anchor: 20 of 21 puts it at about 0.952 of the
    // parent's width.
    EXPECT_NEAR(logo->progressFill->anchorMax.x, 20.0f / 21, 1e-6);

    w.res.loadCount = 21;
    w.res.isPreLoadFinish = true;
    w.frames(1);
    EXPECT_EQ(w.scenes.toTag, "MainScene");
    EXPECT_EQ(logo->progressText->text, "21/21");
    EXPECT_FLOAT_EQ(logo->progressFill->anchorMax.x, 1);
}

// The expected counts fit 612 + n / 3 + n % 3 for n whole seconds: 100 gives 612 + 33 + 1 = 646,
// and -100 gives 612 - 33 - 1 = 578. The rates fit 4 + sin(seconds) with the fraction kept:
// sin(2.75) is about 0.38, hence 4.38%.
TEST(Title, CounterTexts) {
    struct Case {
        double seconds;
        const char* frogs;
        const char* rate;
    };
    for (const Case& c : {Case{0, "已有612只蛙通过挑战", "当前通过率4.00%"},
                          Case{100, "已有646只蛙通过挑战", "当前通过率3.49%"},
                          Case{2.75, "已有614只蛙通过挑战", "当前通过率4.38%"},
                          // Before the reference moment: truncation toward zero, signed remainder.
                          Case{-100, "已有578只蛙通过挑战", "当前通过率4.51%"},
                          Case{-2.5, "已有610只蛙通过挑战", "当前通过率3.40%"},
                          // About three years on: the count keeps growing by one every three seconds.
                          Case{94608000, "已有31536612只蛙通过挑战", nullptr}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MainScene::frogCountText(c.seconds), c.frogs);
        // The far-future case carries no expected rate and checks the count alone.
        if (c.rate) {
            EXPECT_EQ(MainScene::passRateText(c.seconds), c.rate);
        }
    }
}

TEST(Title, FillsTheCountersFromTheLocalClockWhenItIsBuilt) {
    engine::EngineConfig config;
    // 98 s after 12 June 2023 00:00:00; the title is built two whole seconds later.
    config.localStart = {2023, 6, 12, 0, 1, 38};
    GameScenes w(config);
    w.scenes.changeScene("MainScene");
    // A fixed number of one-second frames pins the clock at 98 + 2 = 100, the same input as the
    // second case above. The reveal may still be running, so only the scene's texts are read.
    w.frames(2, 1.0f);
    auto* title = dynamic_cast<MainScene*>(w.scenes.nowScene.get());
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->incrementalFrog.get(), nullptr);
    ASSERT_NE(title->incrementalRate.get(), nullptr);
    EXPECT_EQ(title->incrementalFrog->text, "已有646只蛙通过挑战");
    EXPECT_EQ(title->incrementalRate->text, "当前通过率3.49%");
}

TEST(Title, LoginWithoutTheAccountServiceOpensThePlayScene) {
    GameScenes w;
    w.scenes.changeScene("MainScene");
    ASSERT_TRUE(w.runUntilIdle());
    engine::SceneObject* button = w.scenes.nowScene->object().find("loginBtn");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getComponent<engine::ui::Button>(), nullptr);
    engine::LogCapture log;
    // The click handler is called directly, so neither the button's position nor the curtain plays
    // a part. The new target must be set before this call returns.
    button->getComponent<engine::ui::Button>()->onPointerClick();
    EXPECT_EQ(w.scenes.toTag, "GameScene");
    ASSERT_TRUE(w.runUntilIdle());
    EXPECT_EQ(w.shown(), "GameScene");
}

} // namespace
