/*
 * Runs a real engine frame by frame and checks where the main camera ends up as virtual cameras
 * compete to steer it. A test builds a rig, adds virtual cameras, changes priorities, targets or
 * damping, runs some frames and then reads the main camera's transform and lens. Changes take
 * effect only when a frame runs, so each check follows a call that advances the engine. The cases
 * cover the order of the pipeline stages, the choice of the live camera, blending between two
 * cameras, damped following and placing the target off centre.
 */
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/CameraExtension.h"
#include "platform/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// Blend and damping checks count frames, so this step fixes their numbers: 30 frames make half a
// second and 60 make one second.
constexpr float Frame = 1.0f / 60;

// Holds the camera's x in place after the body stage, like the side-zone cameras do, and
// records what each stage handed over.
struct LockX : CameraExtension {
    float m_xPosition = 0;
    struct Seen {
        CameraStage stage;
        float xIn;
        float y;
    };
    std::vector<Seen> seen;
    void postPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float) override {
        // Recorded before the pin below, so the body entry holds the x that following produced,
        // and a later entry shows whether the pinned x was passed on.
        seen.push_back({stage, state.rawPosition.x, state.rawPosition.y});
        if (stage == CameraStage::Body) state.rawPosition.x = m_xPosition;
    }
};

// The engine is declared first because the members after it are references to objects it creates.
// The tests never set the main object's position themselves, so a change in it comes from the
// virtual cameras.
struct Rig {
    Engine engine;
    SceneObject& main = engine.createObject("Main Camera");
    Camera& camera = main.addComponent<Camera>();
    CameraBrain& brain = main.addComponent<CameraBrain>();
    SceneObject& frog = engine.createObject("frog");

    VirtualCamera& addCam(const char* name, int priority, Vec3 at = {}) {
        auto& o = engine.createObject(name);
        o.transform().setPosition(at);
        auto& c = o.addComponent<VirtualCamera>();
        c.priority = priority;
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(Frame);
    }
    Vec3 shown() const { return main.transform().position(); }
};

TEST(VirtualCamera, ExtensionPinsXInTheBodyStageAndLaterStagesSeeIt) {
    Rig rig;
    rig.frog.transform().setPosition({2, 5, 0});
    auto& cam = rig.addCam("rightCam", 10);
    cam.follow = &rig.frog;
    cam.lookAt = &rig.frog;
    cam.damping = {0, 0};
    auto& lock = cam.object().addComponent<LockX>();
    lock.m_xPosition = 7;
    rig.frames(1);

    // Fatal on a wrong count, because the loops below index four entries.
    ASSERT_EQ(lock.seen.size(), 4u);
    const CameraStage order[] = {CameraStage::Body, CameraStage::Aim, CameraStage::Noise, CameraStage::Finalize};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lock.seen[i].stage, order[i]);
    EXPECT_FLOAT_EQ(lock.seen[0].xIn, 2) << "the body stage placed the camera on the frog";
    for (int i = 1; i < 4; ++i) EXPECT_FLOAT_EQ(lock.seen[i].xIn, 7) << "stage " << i << " sees the pinned x";
    EXPECT_FLOAT_EQ(rig.shown().x, 7);
    EXPECT_FLOAT_EQ(rig.shown().y, 5);

    // the frog climbs and wanders sideways: only y follows
    rig.frog.transform().setPosition({-4, 30, 0});
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.shown().x, 7);
    EXPECT_FLOAT_EQ(rig.shown().y, 30);
    // The look-at point still follows the frog to x = -4 while the camera stays at 7: the pin
    // changes the camera's position and not its target.
    EXPECT_TRUE(cam.state().hasLookAt);
    EXPECT_FLOAT_EQ(cam.state().lookAtPoint.x, -4);

    lock.setEnabled(false);
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.shown().x, -4) << "a disabled extension is not called";
}

TEST(CameraBrain, LiveCameraIsHighestPriorityThenMostRecentlyActivated) {
    Rig rig;
    auto& a = rig.addCam("a", 10, {1, 0, 0});
    auto& b = rig.addCam("b", 10, {2, 0, 0});
    auto& c = rig.addCam("c", 5, {3, 0, 0});
    // With a blend time the picture would still be on its way after the single frame each step
    // runs, and the position check would fail.
    rig.brain.defaultBlend = 0;

    struct Step {
        const char* what;
        std::function<void()> act;
        VirtualCamera* live;
    };
    // The steps run in order on the same rig, each starting from the state the one before left. In
    // the last one c drops back to priority 10 and ties with a and b, so it can win only by being
    // the newest.
    const Step steps[] = {
        {"equal priorities: the later activation", [] {}, &b},
        {"b goes away", [&] { b.object().setActive(false); }, &a},
        {"b comes back and is the newest", [&] { b.object().setActive(true); }, &b},
        {"a re-activated wins the tie", [&] { a.object().setActive(false); a.object().setActive(true); }, &a},
        {"priority beats recency", [&] { c.priority = 20; }, &c},
        {"a disabled camera is skipped", [&] { c.setEnabled(false); }, &a},
        {"re-enabled counts as an activation", [&] { c.priority = 10; c.setEnabled(true); }, &c},
    };
    for (const auto& s : steps) {
        s.act();
        rig.frames(1);
        EXPECT_EQ(rig.brain.liveCamera(), s.live) << s.what;
        EXPECT_FLOAT_EQ(rig.shown().x, s.live->transform().position().x) << s.what;
    }

    // c was live last, at x = 3, which is the position the picture must keep.
    for (auto* cam : {&a, &b, &c}) cam->object().setActive(false);
    rig.frames(1);
    EXPECT_EQ(rig.brain.liveCamera(), nullptr);
    EXPECT_FLOAT_EQ(rig.shown().x, 3) << "with no camera the picture stays where it was";
}

