#include "FrogScene.h"

namespace frogtest {
namespace {

using JumpEffect = FrogScene;

TEST_F(JumpEffect, FollowsTheChargeStaysAtTheTakeOffAndReturnsAfterLanding) {
    press(kRightSide);
    JumpFxUnit* fx = pc->jumpFXUnit();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->transform().parent(), &frogObject->transform());
    EXPECT_TRUE(fx->sorb->isEmitting());
    EXPECT_FLOAT_EQ(fx->sorb->rateOverTime, fx->defaultEmission());
    steps(30);
    release();
    EXPECT_EQ(fx->transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(fx->sorb->rateOverTime, 0);
    const Vec3 takeOff = fx->transform().position();

    // In flight the unit stays where the jump began; each airborne step restarts its linger.
    int landedAt = -1;
    for (int i = 0; i < 600 && landedAt < 0; ++i) {
        step();
        ASSERT_TRUE(fx->object().activeSelf());
        EXPECT_EQ(fx->transform().position(), takeOff);
        if (!pc->isJumping()) landedAt = i;
    }
    ASSERT_GE(landedAt, 0);
    // About 0.48 s after the last airborne step (its last Stop) the unit is back in the pool.
    int sinceLastStop = 1; // the landing step
    while (fx->object().activeSelf() && sinceLastStop < 100) {
        step();
        ++sinceLastStop;
    }
    EXPECT_NEAR(sinceLastStop * kStep, JumpFxUnit::kLingerSeconds, kStep + 1e-4f);
    EXPECT_EQ(activeJumpFx(), 0);
}

TEST_F(JumpEffect, ANewChargeWhileTheLastEffectLingersTakesASecondUnit) {
    jump(kRightSide, 5);
    settle();
    JumpFxUnit* first = pc->jumpFXUnit();
    ASSERT_TRUE(first && first->object().activeSelf());
    press(kLeftSide);
    JumpFxUnit* second = pc->jumpFXUnit();
    EXPECT_NE(second, first);
    EXPECT_EQ(pooledJumpFx(), 2);
    steps(30);
    EXPECT_FALSE(first->object().activeSelf()); // the first still went back on time
    EXPECT_TRUE(second->object().activeSelf());
    release();
    settle();
    steps(30);
    // Both are free again and the next charge reuses the first in creation order.
    press(kRightSide);
    EXPECT_EQ(pc->jumpFXUnit(), first);
    EXPECT_EQ(pooledJumpFx(), 2);
}

TEST_F(JumpEffect, ACancelledChargeIsCleanedUp) {
    press(kRightSide);
    steps(20);
    JumpFxUnit* fx = pc->jumpFXUnit();
    ASSERT_NE(fx, nullptr);
    ASSERT_TRUE(effectPlaying());

    layers.openLayer("GuideLayer", 1);

    EXPECT_FALSE(pc->IsHold());
    EXPECT_FLOAT_EQ(pc->jumpForce(), 5);
    EXPECT_FALSE(effectPlaying());
    EXPECT_EQ(fx->transform().parent(), nullptr);
    EXPECT_FLOAT_EQ(fx->sorb->rateOverTime, 0);
    steps(2);
    EXPECT_FALSE(nearCamOn());
    EXPECT_FALSE(effectPlaying()); // the charge loop does not come back
    steps(25);
    EXPECT_FALSE(fx->object().activeSelf());
    EXPECT_EQ(save().JumpTimes(), 0);
    EXPECT_FLOAT_EQ(rb->velocity().y, 0);

    // Lifting the finger afterwards does not jump, and the next charge starts from 5.
    release();
    EXPECT_EQ(save().JumpTimes(), 0);
    layers.closeLayer("GuideLayer");
    press(kRightSide);
    release();
    EXPECT_NEAR(rb->velocity().y * rb->mass, 5, 1e-3f);
}

TEST_F(JumpEffect, OpeningALayerWithoutAChargeChangesNothing) {
    layers.openLayer("GuideLayer", 1);
    EXPECT_FALSE(pc->IsHold());
    EXPECT_EQ(pooledJumpFx(), 0);
    layers.closeLayer("GuideLayer");
    const float before = pc->jumpForce();
    EXPECT_FLOAT_EQ(before, 5);
}

TEST_F(JumpEffect, ASecondPressDuringAChargeDoesNotStrandTheFirstEffect) {
    press(kRightSide);
    steps(5);
    JumpFxUnit* first = pc->jumpFXUnit();
    touch.move(kOnButton);
    release(); // over the interface: ignored, the charge goes on
    press(kRightSide);
    JumpFxUnit* second = pc->jumpFXUnit();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->transform().parent(), nullptr);
    steps(30);
    EXPECT_FALSE(first->object().activeSelf());
    EXPECT_TRUE(second->object().activeSelf());
    EXPECT_EQ(second->transform().parent(), &frogObject->transform());
}

} // namespace
} // namespace frogtest
