#include "PhysicsScene.h"

#include <cmath>

namespace physics_test {
namespace {

using TriggerTest = PhysicsScene;

struct PassCase {
    float speed;
};

class PassThroughTest : public PhysicsScene, public ::testing::WithParamInterface<float> {};

TEST_P(PassThroughTest, BodyPassingThroughASensorHearsEnterStayExitOnBothSides) {
    const float speed = GetParam();
    physics.setGravity({0, 0});
    BoxCollider2D& area = ground("area", {0, 0}, {4, 1}, "Trigger");
    area.isTrigger = true;
    auto& areaLog = area.object().addComponent<Recorder>();
    Rigidbody2D& frog = ball("frog", {0, -3}, 0.25f);
    frog.object().tag = "Player";
    auto& frogLog = frog.object().addComponent<Recorder>();
    frog.setVelocity({0, speed});

    seconds(7.0f / speed + 0.5f);

    ASSERT_EQ(areaLog.count("triggerEnter"), 1);
    ASSERT_EQ(areaLog.count("triggerExit"), 1);
    EXPECT_EQ(areaLog.entries.front().otherTag, "Player");
    // One stay per step of overlap, the step of the enter included: the centre is inside the
    // overlap band (half heights plus Box2D's 0.01 skin) for 1.52 / (speed * 0.02) steps.
    int stays = areaLog.count("triggerStay");
    float expected = 1.52f / (speed * 0.02f);
    EXPECT_NEAR(stays, expected, 1.01f);
    EXPECT_EQ(areaLog.entries[0].kind, "triggerEnter");
    EXPECT_EQ(areaLog.entries[1].kind, "triggerStay");
    EXPECT_EQ(areaLog.entries[0].fixedTime, areaLog.entries[1].fixedTime);
    EXPECT_EQ(areaLog.entries.back().kind, "triggerExit");
    // The body's side hears the same story about the area.
    EXPECT_EQ(frogLog.kinds(), areaLog.kinds());
    EXPECT_EQ(frogLog.entries.front().other, "area");
    // Triggers do not stop anything.
    EXPECT_FLOAT_EQ(frog.velocity().y, speed);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PassThroughTest, ::testing::Values(1.0f, 5.0f, 30.0f));

TEST_F(TriggerTest, ContactBeginAndEndReachBothSidesWithTagsAndNormals) {
    BoxCollider2D& floor = ground("floor", {0, -0.5f}, {20, 1});
    floor.object().tag = "Ground";
    auto& floorLog = floor.object().addComponent<Recorder>();
    Rigidbody2D& frog = ball("frog", {0, 2}, 0.5f);
    frog.object().tag = "Player";
    auto& frogLog = frog.object().addComponent<Recorder>();

    seconds(1.5f);
    ASSERT_EQ(floorLog.kinds(), std::vector<std::string>{"collisionEnter"});
    ASSERT_EQ(frogLog.kinds(), std::vector<std::string>{"collisionEnter"});
    const auto& fe = floorLog.entries[0];
    EXPECT_EQ(fe.otherTag, "Player");
    EXPECT_EQ(frogLog.entries[0].otherTag, "Ground");
    ASSERT_TRUE(fe.hadContacts);
    // Normals point from the other collider at the receiver.
    EXPECT_NEAR(frogLog.entries[0].normal.y, 1, 1e-4f);
    EXPECT_NEAR(fe.normal.y, -1, 1e-4f);
    // The frog fell onto the floor: seen from the frog the floor comes up at it.
    EXPECT_GT(frogLog.entries[0].relativeVelocity.y, 4);
    EXPECT_LT(fe.relativeVelocity.y, -4);

    frog.AddForce({0, 10}, ForceMode2D::Impulse);
    seconds(0.5f);
    EXPECT_EQ(floorLog.kinds(), (std::vector<std::string>{"collisionEnter", "collisionExit"}));
    EXPECT_EQ(frogLog.kinds(), (std::vector<std::string>{"collisionEnter", "collisionExit"}));
    EXPECT_FALSE(frogLog.entries[1].hadContacts);
}

TEST_F(TriggerTest, DeactivatingABodyInsideATriggerSendsExitAndNoMoreStays) {
    physics.setGravity({0, 0});
    BoxCollider2D& area = ground("area", {0, 0}, {4, 4}, "Trigger");
    area.isTrigger = true;
    auto& areaLog = area.object().addComponent<Recorder>();
    Rigidbody2D& frog = ball("frog", {0, 0});
    auto& frogLog = frog.object().addComponent<Recorder>();
    frames(3);
    ASSERT_EQ(areaLog.count("triggerEnter"), 1);

    frog.object().setActive(false);
    EXPECT_EQ(areaLog.count("triggerExit"), 1); // at once: no step was under way
    EXPECT_EQ(frogLog.count("triggerExit"), 0); // inactive objects hear nothing
    int stays = areaLog.count("triggerStay");
    frames(5);
    EXPECT_EQ(areaLog.count("triggerStay"), stays);
    EXPECT_FALSE(area.IsTouchingLayers());

    frog.object().setActive(true);
    frames(2);
    EXPECT_EQ(areaLog.count("triggerEnter"), 2);
}

TEST_F(TriggerTest, DeactivationFromInsideACallbackIsDeferredUntilItReturns) {
    physics.setGravity({0, 0});
    BoxCollider2D& area = ground("area", {0, 0}, {4, 4}, "Trigger");
    area.isTrigger = true;
    auto& areaLog = area.object().addComponent<Recorder>();
    Rigidbody2D& frog = ball("frog", {0, 0});
    int inCallback = 0;
    areaLog.react = [&](const std::string& kind, Collider2D& other) {
        if (kind != "triggerEnter") return;
        ++inCallback;
        other.object().setActive(false);
        // The exit has not been sent yet: this callback is still running.
        EXPECT_EQ(areaLog.count("triggerExit"), 0);
    };
    frames(3);
    EXPECT_EQ(inCallback, 1);
    EXPECT_EQ(areaLog.kinds(), (std::vector<std::string>{"triggerEnter", "triggerExit"}));
    EXPECT_FALSE(frog.simulated());
}

TEST_F(TriggerTest, DeactivatingTheTriggerTellsTheBodyInside) {
    physics.setGravity({0, 0});
    BoxCollider2D& area = ground("area", {0, 0}, {4, 4}, "Trigger");
    area.isTrigger = true;
    Rigidbody2D& frog = ball("frog", {0, 0});
    auto& frogLog = frog.object().addComponent<Recorder>();
    frames(3);
    area.object().setActive(false);
    EXPECT_EQ(frogLog.count("triggerEnter"), 1);
    EXPECT_EQ(frogLog.count("triggerExit"), 1);
    // A collider switched off on an active object: its own object still hears the exit.
    area.object().setActive(true);
    auto& areaLog = area.object().addComponent<Recorder>();
    frames(2);
    area.setEnabled(false);
    EXPECT_EQ(areaLog.count("triggerExit"), 1);
    EXPECT_EQ(frogLog.count("triggerExit"), 2);
}

TEST_F(TriggerTest, DestroyingObjectsInsideCallbacksIsSafe) {
    physics.setGravity({0, -9.81f});
    ground("floor", {0, -0.5f}, {20, 1});
    BoxCollider2D& coin = ground("coin", {0, 2}, {1, 1}, "Trigger");
    coin.isTrigger = true;
    auto& coinLog = coin.object().addComponent<Recorder>();
    Ref<SceneObject> coinObj(&coin.object());
    int coinEnters = 0;
    // The coin destroys itself and whatever touched it.
    coinLog.react = [&](const std::string& kind, Collider2D& other) {
        if (kind != "triggerEnter") return;
        ++coinEnters;
        engine.destroy(coin.object());
        engine.destroy(other.object());
    };
    Rigidbody2D& a = ball("a", {0, 4});
    Ref<SceneObject> aObj(&a.object());
    // A box on the floor destroys itself on its first contact, mid-delivery.
    Rigidbody2D& b = dynamicBox("b", {3, 1});
    auto& bLog = b.object().addComponent<Recorder>();
    bLog.react = [&](const std::string& kind, Collider2D&) {
        if (kind == "collisionEnter") engine.destroy(b.object());
    };
    Ref<SceneObject> bObj(&b.object());
    // And one that deactivates the floor under everybody else.
    Rigidbody2D& c = dynamicBox("c", {-3, 1});
    auto& cLog = c.object().addComponent<Recorder>();
    cLog.react = [&](const std::string& kind, Collider2D& other) {
        if (kind == "collisionEnter" && other.object().name == "floor") other.object().setActive(false);
    };

    seconds(2);
    EXPECT_FALSE(aObj);
    EXPECT_FALSE(bObj);
    EXPECT_FALSE(coinObj);
    EXPECT_EQ(coinEnters, 1);
    EXPECT_EQ(cLog.count("collisionExit"), 1);
    EXPECT_LT(c.position().y, -5); // the floor is gone, c fell
}

TEST_F(TriggerTest, LayerMatrixDisablesAPair) {
    struct Case {
        const char* name;
        bool disableBeforeContact;
    } cases[] = {{"before contact", true}, {"while resting", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine e;
        auto& p = e.addSystem<Physics2D>();
        int player = e.layers().nameToLayer("Player"), groundLayer = e.layers().nameToLayer("Ground");
        SceneObject& floor = e.createObject("floor");
        floor.layer = groundLayer;
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider2D>().size = {20, 1};
        SceneObject& frog = e.createObject("frog");
        frog.layer = player;
        frog.transform().setPosition({0, 1, 0});
        auto& rb = frog.addComponent<Rigidbody2D>();
        frog.addComponent<CircleCollider2D>();
        auto& log = frog.addComponent<Recorder>();
        auto run = [&](float s) {
            for (int i = 0; i < static_cast<int>(s * 60); ++i) e.runFrame(1.0f / 60.0f);
        };
        if (k.disableBeforeContact) {
            p.setLayerCollision(player, groundLayer, false);
            run(2);
            EXPECT_EQ(log.count("collisionEnter"), 0);
        } else {
            run(1);
            ASSERT_EQ(log.count("collisionEnter"), 1);
            p.setLayerCollision(groundLayer, player, false);
            run(1);
            EXPECT_EQ(log.count("collisionExit"), 1);
        }
        EXPECT_FALSE(p.layerCollision(player, groundLayer));
        EXPECT_TRUE(p.layerCollision(player, player));
        EXPECT_LT(rb.position().y, -1); // fell through
    }
}

TEST_F(TriggerTest, IsTouchingLayersCountsSolidContactsAndATriggersOwnOverlaps) {
    ground("floor", {0, -0.5f}, {20, 1}, "Ground");
    BoxCollider2D& area = ground("area", {0, 1}, {4, 4}, "Trigger");
    area.isTrigger = true;
    Rigidbody2D& frog = ball("frog", {0, 1}, 0.5f);
    frog.object().layer = layer("Player");
    auto& frogCollider = *frog.object().getComponent<Collider2D>();

    EXPECT_FALSE(frogCollider.IsTouchingLayers(mask({"Ground"})));
    seconds(1);
    EXPECT_TRUE(frogCollider.IsTouchingLayers(mask({"Ground"})));
    EXPECT_FALSE(frogCollider.IsTouchingLayers(mask({"Wall"})));
    // The frog overlaps the area, but overlaps do not count for a solid collider...
    EXPECT_FALSE(frogCollider.IsTouchingLayers(mask({"Trigger"})));
    // ...while they do for the trigger itself.
    EXPECT_TRUE(area.IsTouchingLayers(mask({"Player"})));
    EXPECT_FALSE(area.IsTouchingLayers(mask({"Ground"}))); // static and static never meet

    frog.AddForce({0, 20}, ForceMode2D::Impulse);
    seconds(0.3f);
    EXPECT_FALSE(frogCollider.IsTouchingLayers(mask({"Ground"})));
}

TEST_F(TriggerTest, ResizingAColliderInContactDoesNotRestartTheContact) {
    BoxCollider2D& floor = ground("floor", {0, -0.5f}, {20, 1});
    auto& floorLog = floor.object().addComponent<Recorder>();
    dynamicBox("box", {0, 0.6f});
    seconds(1);
    ASSERT_EQ(floorLog.kinds(), std::vector<std::string>{"collisionEnter"});
    floor.size = {30, 1};
    seconds(0.5f);
    EXPECT_EQ(floorLog.kinds(), std::vector<std::string>{"collisionEnter"});
    floor.size = {0.1f, 1}; // now far too narrow to hold the box... still under its centre
    floor.offset = {15, 0}; // ...and now away from it: the contact ends
    seconds(0.5f);
    EXPECT_EQ(floorLog.kinds(), (std::vector<std::string>{"collisionEnter", "collisionExit"}));
}

} // namespace
} // namespace physics_test
