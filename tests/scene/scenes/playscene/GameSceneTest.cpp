#include "PlayWorld.h"

#include "core/AdsData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/TLayer.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ShuPianUnit.h"
#include "gameplay/ZoneCameras.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/VirtualCamera.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Text.h"
#include "ui/AdsLayer.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "data/DataMgr.h"
#include "units/BaseUnit.h"

#include <cmath>

namespace {

using hopspire::Game;

bool layerOpen(const std::string& tag) {
    hopspire::BaseLayer* layer = Game::uiMgr->getLayer(tag);
    return layer && layer->object().activeInHierarchy();
}

bool camOn(const engine::Ref<engine::VirtualCamera>& cam) { return cam && cam->object().activeSelf(); }

TEST(GameScene, FreshRecordStartsAtTheBottomWithHudGuideCamerasAndCompanion) {
    PlayWorld w;
    hopspire::GameScene* scene = w.play();
    ASSERT_NE(scene, nullptr);
    hopspire::BaseUnit* frog = scene->character();
    ASSERT_NE(frog, nullptr);
    EXPECT_EQ(hopspire::DynamicGameData::frog.get(), &frog->object());
    // Placed at the start, then settled on the start floor.
    const engine::Vec3 p = frog->transform().position();
    EXPECT_NEAR(p.x, -5, 0.05f);
    EXPECT_NEAR(p.y, 0, 0.1f);

    hopspire::RootRefs& root = *Game::root;
    EXPECT_EQ(root.virtualCam->follow.get(), &frog->object());
    EXPECT_EQ(root.virtualCam->lookAt.get(), &frog->object());
    EXPECT_EQ(root.nearCam->follow.get(), &frog->object());

    EXPECT_TRUE(layerOpen(hopspire::TLayer::MainSceneLayer));
    EXPECT_TRUE(layerOpen(hopspire::TLayer::GuideLayer));
    // The guide sits above the HUD.
    EXPECT_GT(Game::uiMgr->getLayer(hopspire::TLayer::GuideLayer)->transform().siblingIndex(),
              Game::uiMgr->getLayer(hopspire::TLayer::MainSceneLayer)->transform().siblingIndex());

    hopspire::ShuPianUnit* companion = scene->shuPian();
    ASSERT_NE(companion, nullptr);
    EXPECT_TRUE(companion->object().activeSelf());
    // It patrols from (10, -2.5) at its own speed; a few frames after the reveal it is close by.
    EXPECT_NEAR(companion->transform().position().y, -2.5f, 0.01f);
    EXPECT_NEAR(companion->transform().position().x, 10, 1.5f);
}

// The frog goes on from where it last came to rest, with or without a save point reached (a
// climb below the first one was lost on every relaunch while its time and jumps went on); a
// record that holds no resting place starts at the bottom. The guide shows only until it has
// been finished once.
TEST(GameScene, PlacementAndGuideFollowTheSaveRecord) {
    struct Case {
        const char* name;
        engine::Vec2 lastSave;
        engine::Vec3 rest;
        bool guideEnd;
        engine::Vec3 expectFrog;
        bool expectGuide;
    };
    const Case cases[] = {
        {"fresh", {0, 0}, {0, 0, 0}, false, {-5, 0, 0}, true},
        {"climbed below the first save point", {0, 0}, {2.2f, 15.01f, 0}, true, {2.2f, 15.01f, 0}, false},
        {"save point reached", {2, 16}, {2.2f, 15.01f, 0}, true, {2.2f, 15.01f, 0}, false},
        // Only the exact origin counts as "no resting place".
        {"resting near the origin", {0, 0}, {0.001f, 0.015f, 0}, true, {0.001f, 0.015f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld w;
        hopspire::GameScene* scene = w.play([&](hopspire::SaveData& save) {
            save.UpdatelastSavePosition(c.lastSave);
            save.frogPos = save.restPos = c.rest;
            save.GlobalSetting().isGuideEnd = c.guideEnd;
        });
        ASSERT_NE(scene, nullptr);
        // Read before physics has had many steps to move it.
        const engine::Vec3 p = scene->character()->transform().position();
        EXPECT_NEAR(p.x, c.expectFrog.x, 0.05f);
        EXPECT_NEAR(p.y, c.expectFrog.y, 0.15f);
        EXPECT_EQ(layerOpen(hopspire::TLayer::GuideLayer), c.expectGuide);
        EXPECT_TRUE(layerOpen(hopspire::TLayer::MainSceneLayer));
    }
}

// A moving ledge starts its path again at every launch: a frog put back where the ledge had
// carried it by the quit stood on nothing and fell. It goes back to the last place it rested
// on something still, while the record still follows it on the ledge.
TEST(GameScene, ComingBackAfterRestingOnAMovingLedgeStandsOnTheLastStillOne) {
    std::string record;
    engine::Vec3 still;
    {
        PlayWorld w;
        hopspire::GameScene* scene =
            w.play([](hopspire::SaveData& save) { save.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        engine::SceneObject& frog = scene->character()->object();
        auto* rb = frog.getComponent<engine::Rigidbody2D>();
        auto settleOn = [&](const char* ledge) {
            engine::SceneObject* o = scene->object().find(std::string("tower/map/floor1/") + ledge);
            EXPECT_NE(o, nullptr) << ledge;
            if (!o) return;
            const engine::Bounds2D b = o->getComponent<engine::BoxCollider2D>()->bounds();
            frog.transform().setParent(nullptr, true);
            // Dropped on to it, as from a jump: a frog held still in the air would read as
            // resting there for a step.
            frog.transform().setPosition({(b.min.x + b.max.x) / 2, b.max.y + 0.7f, 0});
            rb->setVelocity({0, -2});
            w.frames(60);
        };
        settleOn("p3");
        const hopspire::SaveData& save = Game::dataMgr->SaveData();
        still = frog.transform().position();
        EXPECT_EQ(save.restPos, save.frogPos);
        EXPECT_NEAR(save.restPos.y, still.y, 0.01f);

        settleOn("p4");
        engine::SceneObject* mover = scene->object().find("tower/map/floor1/p4");
        ASSERT_EQ(frog.transform().parent(), &mover->transform()) << "the moving ledge does not carry the frog";
        // Where the ledge starts, worked out from its leg: the next launch puts it there.
        auto* mp = mover->getComponent<hopspire::MovablePlatform>();
        const float start = mp->direction().x > 0 ? mp->targetPos().x - mp->moveMaxField : mp->targetPos().x;
        // Away from its start by more than its half width and the frog's.
        for (int i = 0; i < 400 && std::fabs(mover->transform().position().x - start) < 3.2f; ++i) w.frames(1);
        ASSERT_GE(std::fabs(mover->transform().position().x - start), 3.2f);
        w.frames(1);
        ASSERT_FALSE(frog.getComponent<hopspire::PlayerController>()->isJumping());
        const engine::Vec3 carried = frog.transform().position();
        EXPECT_NEAR(save.frogPos.x, carried.x, 0.05f) << "the record no longer follows the frog";
        EXPECT_GT(save.frogPos.y, still.y + 3);
        EXPECT_NEAR(save.restPos.x, still.x, 0.01f) << "the moving ledge was taken for a resting place";
        EXPECT_NEAR(save.restPos.y, still.y, 0.01f);
        record = save.toJsonText();
    }
    PlayWorld w;
    ASSERT_TRUE(engine::SaveStore::open(w.dataDir)->save(hopspire::DataMgr::kSaveKey, record));
    hopspire::GameScene* scene = w.play();
    ASSERT_NE(scene, nullptr);
    w.frames(120);
    const engine::Vec3 p = scene->character()->transform().position();
    EXPECT_NEAR(p.x, still.x, 0.05f);
    EXPECT_NEAR(p.y, still.y, 0.05f) << "the frog did not stay where it was put back";
}

TEST(GameScene, RestartPutsTheFrogBackAndResetsCamerasButLeavesTheLeftCamera) {
    PlayWorld w;
    hopspire::GameScene* scene = w.play();
    ASSERT_NE(scene, nullptr);
    hopspire::BaseUnit* frog = scene->character();
    hopspire::RootRefs& root = *Game::root;

    struct Case {
        const char* name;
        hopspire::ZoneCameras::Side side;
        bool leftAfter;
    };
    for (const Case& c : {Case{"right zone", hopspire::ZoneCameras::Side::Right, false},
                          Case{"left zone", hopspire::ZoneCameras::Side::Left, true}}) {
        SCOPED_TRACE(c.name);
        frog->transform().setPosition({4, 30, 0});
        hopspire::ZoneCameras::showSide(c.side, frog->object());
        root.nearCam->object().setActive(true);
        w.frames(2);

        Game::evnetMgr->sendEvent(hopspire::EEvent::RestartGame);
        const engine::Vec3 p = frog->transform().position();
        EXPECT_FLOAT_EQ(p.x, -5);
        EXPECT_FLOAT_EQ(p.y, 0);
        EXPECT_TRUE(camOn(root.virtualCam));
        EXPECT_FALSE(camOn(root.nearCam));
        EXPECT_FALSE(camOn(root.rightCam));
        EXPECT_EQ(camOn(root.leftCam), c.leftAfter);
        // The other listeners ran too: the run's counters are back at zero.
        EXPECT_EQ(Game::dataMgr->SaveData().JumpTimes(), 0);
        root.leftCam->object().setActive(false);
        w.frames(30);
        EXPECT_NEAR(frog->transform().position().y, 0, 0.1f);
    }
}

TEST(GameScene, AnOfferOpensTheAdLayerOnTopWithThatRecord) {
    PlayWorld w;
    ASSERT_NE(w.play(), nullptr);
    hopspire::AdsData offer;
    offer.noticeTxt = "offer under test";
    offer.ignoreAds = true;
    Game::evnetMgr->sendEvent(hopspire::EEvent::PopAds, &offer);

    auto* layer = dynamic_cast<hopspire::AdsLayer*>(Game::uiMgr->getLayer(hopspire::TLayer::AdsLayer));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->object().activeInHierarchy());
    EXPECT_EQ(Game::uiMgr->getTopLayer(), layer);
    ASSERT_TRUE(layer->noticeTxt);
    EXPECT_EQ(layer->noticeTxt->text, "offer under test");
    // HUD and guide stay open beneath it.
    EXPECT_TRUE(layerOpen(hopspire::TLayer::MainSceneLayer));
    EXPECT_TRUE(layerOpen(hopspire::TLayer::GuideLayer));
}

// The result shows the climb's time. The HUD's clock runs on behind it, and a frog that
// leaves the goal area and comes back (it slid or hopped at the top) must not change the
// result's figures to the running clock.
TEST(GameScene, TheResultKeepsTheClimbsTimeWhenTheFrogReentersTheGoal) {
    PlayWorld w;
    hopspire::GameScene* scene = w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    ASSERT_NE(scene, nullptr);
    engine::SceneObject* goal = scene->object().find("tower/map/floor1/goal");
    ASSERT_NE(goal, nullptr);
    const engine::Bounds2D area = goal->getComponent<engine::BoxCollider2D>()->bounds();
    engine::SceneObject* frog = &scene->character()->object();
    auto* body = frog->getComponent<engine::Rigidbody2D>();
    auto put = [&](engine::Vec2 at) {
        frog->transform().setPosition({at.x, at.y, 0});
        body->setVelocity({0, 0});
        w.frames(3);
    };
    hopspire::SaveData& record = Game::dataMgr->SaveData();
    record.UpdateTime(9.5f);
    Game::evnetMgr->sendEvent(hopspire::EEvent::FirstJump); // the clock runs

    const engine::Vec2 inside{(area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2};
    put(inside);
    ASSERT_TRUE(layerOpen(hopspire::TLayer::PassLayer));
    auto shown = [] {
        return Game::uiMgr->getLayer(hopspire::TLayer::PassLayer)->object().find("time")->getComponent<engine::ui::Text>()->text;
    };
    const std::string finish = shown();
    EXPECT_EQ(finish, "00:09");

    w.frames(90);
    ASSERT_GT(record.UsedTime(), 11) << "the clock runs on behind the result";
    put({inside.x, area.min.y - 3});
    put(inside);
    EXPECT_TRUE(layerOpen(hopspire::TLayer::PassLayer));
    EXPECT_EQ(shown(), finish);
}

// Once the result is up the climb is over: a frog that went through the goal area and fell
// on to a save point below it offers nothing over the result (the offer covered it). After a
// new climb has started the save point offers again.
TEST(GameScene, NoOfferCoversTheResult) {
    PlayWorld w;
    hopspire::GameScene* scene = w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    ASSERT_NE(scene, nullptr);
    engine::SceneObject* goal = scene->object().find("tower/map/floor1/goal");
    engine::SceneObject* point = scene->object().find("tower/map/savePoints/paid");
    ASSERT_TRUE(goal && point);
    const engine::Bounds2D area = goal->getComponent<engine::BoxCollider2D>()->bounds();
    engine::SceneObject* frog = &scene->character()->object();
    auto* body = frog->getComponent<engine::Rigidbody2D>();
    auto put = [&](engine::Vec3 at, int frames) {
        frog->transform().setPosition(at);
        body->setVelocity({0, 0});
        w.frames(frames);
    };
    const engine::Vec3 onPoint = point->transform().position() + engine::Vec3{0, 0.5f, 0};

    put({(area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2, 0}, 3);
    ASSERT_TRUE(layerOpen(hopspire::TLayer::PassLayer));
    put(onPoint, 150);
    EXPECT_FALSE(layerOpen(hopspire::TLayer::AdsLayer)) << "an offer over the result";
    EXPECT_TRUE(layerOpen(hopspire::TLayer::PassLayer));

    Game::evnetMgr->sendEvent(hopspire::EEvent::RestartGame);
    Game::uiMgr->closeLayer(hopspire::TLayer::PassLayer);
    w.frames(3);
    put(onPoint, 150);
    EXPECT_TRUE(layerOpen(hopspire::TLayer::AdsLayer)) << "the save point offers in a climb";
}

} // namespace
