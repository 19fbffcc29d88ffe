#include "scene/gameplay/look/LookWorld.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "platform/render/VirtualCamera.h"
#include "gameplay/ZoneCameras.h"
#include "scenes/GameScene.h"
#include "units/BaseUnit.h"

#include <string>

namespace {

struct FirstScreenMap {
    const char* name;
    const char* map;
};

void PrintTo(const FirstScreenMap& m, std::ostream* os) { *os << m.map; }

class FirstScreen : public ::testing::TestWithParam<FirstScreenMap> {
protected:
    void TearDown() override { hopspire::tower::TowerMap::mapOverride.clear(); }
};

// The first screen of play shows the climb: the ground under the frog is a strip at the
// bottom, not half of the picture, and the frog stands low on the screen with the ledges
// above it. Higher up, the camera centres the frog as before.
TEST_P(FirstScreen, FramesTheClimbNotTheGround) {
    LookWorld look; // its world sets the practice tower; the map is chosen after it
    hopspire::tower::TowerMap::mapOverride = GetParam().map;
    hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    ASSERT_NE(scene, nullptr);
    look.w.frames(60);
    engine::SceneObject* ground = scene->object().find("tower/map/floor1/ground");
    ASSERT_NE(ground, nullptr);
    const float floorTop = ground->getComponent<engine::BoxCollider2D>()->bounds().max.y;
    engine::SceneObject* frog = &scene->character()->object();

    ASSERT_TRUE(look.capture(std::string("first-") + GetParam().name));
    const float groundTopOnScreen = look.render->worldToScreen({0, floorTop}).y;
    const float groundShare = 1 - groundTopOnScreen / LookWorld::H;
    EXPECT_LE(groundShare, 0.2f) << "the ground fills " << groundShare * 100 << " % of the first screen";
    EXPECT_GT(groundShare, 0.05f) << "the frog should still be seen standing on something";
    const float frogY = look.render->worldToScreen(frog->transform().position().xy()).y / LookWorld::H;
    EXPECT_GT(frogY, 0.7f) << "the frog is not low on the screen";

    // Up the tower (out of the start's zone) the frog is centred again.
    frog->transform().setPosition({frog->transform().position().x, floorTop + 60, 0});
    frog->getComponent<engine::Rigidbody2D>()->setVelocity({0, 0});
    look.w.frames(2);
    frog->getComponent<engine::Rigidbody2D>()->setVelocity({0, 0});
    frog->transform().setPosition({frog->transform().position().x, floorTop + 60, 0});
    look.w.frames(120);
    ASSERT_TRUE(look.capture(std::string("higher-") + GetParam().name));
    const float higherY = look.render->worldToScreen(frog->transform().position().xy()).y / LookWorld::H;
    EXPECT_NEAR(higherY, 0.5f, 0.12f);

    // A ride on the lift hands the picture to a side camera and leaves it there; a fall back to
    // the floor must frame the climb again, not show half a screen of ground.
    hopspire::ZoneCameras::showSide(hopspire::ZoneCameras::Side::Right, *frog);
    frog->transform().setPosition({frog->transform().position().x, floorTop + 30, 0});
    frog->getComponent<engine::Rigidbody2D>()->setVelocity({0, 0});
    look.w.frames(240);
    ASSERT_TRUE(look.capture(std::string("fallen-") + GetParam().name));
    const float fallenShare = 1 - look.render->worldToScreen({0, floorTop}).y / LookWorld::H;
    EXPECT_LE(fallenShare, 0.2f) << "after the fall the ground fills " << fallenShare * 100 << " % of the screen";
}

// The practice tower's lift stands on the first floor. Its area hands the picture to a side
// camera; a frog that hops off onto the floor is framed on the climb again.
TEST(FirstScreenLift, SteppingOffTheLiftOntoTheFloorFramesTheClimbAgain) {
    LookWorld look;
    hopspire::tower::TowerMap::mapOverride = "levels/demo";
    hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    ASSERT_NE(scene, nullptr);
    look.w.frames(60);
    engine::SceneObject* floor1 = scene->object().find("tower/map/floor1");
    ASSERT_NE(floor1, nullptr);
    engine::SceneObject* lift = floor1->find("lift");
    ASSERT_NE(lift, nullptr);
    const engine::Bounds2D area = lift->getComponent<engine::BoxCollider2D>()->bounds();
    const float floorTop = floor1->find("ground")->getComponent<engine::BoxCollider2D>()->bounds().max.y;
    engine::SceneObject* frog = &scene->character()->object();
    auto* body = frog->getComponent<engine::Rigidbody2D>();
    auto put = [&](engine::Vec2 at, int frames) {
        frog->transform().setPosition({at.x, at.y, 0});
        body->setVelocity({0, 0});
        look.w.frames(frames);
    };
    put({(area.min.x + area.max.x) / 2, area.min.y + 1}, 3);
    ASSERT_TRUE(hopspire::DynamicGameData::InLiftArea);
    ASSERT_TRUE(hopspire::Game::root->rightCam->object().activeSelf()) << "the lift shows its side camera";
    put({0, floorTop + 0.5f}, 180);
    ASSERT_FALSE(hopspire::DynamicGameData::InLiftArea);
    hopspire::tower::TowerMap::mapOverride.clear();
    ASSERT_TRUE(look.capture("off-the-lift"));
    const float share = 1 - look.render->worldToScreen({0, floorTop}).y / LookWorld::H;
    EXPECT_LE(share, 0.2f) << "off the lift the ground fills " << share * 100 << " % of the screen";
}

INSTANTIATE_TEST_SUITE_P(Maps, FirstScreen,
                         ::testing::Values(FirstScreenMap{"tower", "levels/tower"}, FirstScreenMap{"demo", "levels/demo"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
