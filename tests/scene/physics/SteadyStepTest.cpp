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
