// The step reuses its lists and skips what did not change; these pin down the cases where
// such shortcuts would go wrong: bodies leaving rest, colliders carried by a moved parent,
// and who hears a callback when a hook adds or removes receivers.
#include "PhysicsScene.h"

#include <cmath>

namespace physics_test {
namespace {

using SteadyStepTest = PhysicsScene;

// Moves its object by code inside every fixed step, as a platform script does.
struct Pusher : Component {
    Vec2 perStep{};
    void fixedUpdate(float) override {
        Vec3 p = transform().position();
        transform().setPosition({p.x + perStep.x, p.y + perStep.y, p.z});
    }
};

TEST_F(SteadyStepTest, BodyAtRestStartsMovingAgainWhenItsWorldChanges) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody2D& box, BoxCollider2D& floor)> change;
        bool falls; // otherwise it is expected to slide along +x
    } cases[] = {
        {"floor moved away by code", [](Rigidbody2D&, BoxCollider2D& f) { f.transform().setPosition({0, -20, 0}); }, true},
        {"floor deactivated", [](Rigidbody2D&, BoxCollider2D& f) { f.object().setActive(false); }, true},
        {"floor shrunk to a sliver elsewhere", [](Rigidbody2D&, BoxCollider2D& f) {
             f.size = {1, 1};
             f.offset = {30, 0};
         }, true},
        {"velocity set", [](Rigidbody2D& b, BoxCollider2D&) { b.setVelocity({2, 0}); }, false},
        {"impulse", [](Rigidbody2D& b, BoxCollider2D&) { b.AddForce({2, 0}, ForceMode2D::Impulse); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        e.addSystem<Physics2D>();
        SceneObject& floorObj = e.createObject("floor");
        floorObj.transform().setPosition({0, -0.5f, 0});
        auto& floor = floorObj.addComponent<BoxCollider2D>();
        floor.size = {40, 1};
        SceneObject& boxObj = e.createObject("box");
        boxObj.transform().setPosition({0, 2, 0});
        auto& box = boxObj.addComponent<Rigidbody2D>();
        boxObj.addComponent<BoxCollider2D>();
        // Long enough for Box2D to put the box to sleep.
        for (int i = 0; i < 150; ++i) e.runFrame(1.0f / 60.0f);
        ASSERT_EQ(box.velocity().y, 0.0f);
        ASSERT_FALSE(box.isAwake());
        Vec3 rest = boxObj.transform().position();

        c.change(box, floor);
        for (int i = 0; i < 30; ++i) e.runFrame(1.0f / 60.0f);
        Vec3 now = boxObj.transform().position();
        if (c.falls) {
            EXPECT_LT(now.y, rest.y - 0.5f);
            EXPECT_LT(box.velocity().y, 0.0f);
        } else {
            EXPECT_GT(now.x, rest.x + 0.2f);
            EXPECT_NEAR(now.y, rest.y, 0.01f);
        }
        // The transform is the body's pose, not a stale copy.
        EXPECT_FLOAT_EQ(now.x, box.position().x);
        EXPECT_FLOAT_EQ(now.y, box.position().y);
    }
}

// A trigger two levels below a body that code moves every step: its shape must follow the
// moved ancestors each step, and it must meet what lies in its way.
TEST_F(SteadyStepTest, TriggerUnderACarrierMovedEveryStepFollowsAndMeetsWhatItReaches) {
    physics.setGravity({0, 0});
    SceneObject& rig = object("rig", {-6, 0});
    rig.transform().setLocalScale({2, 1, 1});
    rig.addComponent<Pusher>().perStep = {0.05f, 0};
    SceneObject& carrier = object("carrier", {-6, 0}, &rig);
    carrier.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
    SceneObject& arm = object("arm", {-6, 0}, &carrier);
    arm.transform().setLocalPosition({1, 0, 0}); // two world units ahead: the rig is stretched
    auto& sensor = arm.addComponent<BoxCollider2D>();
    sensor.isTrigger = true;
    sensor.size = {0.5f, 0.5f};
    Rigidbody2D& target = ball("target", {0, 0});
    auto& targetLog = target.object().addComponent<Recorder>();

    int enteredAt = -1;
    for (int step = 0; step < 200 && enteredAt < 0; ++step) {
        frames(1);
        Bounds2D b = sensor.bounds();
        float expectedCenter = rig.transform().position().x + 2;
        ASSERT_NEAR(b.center().x, expectedCenter, 1e-4f) << "step " << step;
        ASSERT_NEAR(b.extents().x, 0.5f, 1e-4f) << "step " << step; // scaled by the rig
        if (targetLog.count("triggerEnter") > 0) enteredAt = step;
    }
    ASSERT_GE(enteredAt, 0) << "the carried trigger never reached the ball";
    // It met the ball when it got there, not before.
    EXPECT_NEAR(sensor.bounds().max.x, -0.25f, 0.2f);
}

// A ledge moved by code every step, with a box standing on it as its child (carried by the
// parent, as the game carries the frog) and another box resting on the ground far away.
TEST_F(SteadyStepTest, LedgeMovedByCodeCarriesItsRiderAndLeavesSleepersElsewhereAlone) {
    ground("floor", {0, -0.5f}, {80, 1});
    SceneObject& ledge = object("ledge", {-10, 3});
    ledge.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
    ledge.addComponent<BoxCollider2D>().size = {4, 0.5f};
    auto& push = ledge.addComponent<Pusher>();
    Rigidbody2D& rider = dynamicBox("rider", {-10, 3.75f});
    auto& riderLog = rider.object().addComponent<Recorder>();
    Rigidbody2D& sleeper = dynamicBox("sleeper", {20, 0.5f});
    frames(150);
    ASSERT_FALSE(sleeper.isAwake());
    ASSERT_EQ(riderLog.count("collisionEnter"), 1);
    rider.transform().setParent(&ledge.transform(), true);

    push.perStep = {0.03f, 0};
    const Vec3 sleeperAt = sleeper.transform().position();
    const float offset = rider.transform().position().x - ledge.transform().position().x;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_NEAR(rider.transform().position().x - ledge.transform().position().x, offset, 1e-3f) << "frame " << i;
        ASSERT_NEAR(rider.transform().position().y, 3.75f, 0.02f) << "frame " << i;
        // The transform and the body agree: the carried pose reached Box2D.
        ASSERT_FLOAT_EQ(rider.position().x, rider.transform().position().x) << "frame " << i;
        ASSERT_FALSE(sleeper.isAwake()) << "frame " << i;
    }
    EXPECT_GT(ledge.transform().position().x, -10 + 0.03f * 90);
    EXPECT_EQ(sleeper.transform().position(), sleeperAt);
    // Carried along, its contact with the ledge never broke off.
    EXPECT_EQ(riderLog.kinds(), std::vector<std::string>{"collisionEnter"});

    // Pushing the ledge into the sleeper wakes it.
    ledge.transform().setPosition({20, 0.5f + 0.5f + 0.25f - 0.05f, 0});
    frames(2);
    EXPECT_TRUE(sleeper.isAwake());
}

