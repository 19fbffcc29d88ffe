/*
 * Steps small 2D scenes and compares bodies and colliders with results worked out by hand. Frames
 * last 1/60 s while physics advances in fixed steps of 0.02 s, so a single frame may pass without
 * a step; tests that need one step at a known moment run a frame of 0.02 s. Settings and field
 * edits made between steps are taken up by the next step, and the resulting pose goes back to the
 * transform.
 */
#include "PhysicsScene.h"

#include <algorithm>
#include <cmath>

namespace physics_test {
namespace {

using BodyTest = PhysicsScene;

TEST_F(BodyTest, DroppedBoxComesToRestWithVelocityExactlyZero) {
    // The floor's top is at -0.5 + 0.5 = 0, so a box one unit high should rest with its centre at
    // 0.5.
    ground("floor", {0, -0.5f}, {20, 1});
    Rigidbody2D& box = dynamicBox("box", {0.3f, 3});

    int firstRestFrame = -1;
    for (int frame = 0; frame < 180; ++frame) {
        frames(1);
        float vy = box.velocity().y;
        // The height test keeps the start out: the box begins at y 3 and may still read zero
        // velocity before its first step.
        if (firstRestFrame < 0 && vy == 0.0f && box.position().y < 1) firstRestFrame = frame;
        // Once resting it must stay resting: no flicker between 0 and residue.
        if (firstRestFrame >= 0) {
            ASSERT_EQ(vy, 0.0f) << "frame " << frame;
        }
    }
    ASSERT_GE(firstRestFrame, 0);
    // Resting is reported as soon as the box lands, not only once Box2D puts it to sleep.
    EXPECT_LT(firstRestFrame, 60 + 20);
    EXPECT_EQ(box.velocity().x, 0.0f);
    EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
    // The pose was written back to the transform.
    EXPECT_FLOAT_EQ(box.transform().position().y, box.position().y);
}

TEST_F(BodyTest, BodyInMidAirNeverReadsZeroAtTheTopOfItsFlight) {
    physics.setGravity({0, -9.81f});
    Rigidbody2D& b = ball("ball", {0, 0});
    // After ten steps the upward speed is only 5e-5: small, but the ball is flying.
    b.setVelocity({0, 9.81f * 0.02f * 10 + 5e-5f});
    // Each step takes 9.81 * 0.02 = 0.1962 off the speed, so the top is reached after ten steps,
    // about 12 frames; 40 frames go on well into the fall.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        ASSERT_NE(b.velocity().y, 0.0f) << "frame " << i;
    }
}

TEST_F(BodyTest, ForcesAndImpulsesUseTheGivenMass) {
    physics.setGravity({0, 0});
    struct Case {
        float mass;
        ForceMode2D mode;
        Vec2 push;
        // An impulse changes velocity by push / mass, 10 / 2 = 5; a force also by the step's
        // length, 100 / 2 * 0.02 = 1.
        Vec2 velocityAfterOneStep;
    } cases[] = {
        {2, ForceMode2D::Impulse, {0, 10}, {0, 5}},
        {0.5f, ForceMode2D::Impulse, {3, 0}, {6, 0}},
        {2, ForceMode2D::Force, {100, 0}, {1, 0}}, // a = 50, one step of 0.02 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        Rigidbody2D& rb = dynamicBox("box" + std::to_string(c.mass), {0, 0});
        rb.mass = c.mass;
        // Two frames last 0.033 s, enough for at least one step; a single frame might not contain
        // one.
        frames(2); // settings reach the body at the next step
        rb.AddForce(c.push, c.mode);
        engine.runFrame(0.02f);
        EXPECT_NEAR(rb.velocity().x, c.velocityAfterOneStep.x, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, c.velocityAfterOneStep.y, 1e-4f);
        // A force pushes for one step only; the next step finds none left.
        engine.runFrame(0.02f);
        EXPECT_NEAR(rb.velocity().x, c.velocityAfterOneStep.x, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, c.velocityAfterOneStep.y, 1e-4f);
        // The next box is placed at the same spot, so this one has to leave the world first.
        rb.object().setActive(false);
    }
}

TEST_F(BodyTest, KinematicMovePositionArrivesAtTheTargetAndKeepsItsVelocity) {
    SceneObject& o = object("lift", {0, 0});
    auto& rb = o.addComponent<Rigidbody2D>();
    rb.bodyType = RigidbodyType2D::Kinematic;
    o.addComponent<BoxCollider2D>();
    frames(1);
    rb.MovePosition({0.5f, 0.25f});
    // Covering 0.5 in 0.02 s takes 25 units a second; that speed serves the move only and must not
    // show in velocity() afterwards.
    engine.runFrame(0.02f);
    EXPECT_FLOAT_EQ(rb.position().x, 0.5f);
    EXPECT_FLOAT_EQ(rb.position().y, 0.25f);
    EXPECT_FLOAT_EQ(o.transform().position().x, 0.5f);
    EXPECT_EQ(rb.velocity(), Vec2(0, 0));
    engine.runFrame(0.02f);
    EXPECT_FLOAT_EQ(rb.position().x, 0.5f);
}

// Moves its object back and forth by code, as moving platforms do.
struct Shuttle : Component {
    float speed = 4, minX = -3, maxX = 3, dir = 1;
    // A step covers 4 * 0.02 = 0.08. From 0 the platform is at 2.96 after 37 steps, and the 38th
    // would give 3.04, so it is set to 3 and turned around. Landing exactly on the ends is what
    // lets the carry test expect -3 and 3.
    void fixedUpdate(float dt) override {
        Vec3 p = transform().position();
        p.x += dir * speed * dt;
        if (p.x >= maxX) p.x = maxX, dir = -1;
        if (p.x <= minX) p.x = minX, dir = 1;
        transform().setPosition(p);
    }
};

// The parameter tells whether the platform gets a kinematic body of its own (true) or only a
// collider (false).
class CarryTest : public PhysicsScene, public ::testing::WithParamInterface<bool> {};

TEST_P(CarryTest, BoxParentedUnderAShuttleRidesAlongWithoutSlidingOff) {
    ground("floor", {0, -10}, {40, 1});
    SceneObject& platform = object("platform", {0, 0});
    if (GetParam()) platform.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
    platform.addComponent<BoxCollider2D>().size = {4, 0.5f};
    platform.addComponent<Shuttle>();

    // The platform's top is at 0.25 and half the box is 0.5, so 0.76 starts the box 0.01 above
    // contact.
    SceneObject& box = object("box", {0.5f, 0.76f}, &platform);
    auto& rb = box.addComponent<Rigidbody2D>();
    box.addComponent<BoxCollider2D>().size = {1, 1};

    frames(30);
    // Taken after half a second, once the box has settled, so that the landing does not count as
    // sliding.
    float localX = box.transform().localPosition().x;
    float minX = 0, maxX = 0;
    // 1.5 s per leg: four legs, with turns at both ends.
    for (int i = 0; i < 6 * 60; ++i) {
        frames(1);
        minX = std::min(minX, platform.transform().position().x);
        maxX = std::max(maxX, platform.transform().position().x);
        ASSERT_NEAR(box.transform().localPosition().x, localX, 0.05f) << "frame " << i;
        ASSERT_NEAR(box.transform().position().y, 0.76f, 0.05f) << "frame " << i;
        // The body's own position is compared too, since the transform could follow its parent
        // while the body stayed behind.
        ASSERT_NEAR(rb.position().x, platform.transform().position().x + localX, 0.05f);
    }
    // The platform really went from end to end (its own body did not pull it back).
    EXPECT_FLOAT_EQ(minX, -3);
    EXPECT_FLOAT_EQ(maxX, 3);
}

INSTANTIATE_TEST_SUITE_P(StaticOrKinematicPlatform, CarryTest, ::testing::Bool());

TEST_F(BodyTest, ChildCollidersJoinTheNearestBodyAndMoveWithIt) {
    SceneObject& frog = object("frog", {0, 5});
    auto& rb = frog.addComponent<Rigidbody2D>();
    // The feet sit 0.5 to the right of the body's centre; without this the landing could tip the
    // frog and move them sideways.
    rb.freezeRotation = true;
    SceneObject& feet = object("feet", {0.5f, 4.5f}, &frog);
    auto& feetBox = feet.addComponent<BoxCollider2D>();
    feetBox.size = {1, 1};
    ground("floor", {0, -0.5f}, {20, 1});

    EXPECT_EQ(feetBox.attachedRigidbody(), &rb);
    seconds(2);
    // The child box, one unit below the centre plus half its height, rests on the floor.
    EXPECT_NEAR(feetBox.bounds().min.y, 0, 0.03f);
    // The feet's centre is 0.5 below the body and half their height is another 0.5, which puts the
    // body at 1.
    EXPECT_NEAR(rb.position().y, 0.5f + 0.5f, 0.03f);
    EXPECT_NEAR(feet.transform().position().x, 0.5f, 1e-4f);

    // Turning the body off: the collider stays in the scene as a static one.
    rb.setEnabled(false);
    EXPECT_EQ(feetBox.attachedRigidbody(), nullptr);
    EXPECT_TRUE(feetBox.simulated());
}

TEST_F(BodyTest, CollidersFollowOffsetAndLossyScale) {
    struct Case {
        const char* name;
        std::function<Collider2D&(SceneObject&)> make;
        Vec3 parentScale;
        // Scale applies to size and offset alike: with (2, 3) the box of 2 by 1 becomes 4 by 3 and
        // its offset 1 becomes 2, giving x from 10 to 14. With -1 the offset turns to -1 while the
        // size stays positive, giving 8 to 10.
        Bounds2D expected; // object at (10, 0)
    } cases[] = {
        {"box",
         [](SceneObject& o) -> Collider2D& {
             auto& c = o.addComponent<BoxCollider2D>();
             c.size = {2, 1};
             c.offset = {1, 0};
             return c;
         },
         {2, 3, 1},
         {{10 + 2 - 2, -1.5f}, {10 + 2 + 2, 1.5f}}},
        {"flipped box",
         [](SceneObject& o) -> Collider2D& {
             auto& c = o.addComponent<BoxCollider2D>();
             c.size = {2, 1};
             c.offset = {1, 0};
             return c;
         },
         {-1, 1, 1},
         {{10 - 1 - 1, -0.5f}, {10 - 1 + 1, 0.5f}}},
        {"circle grows with the larger scale",
         [](SceneObject& o) -> Collider2D& {
             auto& c = o.addComponent<CircleCollider2D>();
             c.radius = 0.5f;
             return c;
         },
         {1, 3, 1},
         {{10 - 1.5f, -1.5f}, {10 + 1.5f, 1.5f}}},
        {"vertical capsule",
         [](SceneObject& o) -> Collider2D& {
             auto& c = o.addComponent<CapsuleCollider2D>();
             c.size = {1, 3};
             return c;
         },
         {1, 1, 1},
         {{10 - 0.5f, -1.5f}, {10 + 0.5f, 1.5f}}},
        {"horizontal capsule",
         [](SceneObject& o) -> Collider2D& {
             auto& c = o.addComponent<CapsuleCollider2D>();
             c.size = {4, 1};
             c.direction = CapsuleDirection2D::Horizontal;
             return c;
         },
         {1, 1, 1},
         {{10 - 2, -0.5f}, {10 + 2, 0.5f}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& parent = object(std::string("parent ") + c.name, {0, 0});
        // Scaled before the child is made, so that the child is placed at x 10 under this scale;
        // scaling later would multiply its distance from the parent as well.
        parent.transform().setLocalScale(c.parentScale);
        SceneObject& o = object(c.name, {10, 0}, &parent);
        Collider2D& col = c.make(o);
        physics.syncTransforms();
        Bounds2D b = col.bounds();
        EXPECT_NEAR(b.min.x, c.expected.min.x, 1e-4f);
        EXPECT_NEAR(b.min.y, c.expected.min.y, 1e-4f);
        EXPECT_NEAR(b.max.x, c.expected.max.x, 1e-4f);
        EXPECT_NEAR(b.max.y, c.expected.max.y, 1e-4f);
        // A later change of scale reaches the shape at the next step.
        parent.transform().setLocalScale({c.parentScale.x * 2, c.parentScale.y * 2, 1});
        frames(1);
        // Only the size is compared, because doubling the parent's scale also moves the child away
        // from x 10.
        EXPECT_NEAR(col.bounds().size().y, c.expected.size().y * 2, 1e-3f);
        parent.setActive(false);
    }
}

// Fields edited at run time reach the shape with the next step, for every collider type; the
// point (1.2, 0) lies outside each shape before the edit and inside after it.
TEST_F(BodyTest, ShapeFieldsEditedAtRunTimeReshapeTheColliderAtTheNextStep) {
    struct Case {
        const char* name;
        std::function<Collider2D&(SceneObject&)> make;
        std::function<void(Collider2D&)> edit;
    } cases[] = {
        {"box size", [](SceneObject& o) -> Collider2D& { return o.addComponent<BoxCollider2D>(); },
         [](Collider2D& c) { static_cast<BoxCollider2D&>(c).size = {3, 1}; }},
        {"box offset", [](SceneObject& o) -> Collider2D& { return o.addComponent<BoxCollider2D>(); },
         [](Collider2D& c) { c.offset = {1.2f, 0}; }},
        {"circle radius", [](SceneObject& o) -> Collider2D& { return o.addComponent<CircleCollider2D>(); },
         [](Collider2D& c) { static_cast<CircleCollider2D&>(c).radius = 1.5f; }},
        {"capsule turned",
         [](SceneObject& o) -> Collider2D& {
             auto& c = o.addComponent<CapsuleCollider2D>();
             c.size = {0.5f, 3};
             return c;
         },
         [](Collider2D& c) { static_cast<CapsuleCollider2D&>(c).direction = CapsuleDirection2D::Horizontal; }},
        {"capsule widened",
         [](SceneObject& o) -> Collider2D& { return o.addComponent<CapsuleCollider2D>(); },
         [](Collider2D& c) { static_cast<CapsuleCollider2D&>(c).size = {3, 1}; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for each case, so no earlier shape can be found at the point or stop
        // the probe.
        Engine e;
        Physics2D& world = e.addSystem<Physics2D>();
        world.setGravity({0, 0});
        Collider2D& col = c.make(e.createObject(c.name));
        for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60.0f);
        ASSERT_EQ(world.overlapPoint({1.2f, 0}), nullptr);
        // Through a second, moving body as well: the step itself (not only a query) must see it.
        SceneObject& probe = e.createObject("probe");
        probe.transform().setPosition({1.2f, 4, 0});
        auto& rb = probe.addComponent<Rigidbody2D>();
        rb.gravityScale = 0;
        // From y 4 at 6 units a second the probe, 0.1 in radius, meets a top edge at 0.5 after 3.4
        // / 6 = 0.57 s, 34 frames out of the 60 allowed. If it met nothing, it would end near -2
        // and fail the checks below.
        rb.setVelocity({0, -6});
        probe.addComponent<CircleCollider2D>().radius = 0.1f;
        c.edit(col);
        for (int i = 0; i < 60 && !col.IsTouching(*probe.getComponent<Collider2D>()); ++i) e.runFrame(1.0f / 60.0f);
        EXPECT_TRUE(col.IsTouching(*probe.getComponent<Collider2D>()));
        EXPECT_GT(probe.transform().position().y, -0.5f); // stopped on the new outline
        EXPECT_EQ(world.overlapPoint({1.2f, 0}), &col);
    }
}

TEST_F(BodyTest, InterpolatingBodyIsDrawnBetweenItsLastTwoSteps) {
    physics.setGravity({0, 0});
    Rigidbody2D& smooth = ball("smooth", {0, 0});
    smooth.interpolate = true;
    Rigidbody2D& plain = ball("plain", {0, 2});
    smooth.setVelocity({3, 0});
    plain.setVelocity({3, 0});
    frames(3);
    for (int i = 0; i < 12; ++i) {
        frames(1);
        float alpha = engine.fixedStepAlpha();
        float curr = smooth.position().x;
        float prev = curr - 3 * 0.02f;
        // The offset is relative to the current position and so not positive here: with alpha 0.25
        // the drawn point is 0.015 past prev, and 0.015 - 0.06 = -0.045.
        EXPECT_NEAR(smooth.transform().renderOffset().x, (prev + (curr - prev) * alpha) - curr, 1e-4f) << i;
        EXPECT_EQ(plain.transform().renderOffset(), Vec3{});
    }
    smooth.interpolate = false;
    frames(1);
    EXPECT_EQ(smooth.transform().renderOffset(), Vec3{});
}

TEST_F(BodyTest, DeactivatedBodiesLeaveTheSimulationAndComeBack) {
    ground("floor", {0, -0.5f}, {20, 1});
    Rigidbody2D& box = dynamicBox("box", {0, 3});
    int withBox = physics.bodyCount();
    box.object().setActive(false);
    // Counted relative to withBox, which includes the floor, and without running a frame: the body
    // leaves at once.
    EXPECT_EQ(physics.bodyCount(), withBox - 1);
    seconds(1);
    EXPECT_FLOAT_EQ(box.transform().position().y, 3); // nothing moved it while away
    box.object().setActive(true);
    EXPECT_EQ(physics.bodyCount(), withBox);
    seconds(2);
    EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
}

} // namespace
} // namespace physics_test
