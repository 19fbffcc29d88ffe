/*
 * Plays presses, holds and releases through a running engine and checks how the frog's jump
 * answers, from launch impulse to camera, sound, trail and animator. A press or release runs a
 * frame of zero length, so time and charge advance only through steps(). Launch force is read as
 * velocity times mass straight after the release, before a physics step can change it. A press
 * counts only while the frog rests, so settle() separates one jump from the next.
 */
#include "FrogScene.h"

namespace frogtest {
namespace {

using ChargeJump = FrogScene;

// The force is 5 plus 0.5 per held step, capped at 36: 30 steps give 20, 62 reach exactly 36, and
// 100 would give 55 but launch with 36. The side is split at x = 540, half the 1080 pixel width.
TEST_F(ChargeJump, ReleaseImpulseIsTheClampedChargeTowardsThePressedSide) {
    struct Case {
        const char* name;
        int heldSteps;
        float touchX;
        float force;
        float side;
    };
    const Case cases[] = {
        {"tap before any step", 0, 800, 5, 1},
        {"one step", 1, 800, 5.5f, 1},
        {"thirty steps", 30, 800, 20, 1},
        {"62 steps reach the top", 62, 800, 36, 1},
        {"longer holds stay at the top", 100, 800, 36, 1},
        {"left half", 10, 200, 10, -1},
        {"exact integer half jumps right", 10, 540, 10, 1},
        {"one pixel left of the half", 10, 539, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        // settle() gives up after its step limit without failing, so this stops a case that would
        // start in the air.
        ASSERT_FALSE(pc->isJumping());
        press({c.touchX, 1600});
        steps(c.heldSteps);
        // The charge grows without bound while held; only the release clamps it.
        EXPECT_FLOAT_EQ(pc->jumpForce(), 5 + 0.5f * static_cast<float>(c.heldSteps));
        // Subtracting the velocity from before the release leaves the impulse alone, whatever
        // motion the resting body still had.
        Vec2 v0 = rb->velocity();
        release();
        Vec2 dv = rb->velocity() - v0;
        const float mass = rb->mass;
        EXPECT_NEAR(dv.y * mass, c.force, 1e-3f);
        EXPECT_NEAR(dv.x * mass, 0.25f * c.force * c.side, 1e-3f);
        EXPECT_FLOAT_EQ(pc->jumpForce(), 5);
        EXPECT_FALSE(pc->IsHold());
        auto* container = frogObject->getComponentInChildren<CharacterContainer>();
        // The facing is a mirrored x scale on the container, -1 for a jump to the left.
        EXPECT_EQ(container->transform().localScale(), (Vec3{c.side, 1, 1}));
        settle();
    }
}

TEST_F(ChargeJump, TiltedFrogJumpsAlongItsOwnUpAxis) {
    frogObject->transform().setRotation(90); // up now points to world -x
    // No physics step runs between the rotation and the reading, so floor contact cannot disturb
    // the tilted body.
    press(kRightSide);
    release();
    Vec2 v = rb->velocity() * rb->mass;
    // up (-1, 0) + (0.25, 0), times the start charge 5
    EXPECT_NEAR(v.x, -3.75f, 1e-3f);
    EXPECT_NEAR(v.y, 0, 1e-3f);
}

TEST_F(ChargeJump, PressOverTheInterfaceClicksAndStartsNoCharge) {
    press(kOnButton);
    EXPECT_FALSE(pc->IsHold());
    // The pool counts units in use as well, so 0 means no jump effect was ever requested.
    EXPECT_EQ(pooledJumpFx(), 0);
    EXPECT_TRUE(effectPlaying());  // the click, as a one-shot...
    EXPECT_EQ(effectClip(), "");   // ...that leaves the effect player's own clip alone
    // A running charge would reach 7.5 in these five steps.
    steps(5);
    EXPECT_FLOAT_EQ(pc->jumpForce(), 5);
    release();
    EXPECT_EQ(save().JumpTimes(), 0);
    EXPECT_FLOAT_EQ(rb->velocity().y, 0);
}

TEST_F(ChargeJump, ReleaseOverTheInterfaceIsIgnoredAndTheChargeGoesOn) {
    press(kRightSide);
    steps(10);
    // The press began off the button, so it is the position at release that gets the release
    // ignored.
    touch.move(kOnButton);
    release();
    EXPECT_TRUE(pc->IsHold());
    EXPECT_EQ(save().JumpTimes(), 0);
    steps(10);
    EXPECT_FLOAT_EQ(pc->jumpForce(), 15);
    // The next release away from the interface (after a new press) launches the whole charge.
    press(kRightSide);
    // The new press keeps the 15 already charged, and two more steps make it 16.
    steps(2);
    release();
    EXPECT_NEAR(rb->velocity().y * rb->mass, 16, 1e-3f);
    EXPECT_EQ(save().JumpTimes(), 1);
}

TEST_F(ChargeJump, InputWhileAirborneIsIgnored) {
    // A press while the frog still moves: sideways faster than 0.1 or vertically faster than 0.5.
    struct Case {
        Vec2 velocity;
        bool ignored;
    };
    // The negative case shows that falling counts like rising; the last one stays below both
    // limits.
    for (Case c : {Case{{0.2f, 0}, true}, Case{{0, 0.6f}, true}, Case{{0, -0.6f}, true}, Case{{0.05f, 0.3f}, false}}) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << "," << c.velocity.y);
        settle();
        rb->setVelocity(c.velocity);
        // Gravity would change the vertical speed during the step and blur the limit under test.
        rb->gravityScale = 0;
        // press() runs no physics step, so the controller needs this one to notice the new
        // velocity.
        step();
        press(kRightSide);
        EXPECT_EQ(pc->IsHold(), !c.ignored);
        // settle() needs gravity again to bring the frog back to the floor.
        rb->gravityScale = 3.7f;
        release();
        settle();
    }
}

TEST_F(ChargeJump, ReleaseWhileAirborneLeavesTheChargeRunningUntilLanded) {
    press(kRightSide);
    steps(4);
    // The ground drops away under a charging frog.
    rb->setVelocity({0, -3});
    step();
    ASSERT_TRUE(pc->isJumping());
    release();
    EXPECT_TRUE(pc->IsHold());
    EXPECT_EQ(save().JumpTimes(), 0);
    settle();
    press(kRightSide); // a press while holding does not restart the charge's force
    release();
    // Five held steps already make 7.5 and settling adds more, while a restarted charge would
    // launch with just 5.
    EXPECT_GT(rb->velocity().y * rb->mass, 7.5f);
    EXPECT_EQ(save().JumpTimes(), 1);
}

TEST_F(ChargeJump, StopPlayerInputFreezesEverything) {
    press(kRightSide);
    steps(6);
    const float force = pc->jumpForce();
    const float hold = pc->holdDuration();
    const bool nearOn = nearCamOn();
    const float trail = pc->tuoweiFX->rateOverTime;
    frogAni->SetFloat("HoldDuration", -1); // a marker the controller would overwrite
    // A resting frog saves its position on each step, so this impossible position survives only if
    // saving stops too.
    save().frogPos = {99, 99, 0};

    DynamicGameData::StopPlayerInput = true;
    steps(20);
    release();
    press(kRightSide);
    steps(5);
    EXPECT_FLOAT_EQ(pc->jumpForce(), force);
    EXPECT_FLOAT_EQ(pc->holdDuration(), hold);
    EXPECT_EQ(nearCamOn(), nearOn);
    EXPECT_FLOAT_EQ(pc->tuoweiFX->rateOverTime, trail);
    EXPECT_FLOAT_EQ(frogAni->GetFloat("HoldDuration"), -1);
    EXPECT_EQ(save().frogPos, (Vec3{99, 99, 0}));
    EXPECT_EQ(save().JumpTimes(), 0);
    EXPECT_TRUE(pc->IsHold());

    DynamicGameData::StopPlayerInput = false;
    // The press made during the freeze left the finger down, so lifting it now is a fresh release
    // that launches the kept charge.
    touch.release();
    inputOnly();
    EXPECT_EQ(save().JumpTimes(), 1);
}

TEST_F(ChargeJump, CountsOneJumpPerAcceptedReleaseAndSendsFirstJumpOnce) {
    jump(kRightSide, 3);
    settle();
    press(kOnButton); // ignored press: its release ends nothing
    release();
    jump(kLeftSide, 3);
    settle();
    EXPECT_EQ(save().JumpTimes(), 2);
    // The listener added in SetUp counts the events; the second jump must not send another.
    EXPECT_EQ(firstJumps, 1);
    EXPECT_TRUE(pc->firstJumpSent());
}

TEST_F(ChargeJump, ChargingSwitchesTheNearCameraUnlessASideCameraIsLive) {
    struct Case {
        const char* side;
        bool nearWhileCharging;
    };
    for (Case c : {Case{"none", true}, Case{"rightCam", false}, Case{"leftCam", false}}) {
        SCOPED_TRACE(c.side);
        // Wrapping in std::string compares the text; comparing two char pointers would compare
        // addresses.
        rig.rightCam->object().setActive(std::string(c.side) == "rightCam");
        rig.leftCam->object().setActive(std::string(c.side) == "leftCam");
        rig.nearCam->object().setActive(false);
        press(kRightSide);
        step();
        EXPECT_EQ(nearCamOn(), c.nearWhileCharging);
        release();
        settle();
        EXPECT_FALSE(nearCamOn());
    }
}

TEST_F(ChargeJump, ChargeSoundIsTheOneShotThenTheLoop) {
    press(kRightSide);
    EXPECT_EQ(effectClip(), "storage");
    EXPECT_FALSE(audio.effect->loop);
    const float storageLength = res.clipDic["storage"]->length;
    // The cast rounds down, so the extra steps carry playback past the end of the clip.
    steps(static_cast<int>(storageLength / kStep) + 3);
    EXPECT_EQ(effectClip(), "storageKeep");
    EXPECT_TRUE(audio.effect->loop);
    release();
    // The jump sound plays once; when it is over nothing sounds, so the loop was stopped.
    EXPECT_TRUE(effectPlaying());
    steps(static_cast<int>(res.clipDic["jump"]->length / kStep) + 3);
    EXPECT_FALSE(effectPlaying());
}

TEST_F(ChargeJump, TrailAndRestingPositionFollowTheFlight) {
    // With a rate of 0 the airborne and resting checks below could not be told apart.
    const float rate = pc->trailEmission();
    ASSERT_GT(rate, 0);
    jump(kRightSide, 20);
    const Vec3 takeOff = save().frogPos;
    int airborneSteps = 0;
    for (int i = 0; i < 400; ++i) {
        // The controller reads the frog before the step's simulation moves it.
        const Vec3 before = frogObject->transform().position();
        step();
        if (pc->isJumping()) {
            ++airborneSteps;
            EXPECT_FLOAT_EQ(pc->tuoweiFX->rateOverTime, rate);
            EXPECT_EQ(save().frogPos, takeOff);
        } else {
            EXPECT_FLOAT_EQ(pc->tuoweiFX->rateOverTime, 0);
            EXPECT_EQ(save().frogPos, before);
        }
    }
    // Without enough airborne steps the flight branch above would hardly have been tested.
    EXPECT_GT(airborneSteps, 20);
    EXPECT_GT(save().frogPos.x, takeOff.x + 1);
}

TEST_F(ChargeJump, AnimatorFollowsTheCharge) {
    step();
    EXPECT_TRUE(frogAni->GetBool("IsGround"));
    press(kRightSide);
    steps(10);
    EXPECT_NEAR(frogAni->GetFloat("HoldDuration"), 10 * kStep, 1e-4f);
    EXPECT_EQ(frogAni->currentStateName(), "Charge");
    release();
    // Taken before the step because the animator receives the speed the controller reads before
    // the simulation applies gravity.
    const float launch = rb->velocity().y;
    step();
    EXPECT_FALSE(frogAni->GetBool("IsGround"));
    EXPECT_FLOAT_EQ(frogAni->GetFloat("Velocity"), launch);
    EXPECT_FLOAT_EQ(frogAni->GetFloat("HoldDuration"), 0);
    EXPECT_EQ(frogAni->currentStateName(), "Rise");
    settle();
    // settle() returns after five still steps, so these give the animator time to get back to
    // Idle.
    steps(30);
    EXPECT_TRUE(frogAni->GetBool("IsGround"));
    EXPECT_EQ(frogAni->currentStateName(), "Idle");
}

} // namespace
} // namespace frogtest
