/*
 * Checks how the frog's height over the ground is measured and announced, and when a long fall
 * earns its one PopChessTip event. A floor with its top at y = 0 makes the frog's y the expected
 * height, so the tests place the frog, step the physics and compare. They read both the events
 * sent and the check's own counters, and a return position held above the resting point is part of
 * what the tip needs.
 */
#include "GameplayScene.h"

#include "gameplay/PlayerPhysicCheck.h"

#include <functional>

namespace gameplay_test {
namespace {

TEST(HeightRounding, HalvesGoToTheEvenNeighbour) {
    // 12.5 must give 12 while 13.5 gives 14; rounding halves up would give 13 for the first, so
    // the pairs tell the two rules apart.
    struct Case {
        float distance;
        int height;
    } cases[] = {{12.5f, 12}, {13.5f, 14}, {2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2},
                 {12.49f, 12}, {12.51f, 13}, {0, 0}, {799.6f, 800}};
    for (const Case& c : cases) EXPECT_EQ(PlayerPhysicCheck::roundHeight(c.distance), c.height) << c.distance;
}

class GroundCheckTest : public GameplayScene {
public:
    Rigidbody2D* rb = nullptr;
    PlayerPhysicCheck* check = nullptr;

    // Ground whose top is at y = 0; the frog is held where the test puts it.
    void build(float frogY) {
        ground("floor", {0, -0.5f}, {40, 1});
        rb = &frog({0, frogY}, true);
        check = &rb->object().addComponent<PlayerPhysicCheck>();
    }
    void moveTo(float y) {
        rb->transform().setPosition({0, y, 0});
        step();
    }
    // Holds a return position above the frog's path.
    void returnPointAt(float y) { save().UpdatelastSavePosition({0, y}); }
    // `drops` one-unit drops, the first one to `first`, then a few steps at rest.
    void fall(float first, int drops) {
        // Ends at first - drops + 1: fall(79, 49) leaves the frog at y = 31.
        for (int i = 0; i < drops; ++i) moveTo(first - static_cast<float>(i));
        for (int i = 0; i < 5; ++i) step();
    }
};

TEST_F(GroundCheckTest, HeightFromTheRayIsRoundedAndEachChangeIsAnnouncedOnce) {
    build(12.5f);
    step();
    // A second step at the same height must not announce 12 again.
    step();
    moveTo(13.5f);
    moveTo(13.6f); // still 14
    moveTo(3.2f);
    EXPECT_EQ(heights(), (std::vector<int>{12, 14, 3}));
    EXPECT_EQ(check->height(), 3);
}

TEST_F(GroundCheckTest, OnlyTheGroundLayerCountsAndAMissChangesNothing) {
    build(10);
    box("ledge", {0, 5}, {4, 1}); // a Default-layer ledge in between is not ground
    step();
    ASSERT_EQ(heights(), (std::vector<int>{10}));

    // The floor is 40 wide around x = 0 and ends at x = 20, so a ray from x = 100 misses it.
    rb->transform().setPosition({100, 10, 0}); // nothing on "Ground" below
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(heights(), (std::vector<int>{10}));
    EXPECT_EQ(check->height(), 10);
    EXPECT_FALSE(check->lastHit().has_value());
}

TEST_F(GroundCheckTest, FortyNineDropsGiveNoTipAndFiftyGiveOne) {
    build(80);
    returnPointAt(100);
    // Takes 80 as the starting height, so that the move to 79 already counts as the first drop.
    step();
    fall(79, 49);
    EXPECT_EQ(check->dropCount(), 49);
    EXPECT_EQ(count(EEvent::PopChessTip), 0);

    moveTo(30); // the fiftieth drop, then the frog rests
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(count(EEvent::PopChessTip), 1);
    EXPECT_FALSE(check->recordingFall());
}

TEST_F(GroundCheckTest, ARiseClearsTheFallCounter) {
    build(80);
    returnPointAt(100);
    step();
    fall(79, 30);
    // The frog was at 50, so 60 is a rise. Without the reset the two runs of 30 would add up to 60
    // and bring a tip.
    moveTo(60); // up again
    EXPECT_EQ(check->dropCount(), 0);
    fall(59, 30);
    EXPECT_EQ(check->dropCount(), 30);
    EXPECT_EQ(count(EEvent::PopChessTip), 0);
}

TEST_F(GroundCheckTest, NoTipWhenAnyConditionFails) {
    struct Case {
        const char* name;
        std::function<void(GroundCheckTest&)> setUp;
    } cases[] = {
        {"in the lift area", [](GroundCheckTest&) { DynamicGameData::InLiftArea = true; }},
        {"no return position yet", [](GroundCheckTest& t) { t.returnPointAt(0); }},
        {"resting exactly at the return height", [](GroundCheckTest& t) { t.returnPointAt(20); }},
        {"resting above the return position", [](GroundCheckTest& t) { t.returnPointAt(10); }},
        {"tip hidden by the player", [](GroundCheckTest& t) { t.save().hideChessTip = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        DynamicGameData::InLiftArea = false;
        save().hideChessTip = false;
        returnPointAt(100);
        if (!rb) build(80);
        // From the second case on this lifts the frog from 20 back to 80, a rise that clears the
        // drops of the case before.
        moveTo(80);
        // Runs after the defaults are restored, so that one condition alone is broken; the 60
        // drops that follow are more than enough for a tip.
        c.setUp(*this);
        fall(79, 60); // rests at y = 20
        EXPECT_EQ(count(EEvent::PopChessTip), 0);
    }
}

TEST_F(GroundCheckTest, TipWaitsUntilTheVerticalVelocityIsExactlyZero) {
    ground("floor", {0, -0.5f}, {40, 1});
    rb = &frog({0, 70});
    rb->gravityScale = 0;
    check = &rb->object().addComponent<PlayerPhysicCheck>();
    returnPointAt(100);
    step();
    // Sinking steadily: the counter passes 50 long before the frog stops.
    rb->setVelocity({0, -25});
    for (int i = 0; i < 120; ++i) step();
    ASSERT_GE(check->dropCount(), 50);
    // Still in the air, so it is the velocity and not a landing that holds the tip back.
    ASSERT_GT(rb->transform().position().y, 1.0f);
    EXPECT_EQ(count(EEvent::PopChessTip), 0);

    rb->setVelocity({0, 0});
    step();
    step();
    EXPECT_EQ(count(EEvent::PopChessTip), 1);
}

} // namespace
} // namespace gameplay_test
