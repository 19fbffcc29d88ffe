/*
 * Plays the whole game twice without a person and checks that both runs agree. A route is planned
 * from the assets, then each climb builds a fresh world from the root template, steps it at a
 * fixed 1/60 s and lets the autoplay act before every frame. What the climb left behind is copied
 * into a plain struct, because the world is gone when the function returns.
 */
#include "app/Autoplay.h"
#include "gameplay/level/ClimbRoute.h"
#include "scene/playscene/PlayWorld.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"

#include <gtest/gtest.h>

namespace {

using hopspire::app::Autoplay;

struct Climb {
    Autoplay::Summary summary;
    bool passOpen = false;
    // Both flags start at the value the test rejects, so a climb that returns early cannot pass.
    bool guideOpen = true;
    float frogY = 0;
};

// A whole climb from a fresh data folder: the title's login, the guide, the offers, the tower.
Climb climb(const hopspire::level::ClimbRoute& route, int maxFrames) {
    Climb out;
    PlayWorld w;
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(w.loader->loadNow("Root"));
    if (!asset || !(w.rootObj = engine::instantiate(*w.eng, *asset))) {
        ADD_FAILURE() << "the root does not build";
        return out;
    }
    Autoplay autoplay(*w.eng, *w.touch, route, true);
    // The cap of 12000 frames is 200 s of game time at 1/60 s each.
    for (int i = 0; i < maxFrames && !w.eng->quitRequested(); ++i) {
        autoplay.beforeFrame(w.eng->frameCount());
        w.eng->runFrame(1.0f / 60);
    }
    out.summary = autoplay.summary();
    using hopspire::Game;
    // A missing manager, a missing layer or an inactive parent all count as closed.
    auto open = [](const std::string& tag) {
        auto* l = Game::uiMgr ? Game::uiMgr->getLayer(tag) : nullptr;
        return l && l->object().activeInHierarchy();
    };
    out.passOpen = open("PassLayer");
    out.guideOpen = open("GuideLayer");
    if (auto* frog = hopspire::DynamicGameData::frog.get()) out.frogY = frog->transform().position().y;
    return out;
}

TEST(Autoplay, ClimbsFromTheTitleToTheResultLayerTheSameWayTwice) {
    std::string error;
    engine::Log::setConsole(false);
    auto route = hopspire::level::planClimb(HOPSPIRE_ASSETS_DIR, "GameScene", error);
    engine::Log::setConsole(true);
    ASSERT_TRUE(route) << error;

    const Climb a = climb(*route, 12000);
    std::cout << "frames " << a.summary.frames << ", game time " << a.summary.gameTime << " s, jumps "
              << a.summary.jumps << "\n";
    EXPECT_TRUE(a.summary.reachedGoal);
    EXPECT_TRUE(a.passOpen);
    EXPECT_FALSE(a.guideOpen);
    EXPECT_GT(a.frogY, 40);
    // Extra jumps are allowed, but fewer than planned are not.
    EXPECT_GE(a.summary.jumps, static_cast<int>(route->fromStart.size()));

    if (!a.summary.reachedGoal) return;
    const Climb b = climb(*route, 12000);
    EXPECT_EQ(a.summary.frames, b.summary.frames);
    EXPECT_EQ(a.summary.jumps, b.summary.jumps);
    EXPECT_EQ(a.summary.gameTime, b.summary.gameTime);
}

} // namespace
