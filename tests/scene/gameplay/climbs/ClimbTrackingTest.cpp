#include "scene/scenes/playscene/PlayWorld.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/TLayer.h"
#include "gameplay/ClimbTracker.h"
#include "gameplay/PlayerPhysicCheck.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "units/BaseUnit.h"

#include <bit>
#include <string>
#include <vector>

namespace {

using hopspire::Game;

class ClimbTracking : public ::testing::Test {
protected:
    void start(const char* map) {
        hopspire::tower::TowerMap::mapOverride = map;
        scene = w.play([](hopspire::SaveData& save) { save.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        frog = &scene->character()->object();
        tracker = frog->getComponent<hopspire::ClimbTracker>();
        ASSERT_NE(tracker, nullptr);
    }
    hopspire::ClimbRecords& records() { return Game::dataMgr->Climbs(); }
    void teleport(engine::Vec3 p) {
        frog->transform().setPosition(p);
        frog->getComponent<engine::Rigidbody2D>()->setVelocity({0, 0});
    }
    void restart() {
        Game::evnetMgr->sendEvent(hopspire::EEvent::RestartGame);
        w.frames(1);
    }
    bool layerOpen(const std::string& tag) {
        auto* l = Game::uiMgr->getLayer(tag);
        return l && l->object().activeSelf();
    }

    PlayWorld w;
    hopspire::GameScene* scene = nullptr;
    engine::SceneObject* frog = nullptr;
    hopspire::ClimbTracker* tracker = nullptr;
};

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The clock counts its step in a component's physics-step hook, before the world moves: where
// the frog stands then is where the previous frame left it.
TEST_F(ClimbTracking, TheGhostIsAtStepNExactlyWhereTheBestClimbsFrogWasAtStepN) {
    start("levels/demo");
    std::vector<engine::Vec3> where; // by clock step of the first climb
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const engine::Vec3 before = frog->transform().position();
            const auto steps = records().stats.climb.steps;
            w.frames(1);
            if (records().stats.climb.steps > steps) where.push_back(before);
            ASSERT_EQ(records().stats.climb.steps, static_cast<std::int64_t>(where.size()));
        }
    };
    // Onto the first ledge and back down, then straight into the goal.
    w.touch->press({800, 1700});
    run(41);
    w.touch->release();
    run(150);
    w.touch->press({280, 1700});
    run(30);
    w.touch->release();
    run(150);
    ASSERT_GT(where.size(), 250u);
    engine::SceneObject* goal = scene->object().find("tower/map/floor1/goal");
    ASSERT_NE(goal, nullptr);
    teleport(goal->transform().position() + engine::Vec3{0, 1, 0});
    for (int i = 0; i < 30 && !records().stats.climb.finished; ++i) run(1);
    ASSERT_TRUE(records().stats.climb.finished);
    ASSERT_TRUE(layerOpen(hopspire::TLayer::PassLayer));

    const hopspire::GhostTrack& ghost = records().ghost;
    ASSERT_EQ(ghost.steps(), static_cast<std::int64_t>(where.size()));
    for (std::size_t i = 0; i < where.size(); ++i) {
        auto s = ghost.at(static_cast<std::int64_t>(i));
        ASSERT_TRUE(s && sameBits(s->x, where[i].x) && sameBits(s->y, where[i].y)) << "step " << i;
    }

