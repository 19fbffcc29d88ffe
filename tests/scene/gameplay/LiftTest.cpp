#include "GameplayScene.h"

#include "core/TConstant.h"
#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/render/VirtualCamera.h"

namespace gameplay_test {
namespace {

class LiftTest : public GameplayScene {
public:
    ZoneCameras::Rig rig;
    Lift* lift = nullptr;
    LiftTrigger* area = nullptr;
    CapsuleCollider2D* capsule = nullptr;
    SceneObject* wall = nullptr;
    Rigidbody2D* rb = nullptr;

    VirtualCamera& camera(const char* name) { return object(name, {0, 0}).addComponent<VirtualCamera>(); }

    // A shaft from y = 0 to y = 12; the lift waits at its bottom, dormant, the frog beside it.
    void SetUp() override {
        GameplayScene::SetUp();
        rig = {&camera("virtualCam"), &camera("nearCam"), &camera("rightCam"), &camera("leftCam")};
        rig.rightCam->object().setActive(false);
        rig.leftCam->object().setActive(false);
        ZoneCameras::rigOverride = &rig;

        ground("floor", {-10, -0.5f}, {30, 1});
        SceneObject& l = object("lift", {0, 0.25f});
        // A moving solid wants a kinematic body, so what stands on it is carried.
        l.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
        capsule = &l.addComponent<CapsuleCollider2D>();
        capsule->size = {3, 0.5f};
        capsule->direction = CapsuleDirection2D::Horizontal;
        capsule->setEnabled(false);
        auto& sensor = l.addComponent<BoxCollider2D>();
        sensor.isTrigger = true;
        sensor.size = {3, 2};
        sensor.offset = {0, 1};
        lift = &l.addComponent<Lift>();
        lift->speed = 3;
        lift->setEnabled(false);

        wall = &object("wall", {-2, 6});
        wall->setActive(false);
        BoxCollider2D& a = box("liftArea", {0, 6}, {6, 12}, "Trigger", true);
        area = &a.object().addComponent<LiftTrigger>();
        area->lift = lift;
        area->hideWall = wall;
    }
    // The frog walks in and stands on the lift long enough to be offered the ride.
    void enter() {
        rb = &frog({0, 1.1f});
        DynamicGameData::frog = &rb->object();
        seconds(1.0f);
    }
};

TEST_F(LiftTest, EnteringTheAreaSwitchesToTheRightCameraAndMakesTheLiftUsable) {
    enter();
    EXPECT_TRUE(rig.rightCam->object().activeSelf());
    EXPECT_FALSE(rig.virtualCam->object().activeSelf());
    EXPECT_FALSE(rig.nearCam->object().activeSelf());
    EXPECT_EQ(rig.rightCam->follow.get(), &rb->object());
    EXPECT_EQ(rig.rightCam->lookAt.get(), &rb->object());
    EXPECT_TRUE(lift->enabled());
    EXPECT_TRUE(capsule->enabled());
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(DynamicGameData::InLiftArea);

    ASSERT_EQ(offers.size(), 1u);
    const AdsData& o = offers[0];
    EXPECT_EQ(o.noticeTxt, TConstant::AdsNotice::launchLift);
    EXPECT_FALSE(o.openImgArea);
    EXPECT_FALSE(o.ignoreAds);
    EXPECT_EQ(o.csj.androidSlotID, TConstant::CSJSlotID::Android::LiftID());
}

TEST_F(LiftTest, RideStartsOneSecondAfterTheVideoCarriesTheFrogAndEndsAtTheTop) {
    enter();
    ASSERT_EQ(offers.size(), 1u);
    offers[0].endCallback();
    seconds(0.95f);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_FALSE(lift->isRaising);
    EXPECT_EQ(rb->object().parent(), nullptr);

    seconds(0.1f);
    EXPECT_TRUE(DynamicGameData::StopPlayerInput);
    EXPECT_TRUE(lift->isRaising);
    EXPECT_EQ(rb->object().parent(), &lift->object());
    EXPECT_EQ(sounds, (std::vector<std::string>{"loop:liftRun"}));

    // Rises at speed, the frog standing on it.
    const float y0 = lift->transform().position().y;
    seconds(1);
    EXPECT_NEAR(lift->transform().position().y - y0, 3.0f, 0.07f);
    EXPECT_NEAR(rb->transform().position().y - lift->transform().position().y, 0.85f, 0.1f);

    // Past the area's top edge the ride ends: control back, everything off, cameras kept.
    seconds(4);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_FALSE(DynamicGameData::InLiftArea);
    EXPECT_FALSE(lift->isRaising);
    EXPECT_FALSE(lift->enabled());
    EXPECT_FALSE(wall->activeSelf());
    EXPECT_EQ(rb->object().parent(), nullptr);
    EXPECT_EQ(sounds.back(), "stop");
    EXPECT_TRUE(rig.rightCam->object().activeSelf());
    EXPECT_FALSE(rig.virtualCam->object().activeSelf());
    // This shaft has no landing to carry the frog to: the cabin stays solid under it, so it
    // stands there rather than dropping back into the area and out again.
    EXPECT_TRUE(capsule->enabled());
    const float stopped = lift->transform().position().y;
    const std::size_t offered = offers.size();
    for (int i = 0; i < 50; ++i) {
        seconds(0.02f);
        ASSERT_FALSE(DynamicGameData::InLiftArea) << "back in the area after " << i << " steps";
    }
    EXPECT_EQ(lift->transform().position().y, stopped);
    EXPECT_EQ(offers.size(), offered);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-3);
}

TEST_F(LiftTest, FrogThatStepsOffDuringTheWaitIsStillTakenAlong) {
    enter();
    offers[0].endCallback();
    seconds(0.3f);
    rb->transform().setPosition({2.5f, 1.0f, 0}); // off the lift, still in the area
    seconds(0.8f);
    EXPECT_EQ(rb->object().parent(), &lift->object());
}

TEST_F(LiftTest, FrogThatLeavesTheAreaDuringTheWaitKeepsControlAndTheLiftStays) {
    enter();
    offers[0].endCallback();
    seconds(0.3f);
    rb->transform().setPosition({-6, 1.0f, 0}); // out of the area
    seconds(1.2f);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_FALSE(lift->isRaising);
    EXPECT_EQ(rb->object().parent(), nullptr);
    const float y0 = lift->transform().position().y;
    seconds(1);
    EXPECT_EQ(lift->transform().position().y, y0);
}

TEST_F(LiftTest, VeryHighSpeedStillMovesAtMostOneUnitPerStep) {
    enter();
    lift->speed = 1000;
    offers[0].endCallback();
    seconds(1.05f);
    ASSERT_TRUE(lift->isRaising);
    const float y0 = lift->transform().position().y;
    step();
    EXPECT_NEAR(lift->transform().position().y - y0, 1.0f, 1e-4f);
}

TEST_F(LiftTest, ClosedOfferLeavesTheLiftUsableAndRestartPutsItBack) {
    enter();
    ASSERT_EQ(offers.size(), 1u);
    // Closed: no callback. Stepping off and on again offers again.
    rb->transform().setPosition({2.5f, 1.0f, 0});
    seconds(0.3f);
    rb->transform().setPosition({0, 1.1f, 0});
    seconds(0.3f);
    EXPECT_EQ(offers.size(), 1u) << "offered before the frog has stood still on the lift";
    seconds(0.7f);
    ASSERT_EQ(offers.size(), 2u);

    const Vec3 start = lift->transform().position();
    offers[1].endCallback();
    seconds(2);
    ASSERT_GT(lift->transform().position().y, start.y + 1);
    bus.sendEvent(EEvent::RestartGame, nullptr);
    EXPECT_EQ(lift->transform().position(), start);
}

} // namespace
} // namespace gameplay_test
