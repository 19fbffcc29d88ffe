/*
 * Drives a save point and a lift through the real audio, animator and ad code on a small
 * hand-built scene. Each test lays out colliders, publishes the frog through DynamicGameData, and
 * lets game time run until exactly one offer has been recorded. It then accepts that offer,
 * through the ad service or by calling its end callback, and checks the outcome. The offers
 * recorded by the fixture link the two halves, so the offer count is asserted before the first one
 * is used.
 */
#include "scene/gameplay/GameplayScene.h"

#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "gameplay/SavePoint.h"
#include "gameplay/SavePointsManager.h"
#include "platform/anim/Animator.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/render/VirtualCamera.h"
#include "services/AdService.h"

#include <nlohmann/json.hpp>

namespace gameplay_test {
namespace {

// The gameplay pieces reaching the real audio manager, animators and ad service.
class Seam : public GameplayScene {
public:
    ZoneCameras::Rig rig;

    void SetUp() override {
        GameplayScene::SetUp();
        auto cam = [this](const char* name, bool on) {
            auto& c = object(name, {0, 0}).addComponent<VirtualCamera>();
            c.object().setActive(on);
            return Ref<VirtualCamera>(&c);
        };
        rig = {cam("virtualCam", true), cam("nearCam", false), cam("rightCam", false), cam("leftCam", false)};
        // The override holds the address of this fixture's member, so the rig has to be filled in
        // and stay alive while cameras are looked up through it.
        ZoneCameras::rigOverride = &rig;
    }
    nlohmann::json effect() const { return audio.snapshot()["effect"]; }
};

TEST_F(Seam, AWaivedSavePointIsActivatedWithoutAnAdNetworkAndItsFlagGoesUp) {
    ground("floor", {0, -0.5f}, {6, 1});
    SceneObject& points = object("points", {0, 0});
    BoxCollider2D& area = box("point", {0, 2}, {4, 4}, "Trigger", true, &points);
    auto controller = std::make_shared<AnimatorController>();
    // The controller has one state and no transitions, so the test reads the parameter itself and
    // not a change of animation.
    controller->parameters.push_back({"IsActive", AnimatorParameterType::Bool});
    controller->states.push_back({"idle"});
    controller->defaultState = "idle";
    Animator& flag = object("flag", {1, 0}, &area.object()).addComponent<Animator>();
    flag.setController(controller);
    SavePoint& point = area.object().addComponent<SavePoint>();
    point.ignoreAd = true;
    point.launchDelay = 0.2f;
    object("manager", {0, 0}).addComponent<SavePointsManager>().savePoints.push_back(&point);
    save().UpdatelastSavePosition({0, -10});

    DynamicGameData::frog = &frog({0, 0.6f}).object();
    // One second covers the 0.2 s launch delay and leaves time for the frog to settle.
    seconds(1);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(sounds, (std::vector<std::string>{"once:savePoint"}));

    // What the offer layer hands on when the player accepts it.
    AdService::loadRewardAd(std::make_shared<AdsData>(offers[0]));
    EXPECT_TRUE(point.isActive);
    EXPECT_TRUE(flag.GetBool("IsActive"));
    EXPECT_EQ(save().SavePointsActive().at(0), true);
    EXPECT_EQ(save().ChessNum(), 3);
}

TEST_F(Seam, TheLiftRunsItsSoundLoopedOnTheEffectPlayerUntilTheFrogLeavesTheArea) {
    ground("floor", {-10, -0.5f}, {30, 1});
    SceneObject& l = object("lift", {0, 0.25f});
    l.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
    auto& capsule = l.addComponent<CapsuleCollider2D>();
    capsule.size = {3, 0.5f};
    capsule.direction = CapsuleDirection2D::Horizontal;
    auto& sensor = l.addComponent<BoxCollider2D>();
    sensor.isTrigger = true;
    sensor.size = {3, 2};
    // The offset lifts the sensor over the capsule: it spans y 0.25 to 2.25, while the capsule's
    // top is at 0.5.
    sensor.offset = {0, 1};
    Lift& lift = l.addComponent<Lift>();
    lift.speed = 4;
    BoxCollider2D& a = box("liftArea", {0, 3}, {6, 6}, "Trigger", true);
    a.object().addComponent<LiftTrigger>().lift = &lift;

    DynamicGameData::frog = &frog({0, 1.1f}).object();
    seconds(1.0f); // settled, then still for a moment
    ASSERT_EQ(offers.size(), 1u);
    // Calling the callback directly stands for a watched video, so no ad is loaded here.
    offers[0].endCallback();
    // The ride starts a second after acceptance, so this stops just after the start, with the frog
    // still inside the area.
    seconds(1.1f);
    ASSERT_TRUE(lift.isRaising);
    EXPECT_EQ(effect()["clip"], "liftRun");
    EXPECT_EQ(effect()["loop"], true);
    EXPECT_EQ(effect()["playing"], true);

    // At speed 4, three seconds allow 12 units of travel, twice the area's height of 6.
    seconds(3); // past the area's top
    EXPECT_FALSE(lift.isRaising);
    EXPECT_EQ(effect()["playing"], false);
}

} // namespace
} // namespace gameplay_test
