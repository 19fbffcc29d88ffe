/*
 * Drives physics bodies through trigger zones and checks which virtual camera goes live, how a
 * locked X behaves and when the goal asks for the result layer. The fixture adds a camera brain,
 * four cameras and three zones to the headless gameplay scene. Tests teleport a body, run a few
 * frames so that contacts and camera choice catch up, and then read the result. A second, untagged
 * body shows that the zones and the goal react to the frog alone.
 */
#include "GameplayScene.h"

#include "core/TLayer.h"
#include "gameplay/CenterTrigger.h"
#include "gameplay/LeftTrigger.h"
#include "gameplay/LockCameraX.h"
#include "gameplay/Pass.h"
#include "gameplay/RightTrigger.h"
#include "platform/core/Log.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"

namespace gameplay_test {
namespace {

class CameraZoneTest : public GameplayScene {
public:
    ZoneCameras::Rig rig;
    CameraBrain* brain = nullptr;

    VirtualCamera& camera(const char* name, bool active) {
        auto& c = object(name, {0, 0}).addComponent<VirtualCamera>();
        // Without damping, and with the brain's blend time at 0 below, a camera change or move
        // shows in full within the few frames a test waits.
        c.damping = {0, 0};
        c.object().setActive(active);
        return c;
    }
    void SetUp() override {
        GameplayScene::SetUp();
        brain = &object("mainCamera", {0, 0}).addComponent<CameraBrain>();
        brain->defaultBlend = 0;
        // The rig is filled by position, so the order matters: main, near, right, then left. Only
        // the main camera starts active.
        rig = {&camera("virtualCam", true), &camera("nearCam", false), &camera("rightCam", false),
               &camera("leftCam", false)};
        // The zones reach these cameras through a pointer to the fixture's own rig, so the rig has
        // to stay in place while they run.
        ZoneCameras::rigOverride = &rig;
        box("leftZone", {-20, 0}, {4, 4}, "Trigger", true).object().addComponent<LeftTrigger>();
        box("rightZone", {20, 0}, {4, 4}, "Trigger", true).object().addComponent<RightTrigger>();
        box("centerZone", {0, 20}, {4, 4}, "Trigger", true).object().addComponent<CenterTrigger>();
    }
    // With no live camera this gives "none", so a comparison fails with a readable name instead of
    // following a null pointer.
    std::string live() const { return brain->liveCamera() ? brain->liveCamera()->object().name : "none"; }
};

TEST_F(CameraZoneTest, ZonesHandTheLivePictureToTheirCameraOnlyForTheFrog) {
    // Floating bodies: a kinematic one would never touch the static zones.
    Rigidbody2D& rb = frog({0, -30});
    // Without gravity the body stays where it is teleported instead of falling out of the zone.
    rb.gravityScale = 0;
    SceneObject& crate = object("crate", {0, -40});
    crate.addComponent<Rigidbody2D>().gravityScale = 0;
    crate.addComponent<BoxCollider2D>();
    frames(2);
    ASSERT_EQ(live(), "virtualCam");

    struct Case {
        const char* mover; // "frog" or "crate"
        Vec2 to;
        const char* live;
        // False means only that the camera's targets are not checked in this case, not that they
        // must be empty.
        bool followsFrog;
    } cases[] = {
        {"crate", {20, 0}, "virtualCam", false}, // not the frog: nothing changes
        {"frog", {20, 0}, "rightCam", true},
        {"frog", {0, -30}, "rightCam", true},    // leaving a side zone keeps its camera
        {"frog", {20, 0}, "rightCam", true},     // again: same settings
        {"frog", {-20, 0}, "leftCam", true},
        {"crate", {0, 20}, "leftCam", false},
        {"frog", {0, 20}, "virtualCam", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mover) + " -> " + c.live);
        SceneObject& mover = std::string(c.mover) == "frog" ? rb.object() : crate;
        // The cases share one scene and build on each other: the crate at (0, 20) must leave the
        // left camera live, which the frog's move just before had chosen.
        mover.transform().setPosition(Vec3(c.to));
        frames(3);
        EXPECT_EQ(live(), c.live);
        EXPECT_FALSE(rig.nearCam->object().activeSelf());
        if (c.followsFrog) {
            VirtualCamera* cam = brain->liveCamera();
            EXPECT_EQ(cam->follow.get(), &rb.object());
            EXPECT_EQ(cam->lookAt.get(), &rb.object());
        }
        // Parked far away before the next case, outside every zone.
        mover.transform().setPosition({50, 50, 0});
        // The mover has to be seen outside first, or going to the same zone twice in a row would
        // not count as a new entry.
        frames(2);
    }
    // The last case went through the center zone, which must have switched both side cameras off
    // again.
    EXPECT_FALSE(rig.rightCam->object().activeSelf());
    EXPECT_FALSE(rig.leftCam->object().activeSelf());
}

// With the lock at 3, a raw position of (9, 7, -10) becomes (3, 7, -10) in the Body stage and
// stays as it was in the other three. The correction is left alone in every stage.
TEST(LockCameraXStage, OnlyTheBodyStageHasItsXReplaced) {
    LockCameraX lock;
    lock.m_xPosition = 3;
    Engine engine;
    VirtualCamera& cam = engine.createObject("cam").addComponent<VirtualCamera>();
    for (CameraStage stage : {CameraStage::Body, CameraStage::Aim, CameraStage::Noise, CameraStage::Finalize}) {
        CameraState s;
        // The state is built anew for each stage, so a change made in Body cannot carry over into
        // the next check.
        s.rawPosition = {9, 7, -10};
        s.positionCorrection = {1, 1, 0};
        lock.postPipelineStageCallback(cam, stage, s, 0.02f);
        EXPECT_EQ(s.rawPosition, (stage == CameraStage::Body ? Vec3{3, 7, -10} : Vec3{9, 7, -10}));
        EXPECT_EQ(s.positionCorrection, (Vec3{1, 1, 0}));
    }
}

TEST_F(CameraZoneTest, LockedCameraKeepsItsXWhileFollowingTheFrogUpAndDown) {
    // The frog stands at x = -7, well away from the locked 3, so a camera that followed it
    // sideways would be noticed.
    Rigidbody2D& rb = frog({-7, 10}, true);
    VirtualCamera& cam = *rig.virtualCam;
    cam.follow = &rb.object();
    cam.object().addComponent<LockCameraX>().m_xPosition = 3;
    for (float y : {10.0f, 25.0f, -4.0f}) {
        rb.transform().setPosition({-7, y, 0});
        frames(2);
        EXPECT_FLOAT_EQ(cam.state().rawPosition.x, 3);
        EXPECT_NEAR(cam.state().rawPosition.y, y, 1e-3f);
    }
}

// A result layer that counts how often it was asked to open.
struct CountingLayer : BaseLayer {
    int asked = 0;
    // Tells a refresh that is part of opening from one asked for later. An opening counts once in
    // onOpenStart and its inner refresh adds 0, while a refresh of a layer already up adds 1.
    bool opening = false;
    void onOpenStart(BaseData* data) override {
        ++asked;
        opening = true; // opening refreshes the layer itself
        BaseLayer::onOpenStart(data);
        opening = false;
    }
    // A layer already on top is refreshed instead of reopened.
    void updateLayer(BaseData*) override { asked += opening ? 0 : 1; }
};

// Each entry of the frog into the goal asks for the result layer, except while the result is
// up: a refresh then would show the clock that runs on behind it instead of the climb's time.
TEST_F(CameraZoneTest, EachEntryOfTheFrogIntoTheGoalAsksForTheResultLayerUnlessItIsUp) {
    SceneObject& uiRoot = object("UIRoot", {0, 0});
    for (int i = 0; i < 4; ++i) object("slot" + std::to_string(i), {0, 0}, &uiRoot);
    SceneObject& layerObj = object("PassLayer", {0, 0}, &uiRoot);
    auto& layer = layerObj.addComponent<CountingLayer>();
    layerObj.setActive(false);
    UIMgr ui;
    {
        LogCapture quiet; // no raycaster on this UI root
        Log::setConsole(false);
        ui.init(&uiRoot);
        Log::setConsole(true);
    }
    ui.layerDic[TLayer::PassLayer] = &layer;
    Game::uiMgr = &ui;

    box("goal", {0, 100}, {4, 4}, "Trigger", true).object().addComponent<Pass>();
    Rigidbody2D& rb = frog({0, 0});
    rb.gravityScale = 0;
    // The crate sits in the goal from the start, so the count of 0 below shows that another body's
    // entry asks for nothing.
    SceneObject& crate = object("crate", {0, 100});
    crate.addComponent<Rigidbody2D>().gravityScale = 0;
    crate.addComponent<BoxCollider2D>();
    frames(3);
    EXPECT_EQ(layer.asked, 0);

    rb.transform().setPosition({0, 100, 0});
    frames(10); // staying inside asks nothing more
    EXPECT_EQ(layer.asked, 1);
    EXPECT_TRUE(layerObj.activeSelf());
    EXPECT_EQ(layerObj.transform().siblingIndex(), Pass::kResultLayerIndex);

    rb.transform().setPosition({0, 0, 0});
    frames(3);
    rb.transform().setPosition({0, 100, 0});
    frames(3);
    // A refresh would also have raised the count, so 1 rules out both a second opening and an
    // update.
    EXPECT_EQ(layer.asked, 1) << "back in while the result is up";

    // Closing the layer happens with the frog still inside the goal, so it must go out and come
    // back in to make the new entry that brings the count to 2.
    ui.closeLayer(TLayer::PassLayer);
    ASSERT_FALSE(layerObj.activeSelf());
    rb.transform().setPosition({0, 0, 0});
    frames(3);
    rb.transform().setPosition({0, 100, 0});
    frames(3);
    EXPECT_EQ(layer.asked, 2);
}

} // namespace
} // namespace gameplay_test
