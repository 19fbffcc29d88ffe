/*
 * Checks what rays and point look-ups report against static boxes: which collider is found, how
 * far away, and how layers, triggers, moves and deactivation change the answer. Every ray goes
 * straight down, so the expected distance is the height of the origin less the top of the box,
 * which is its centre plus half its height. Several tests query without running a frame, so they
 * also require that new boxes and changed layers count at once. The last test asks colliders for
 * their bounds instead of casting.
 */
#include "PhysicsScene.h"

#include <optional>
#include <string>

namespace physics_test {
namespace {

using QueryTest = PhysicsScene;

TEST_F(QueryTest, RaycastFindsTheFirstColliderOnTheMask) {
    ground("floor", {0, -0.5f}, {20, 1}, "Ground");       // top at y = 0
    ground("shelf", {0, 5}, {2, 0.5f}, "Default");        // top at y = 5.25
    ground("deep", {50, -5000.5f}, {4, 1}, "Ground");     // far below x = 50
    // Spans y from 2 to 4 above the floor at x = -5. A ray from height 10 would stop after 6 if
    // triggers counted, so the expected 10 shows it went through.
    BoxCollider2D& zone = ground("zone", {-5, 3}, {2, 2}, "Ground");
    zone.isTrigger = true;

    const unsigned groundMask = mask({"Ground"});
    // Worked from the tops: 10 - 5.25 gives 4.75 for the shelf, and 10 + 5000 gives 5010 for the
    // deep box. When hit is null, hitDistance is not read.
    struct Case {
        const char* name;
        Vec2 origin;
        float distance;
        unsigned layers;
        const char* hit; // nullptr: nothing
        float hitDistance;
    } cases[] = {
        {"skips the shelf on another layer", {0, 10}, Physics2D::Infinity, groundMask, "floor", 10},
        {"all layers stops at the shelf", {0, 10}, Physics2D::Infinity, Physics2D::AllLayers, "shelf", 4.75f},
        {"unlimited reaches far", {50, 10}, Physics2D::Infinity, groundMask, "deep", 5010},
        {"too short", {0, 10}, 9.5f, groundMask, nullptr, 0},
        {"triggers are not hit", {-5, 10}, Physics2D::Infinity, groundMask, "floor", 10},
        {"nothing below", {200, 10}, Physics2D::Infinity, Physics2D::AllLayers, nullptr, 0},
        {"starting inside hits at once", {0, -0.25f}, Physics2D::Infinity, groundMask, "floor", 0},
    };
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RaycastHit2D> hit = physics.raycast(c.origin, {0, -1}, c.distance, c.layers);
        if (!c.hit) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->object().name, c.hit);
        // The tolerance grows with distance because floats get coarser: 0.001 up to 100 units,
        // about 0.05 at 5010.
        EXPECT_NEAR(hit->distance, c.hitDistance, 1e-3f * std::max(1.0f, c.hitDistance / 100));
        EXPECT_NEAR(hit->point.y, c.origin.y - c.hitDistance, 1e-2f);
        // A ray that starts inside a box crosses no surface on its way in, so its normal is left
        // unchecked.
        if (c.hitDistance > 0) {
            EXPECT_NEAR(hit->normal.y, 1, 1e-5f);
        }
    }
}

TEST_F(QueryTest, RaycastSeesCollidersWhereTheyAreNow) {
    BoxCollider2D& floor = ground("floor", {0, -0.5f}, {20, 1});
    // Moved by code: the ray sees it right after the next step.
    floor.transform().setPosition({0, -3.5f, 0});
    // Two frames, so that at least one physics step falls between the move and the ray. The top is
    // then at -3, which is 13 below the origin.
    frames(2);
    auto hit = physics.raycast({0, 10}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 13, 1e-3f);
    // Unlike the move above, switching the floor off must show in the very next ray, with no frame
    // between.
    floor.object().setActive(false);
    EXPECT_FALSE(physics.raycast({0, 10}, {0, -1}));
}

TEST_F(QueryTest, RaysOnALayerSeeObjectsThatChangeLayer) {
    BoxCollider2D& floor = ground("floor", {0, -0.5f}, {20, 1}, "Ground"); // top at y = 0
    BoxCollider2D& shelf = ground("shelf", {0, 5}, {2, 0.5f}, "Default");  // top at y = 5.25
    const unsigned groundMask = mask({"Ground"});
    // Casts afresh on each call and no frame runs in this test, so every answer depends on the
    // layers and active states as they stand at that moment. The shelf is nearer than the floor
    // and wins whenever both are on the mask.
    auto hitName = [&]() -> std::string {
        auto hit = physics.raycast({0, 10}, {0, -1}, Physics2D::Infinity, groundMask);
        return hit ? hit->collider->object().name : "nothing";
    };
    EXPECT_EQ(hitName(), "floor");
    shelf.object().layer = layer("Ground");
    EXPECT_EQ(hitName(), "shelf");
    shelf.object().layer = layer("Default");
    floor.object().layer = layer("Default");
    EXPECT_EQ(hitName(), "nothing");
    floor.object().layer = layer("Ground");
    shelf.object().setActive(false);
    shelf.object().layer = layer("Ground"); // not simulated: still not hit
    EXPECT_EQ(hitName(), "floor");
}