// A collider below its body keeps its shape while the two move together, but moving it
// within the body (or scaling it) reshapes the body.
TEST_F(SteadyStepTest, ColliderMovedWithinItsBodyIsReshapedButOneCarriedAlongIsNot) {
    physics.setGravity({0, 0});
    SceneObject& body = object("body", {0, 0});
    body.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
    SceneObject& part = object("part", {1, 0}, &body);
    auto& box = part.addComponent<BoxCollider2D>();
    frames(1);
    struct Case {
        const char* name;
        std::function<void()> change;
        Vec2 center, extents;
    } cases[] = {
        {"both moved", [&] { body.transform().setPosition({5, 2, 0}); }, {6, 2}, {0.5f, 0.5f}},
        {"part moved within", [&] { part.transform().setLocalPosition({-1, 1, 0}); }, {4, 3}, {0.5f, 0.5f}},
        {"part scaled", [&] { part.transform().setLocalScale({3, 1, 1}); }, {4, 3}, {1.5f, 0.5f}},
        {"body turned", [&] { body.transform().setRotation(90); }, {4, 1}, {0.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        frames(1);
        Bounds2D b = box.bounds();
        EXPECT_NEAR(b.center().x, c.center.x, 1e-4f);
        EXPECT_NEAR(b.center().y, c.center.y, 1e-4f);
        EXPECT_NEAR(b.extents().x, c.extents.x, 1e-4f);
        EXPECT_NEAR(b.extents().y, c.extents.y, 1e-4f);
        EXPECT_EQ(physics.raycast({c.center.x, c.center.y + 5}, {0, -1})->collider, &box);
    }
}

TEST_F(SteadyStepTest, ReceiversAddedOrRemovedByAHookFollowTheObjectFromTheNextCallback) {
    physics.setGravity({0, 0});
    BoxCollider2D& area = ground("area", {0, 0}, {4, 4}, "Trigger");
    area.isTrigger = true;
    auto& first = area.object().addComponent<Recorder>();
    auto& doomed = area.object().addComponent<Recorder>();
    ball("frog", {0, 0});
    Recorder* late = nullptr;
    float addedAt = -1;
    std::vector<float> doomedHeard; // kept outside: the component itself goes at the frame's end
    doomed.react = [&](const std::string& kind, Collider2D&) {
        if (kind == "triggerStay") doomedHeard.push_back(engine.fixedTime());
    };
    first.react = [&](const std::string& kind, Collider2D&) {
        if (kind != "triggerStay" || late) return;
        addedAt = engine.fixedTime();
        late = &area.object().addComponent<Recorder>();
        engine.destroy(doomed);
    };
    frames(10);
    ASSERT_NE(late, nullptr);
    ASSERT_FALSE(late->entries.empty());
    // The new one was not there when this stay began; the doomed one still was.
    EXPECT_GT(late->entries.front().fixedTime, addedAt);
    EXPECT_EQ(late->entries.front().kind, "triggerStay");
    int stays = first.count("triggerStay");
    EXPECT_EQ(late->count("triggerStay"), stays - 1);
    ASSERT_FALSE(doomedHeard.empty());
    EXPECT_EQ(doomedHeard.back(), addedAt);
}

} // namespace
} // namespace physics_test