TEST(CameraBrain, BlendsPositionAndSizeWithEaseInOutOrCuts) {
    for (float blend : {0.5f, 0.0f}) {
        Rig rig;
        rig.brain.defaultBlend = blend;
        auto& a = rig.addCam("a", 10, {0, 0, -10});
        a.lens.orthographicSize = 10;
        auto& b = rig.addCam("b", 5, {12, 6, -10});
        b.lens.orthographicSize = 20;
        // Camera a has to be live and shown before b's priority rises, or there would be no
        // picture to blend from.
        rig.frames(2);
        ASSERT_EQ(rig.brain.liveCamera(), &a);
        EXPECT_FLOAT_EQ(rig.camera.orthographicSize, 10);

        b.priority = 30;
        // This frame makes the switch and shows the blend at its very start, so the 30 frames
        // below cover the whole 0.5 s.
        rig.frames(1);
        if (blend == 0) {
            EXPECT_FALSE(rig.brain.isBlending());
            EXPECT_FLOAT_EQ(rig.shown().x, 12) << "a zero blend cuts";
            EXPECT_FLOAT_EQ(rig.camera.orthographicSize, 20);
            continue;
        }
        EXPECT_TRUE(rig.brain.isBlending());
        EXPECT_FLOAT_EQ(rig.shown().x, 0) << "the blend starts from what was shown";

        std::vector<float> xs;
        for (int i = 0; i < 30; ++i) {
            rig.frames(1);
            xs.push_back(rig.shown().x);
        }
        // halfway through (15 frames of 30) an ease-in-out is at half the way
        EXPECT_NEAR(xs[14], 6, 0.05f);
        EXPECT_NEAR(rig.shown().y, 6, 1e-4f);
        // slow at both ends, fastest in the middle
        EXPECT_LT(xs[1] - xs[0], xs[15] - xs[14]);
        EXPECT_LT(xs[28] - xs[27], xs[15] - xs[14]);
        // The path may not step back at any point, which also rules out overshooting 12.
        for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
        EXPECT_FALSE(rig.brain.isBlending());
        EXPECT_FLOAT_EQ(rig.shown().x, 12);
        EXPECT_FLOAT_EQ(rig.camera.orthographicSize, 20);
    }
}

TEST(VirtualCamera, DampingWarpsAndSnaps) {
    Rig rig;
    auto& cam = rig.addCam("virtualCam", 10);
    cam.follow = &rig.frog;
    cam.damping = {1, 0}; // x eases over a second, y is rigid
    cam.followOffset = {0, 0, -10};
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.shown().x, 0) << "a new camera starts on its target";

    rig.frog.transform().setPosition({10, 4, 0});
    rig.frames(1);
    EXPECT_GT(rig.shown().x, 0);
    // A damping time of one second leaves 1% of the gap, so one frame leaves 0.01^(1/60), about
    // 0.926 of it. Of 10 units, about 0.74 are covered.
    EXPECT_LT(rig.shown().x, 2);
    EXPECT_FLOAT_EQ(rig.shown().y, 4);
    rig.frames(59); // one second in all
    EXPECT_NEAR(rig.shown().x, 9.9f, 0.02f) << "1% of the gap is left after the damping time";

    // a teleport with the warp call keeps the same lag instead of sliding across the tower
    float lag = 10 - rig.shown().x;
    rig.frog.transform().setPosition({110, 4, 0});
    // The call has to come before the next frame, with the same shift the frog made. The lag of
    // about 0.1 then shrinks by one frame's damping to about 0.093; without the call the gap would
    // be about 100.
    cam.onTargetObjectWarped(rig.frog, {100, 0, 0});
    rig.frames(1);
    EXPECT_NEAR(110 - rig.shown().x, lag * std::pow(0.01f, Frame), 1e-3f);

    // an invalid previous state snaps
    rig.frog.transform().setPosition({-50, 4, 0});
    // Damping alone would cover only about 7% of the 160 units in one frame, so landing exactly on
    // -50 shows it was skipped.
    cam.previousStateIsValid = false;
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.shown().x, -50);
}

TEST(VirtualCamera, ScreenPositionAndOffsetFrameTheTarget) {
    Rig rig; // 1080 x 2400 screen, aspect 0.45
    auto& cam = rig.addCam("cam", 10);
    cam.follow = &rig.frog;
    cam.damping = {0, 0};
    cam.lens.orthographicSize = 10;
    cam.followOffset = {1, 2, -10};
    cam.screenPosition = {0.5f, 0.25f}; // target in the upper quarter
    rig.frog.transform().setPosition({3, 40, 0});
    rig.frog.transform().setRenderOffset({0.5f, 0, 0}); // drawn half a unit right of its body
    rig.frames(1);
    // target appears 0.25 of the height above centre: camera 5 units below the offset target
    EXPECT_FLOAT_EQ(rig.shown().x, 4.5f);
    // The height shown is 2 * 10 = 20 units. The frog at 40 plus the offset 2 gives 42, less 0.25
    // * 20 = 5 makes 37. For x, the body at 3, the render offset 0.5 and the follow offset 1 add
    // up to 4.5.
    EXPECT_FLOAT_EQ(rig.shown().y, 37);
    EXPECT_FLOAT_EQ(rig.shown().z, -10);

    cam.screenPosition = {0.75f, 0.5f}; // right quarter: 0.25 of the width 9 = 2.25 units
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.shown().x, 4.5f - 2.25f);
}

} // namespace