TEST_F(QueryTest, TheNearestOnTheMaskIsTheSameHitHoweverManyShareTheLayer) {
    // A few ledges on the layer are tested one by one, many through the broad phase; two
    // equally near leave the choice to the broad phase too. The hit is the same to the bit.
    const unsigned groundMask = mask({"Ground"});
    auto cast = [&] { return physics.raycast({0.3f, 40}, {0, -1}, Physics2D::Infinity, groundMask); };
    // The top is at 7.37 + 0.305 = 7.675, about 32.3 below the origin. These sizes have no exact
    // binary form, so a different order of arithmetic could show in the last bits.
    ground("near", {0, 7.37f}, {3, 0.61f});
    ground("below", {0, 2.1f}, {3, 0.5f});
    auto few = cast();
    ASSERT_TRUE(few);
    EXPECT_EQ(few->collider->object().name, "near");
    // All of these lie lower, from -3 down to -69.3, so they raise the number of candidates
    // without changing which one is nearest.
    for (int i = 0; i < 40; ++i) ground("ledge" + std::to_string(i), {0, -3.0f - 1.7f * static_cast<float>(i)}, {3, 0.5f});
    auto many = cast();
    ASSERT_TRUE(many);
    EXPECT_EQ(many->collider->object().name, "near");
    // Exact equality on purpose: a tolerance would hide a difference between the two ways of
    // searching.
    EXPECT_EQ(many->distance, few->distance);
    EXPECT_EQ(many->point.y, few->point.y);
    // The same box in the same place. Either of the two may be returned, so only the distance is
    // compared.
    ground("twin", {0, 7.37f}, {3, 0.61f});
    auto tie = cast();
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->distance, few->distance);
}

TEST_F(QueryTest, OverlapPointFindsSolidCollidersOnTheMask) {
    ground("floor", {0, -0.5f}, {20, 1}, "Ground");
    // Covers the tested point as the floor does, so the look-up has to pass over the trigger to
    // return the floor.
    BoxCollider2D& zone = ground("zone", {0, -0.5f}, {2, 2}, "Trigger");
    zone.isTrigger = true;
    Collider2D* inside = physics.overlapPoint({0, -0.5f});
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->object().name, "floor");
    EXPECT_EQ(physics.overlapPoint({0, -0.5f}, mask({"Wall"})), nullptr);
    EXPECT_EQ(physics.overlapPoint({0, 2}), nullptr);
}

} // namespace
} // namespace physics_test

namespace physics_test {
namespace {

TEST_F(QueryTest, ExactHalvesMeasureExactlyOnAnUnlimitedRay) {
    ground("floor", {0, -0.5f}, {20, 1}, "Ground"); // top at y = 0
    // These heights and the floor's top are exact in binary, so the distance can be compared
    // without tolerance. A distance worked out as a fraction of a very long ray could round and
    // fail here.
    for (float h : {12.5f, 13.5f, 0.5f, 1000.25f}) {
        auto hit = physics.raycast({0, h}, {0, -1}, Physics2D::Infinity, mask({"Ground"}));
        ASSERT_TRUE(hit) << h;
        EXPECT_EQ(hit->distance, h);
    }
}

TEST_F(QueryTest, EveryColliderOfAnObjectMovedByCodeFollowsIt) {
    // No body of its own: both shapes are static and must each see the move.
    auto& o = object("lift", {0, 0});
    o.addComponent<BoxCollider2D>().size = {2, 1};
    auto& sensor = o.addComponent<BoxCollider2D>();
    sensor.size = {2, 3};
    sensor.isTrigger = true;
    // Lets both shapes settle at the origin first, so that what follows is a move of existing
    // shapes and not their creation.
    frames(2);
    o.transform().setPosition({5, 7, 0});
    frames(2);
    // The heights differ, 1 and 3, but neither box is given an offset, so both centres must land
    // on the object's new position.
    for (auto* c : o.getComponents<BoxCollider2D>()) {
        EXPECT_NEAR(c->bounds().center().x, 5, 1e-4);
        EXPECT_NEAR(c->bounds().center().y, 7, 1e-4);
    }
}

} // namespace
} // namespace physics_test