    // The next climb: the ghost stands in for the first one at every step of the clock.
    Game::uiMgr->closeLayer(hopspire::TLayer::PassLayer);
    restart();
    engine::SceneObject* shade = tracker->ghost();
    ASSERT_TRUE(shade && shade->activeSelf());
    auto* sprite = shade->getComponent<engine::SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_LT(sprite->color.a, 1.0f);
    EXPECT_LT(sprite->sortingOrder, 10); // behind the frog's own
    for (int i = 0; i < 400; ++i) {
        w.frames(1);
        const auto n = records().stats.climb.steps;
        ASSERT_GT(n, 0);
        const auto& at = where[static_cast<std::size_t>(std::min<std::int64_t>(n, where.size()) - 1)];
        const engine::Vec3 p = shade->transform().position();
        ASSERT_TRUE(sameBits(p.x, at.x) && sameBits(p.y, at.y)) << "step " << n;
    }
    // Switched off in the settings: gone at once.
    records().stats.ghostOn = false;
    w.frames(1);
    EXPECT_FALSE(shade->activeSelf());
}

// The tower's floors: the first climb's splits have nothing to beat, a slower one is red and
// a faster one green on the HUD, for a few seconds.
TEST_F(ClimbTracking, SplitsPerFloorShowOnTheHudAheadGreenBehindRed) {
    start("levels/tower");
    hopspire::BaseLayer* hud = Game::uiMgr->getLayer(hopspire::TLayer::MainSceneLayer);
    ASSERT_NE(hud, nullptr);
    engine::SceneObject* pill = hud->object().find("splitBanner/pill");
    engine::SceneObject* labelObj = hud->object().find("splitBanner/pill/label");
    ASSERT_TRUE(pill && labelObj);
    auto* label = labelObj->getComponent<engine::ui::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(pill->activeSelf());
    Game::evnetMgr->sendEvent(hopspire::EEvent::FirstJump); // the clock runs

    // Floor 2 reached 1.0 s, 2.0 s and 0.4 s after the restart (a frame's steps and two more).
    struct Climb {
        int wait;
        const char* time;
        const char* shows;
    } climbs[] = {{60, "00:01.0", ""},
                  {120, "00:02.0", "<color=#ff6b5a>+1.0</color>"},
                  {20, "00:00.4", "<color=#7cf06a>-0.7</color>"}};
    for (const auto& c : climbs) {
        SCOPED_TRACE(c.wait);
        restart();
        w.frames(c.wait);
        teleport({0, 170, 0}); // floor 2 starts at 160
        w.frames(2);
        ASSERT_TRUE(pill->activeSelf());
        EXPECT_EQ(label->text.rfind(std::string("第2层  ") + c.time, 0), 0u) << label->text;
        if (*c.shows) EXPECT_NE(label->text.find(c.shows), std::string::npos) << label->text;
        else EXPECT_EQ(label->text.find("<color"), std::string::npos) << label->text;
        EXPECT_EQ(records().stats.climb.floors.size(), 2u);
        w.frames(200); // over three seconds later
        EXPECT_FALSE(pill->activeSelf());
        // Back down, past any save point's offer the fall met.
        teleport({0, 2, 0});
        w.frames(60);
        if (layerOpen(hopspire::TLayer::AdsLayer)) {
            Game::uiMgr->closeLayer(hopspire::TLayer::AdsLayer);
            Game::dataMgr->SaveData().GlobalSetting().isPause = false; // as its close button does
        }
    }
    EXPECT_EQ(records().stats.best.splits.size(), 2u);
}

// A long fall as the height check counts it: from the tower's ledge14, stepped off its left
// end where nothing is below but the floor, some eighty units down. A hop along a ledge and a
// landing on a higher one are no falls.
TEST_F(ClimbTracking, FallsCountTheHeightLostBetweenRestsAndKnowALongOne) {
    start("levels/tower");
    auto* check = frog->getComponent<hopspire::PlayerPhysicCheck>();
    ASSERT_NE(check, nullptr);
    const auto& climb = records().stats.climb;
    w.frames(30);
    const std::int32_t floorHeight = check->height();
    teleport({-7, 79, 0}); // onto ledge14: a landing higher up
    w.frames(60);
    const std::int32_t ledgeHeight = check->height();
    ASSERT_GT(ledgeHeight, floorHeight + 70);
    teleport({-6, 79, 0}); // along the ledge
    w.frames(60);
    EXPECT_EQ(climb.falls, 0);
    teleport({-10.5f, 79, 0}); // off its end, between the ledges below and the wall
    w.frames(240);
    EXPECT_EQ(check->height(), floorHeight);
    EXPECT_EQ(climb.falls, 1);
    EXPECT_EQ(climb.longFalls, 1);
    EXPECT_EQ(climb.biggestFall, ledgeHeight - floorHeight);
    EXPECT_EQ(climb.heightLost, ledgeHeight - floorHeight);
}

} // namespace
