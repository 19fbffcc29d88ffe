// A physics step in a steady scene (a sleeper, a ledge moved by code carrying a rider, a body
// sitting in a trigger) allocates nothing: the step runs fifty times a second for hours.
#include "PhysicsScene.h"
#include "scene/AllocationCounter.h"

using allocation_counter::allocations;
using allocation_counter::counting;

namespace physics_test {
namespace {

// The newest component, so its fixedUpdate runs last, right before the systems' steps.
struct WatchStart : Component {
    void fixedUpdate(float) override { counting = true; }
};
// Added after the physics system, so it runs once that system's step is over.
struct WatchEnd : EngineSystem {
    long steps = 0;
    void physicsStep(Engine&, float) override {
        counting = false;
        ++steps;
    }
};
struct StayCounter : Component {
    int stays = 0;
    void onTriggerStay2D(Collider2D&) override { ++stays; }
};
struct SteadyShuttle : Component {
    float dir = 1;
    void fixedUpdate(float) override {
        Vec3 p = transform().position();
        if (p.x > 4 || p.x < -4) dir = -dir;
        transform().setPosition({p.x + dir * 0.03f, p.y, 0});
    }
};

TEST(SteadyStepAlloc, AStepInASteadySceneAllocatesNothing) {
    Engine e;
    e.addSystem<Physics2D>();
    auto& watch = e.addSystem<WatchEnd>();
    auto box = [&](const char* name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) -> SceneObject& {
        SceneObject& o = e.createObject(name, parent);
        o.transform().setPosition(Vec3(at));
        o.addComponent<BoxCollider2D>().size = size;
        return o;
    };
    box("floor", {0, -0.5f}, {80, 1});
    box("sleeper", {20, 0.5f}, {1, 1}).addComponent<Rigidbody2D>();
    SceneObject& ledge = box("ledge", {0, 3}, {4, 0.5f});
    ledge.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
    SceneObject& rider = box("rider", {0, 3.75f}, {1, 1});
    rider.addComponent<Rigidbody2D>().freezeRotation = true;
    SceneObject& area = box("area", {-20, 1}, {4, 4});
    area.getComponent<BoxCollider2D>()->isTrigger = true;
    auto& stays = area.addComponent<StayCounter>();
    SceneObject& ball = e.createObject("ball");
    ball.transform().setPosition({-20, 1, 0});
    auto& ballBody = ball.addComponent<Rigidbody2D>();
    ballBody.gravityScale = 0;
    ball.addComponent<CircleCollider2D>().radius = 0.25f;

    for (int i = 0; i < 60; ++i) e.runFrame(1.0f / 60.0f);
    rider.transform().setParent(&ledge.transform(), true);
    ledge.addComponent<SteadyShuttle>();
    e.createObject("watch").addComponent<WatchStart>();
    // Warm up: lists and Box2D's pools reach their size while the ledge goes to and fro.
    for (int i = 0; i < 600; ++i) e.runFrame(1.0f / 60.0f);

    allocations = 0;
    const long stepsBefore = watch.steps;
    const int staysBefore = stays.stays;
    for (int i = 0; i < 600; ++i) e.runFrame(1.0f / 60.0f);
    counting = false;
    ASSERT_GT(watch.steps - stepsBefore, 400);
    ASSERT_GT(stays.stays - staysBefore, 400); // the trigger pair was really being told
    ASSERT_NEAR(rider.transform().position().y, 3.75f, 0.02f); // still carried
    EXPECT_EQ(allocations, 0);
}

} // namespace
} // namespace physics_test
