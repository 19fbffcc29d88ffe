#include "GameplayScene.h"

#include "gameplay/DestructiblePlatform.h"
#include "gameplay/MovablePlatform.h"
#include "platform/anim/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

namespace gameplay_test {
namespace {

class MovablePlatformTest : public GameplayScene {
public:
    MovablePlatform* mp = nullptr;

    MovablePlatform& platformAt(Vec2 pos, MovablePlatformStartDir dir, float leg, float speed) {
        SceneObject& o = object("platform", pos);
        o.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
        o.addComponent<BoxCollider2D>().size = {4, 0.5f};
        mp = &o.addComponent<MovablePlatform>();
        mp->startDir = dir;
        mp->moveMaxField = leg;
        mp->speed = speed;
        return *mp;
    }
    float x() const { return mp->transform().position().x; }
};

TEST_F(MovablePlatformTest, LeftFromTenShuttlesBetweenSixAndTen) {
    platformAt({10, 3}, MovablePlatformStartDir::Left, 4, 2);
    float lo = 10, hi = 10;
    std::vector<float> ends;
    float prevDir = -1;
    for (int i = 0; i < 8 * 60; ++i) {
        frames(1);
        lo = std::min(lo, x());
        hi = std::max(hi, x());
        if (mp->direction().x != prevDir) {
            ends.push_back(x());
            prevDir = mp->direction().x;
        }
        ASSERT_EQ(mp->transform().position().y, 3.0f);
    }
    EXPECT_NEAR(lo, 6, 0.011f);
    EXPECT_NEAR(hi, 10, 0.011f);
    // Turns at 6, 10, 6, 10 within 8 s at 2 units per second.
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_NEAR(ends[0], 6, 0.011f);
    EXPECT_NEAR(ends[1], 10, 0.011f);
    EXPECT_NEAR(ends[2], 6, 0.011f);
}

TEST_F(MovablePlatformTest, CarriesTheFrogWhileItStandsOnItAndLetsGoWhenItJumpsOff) {
    ground("floor", {0, -10}, {80, 1});
    platformAt({0, 0}, MovablePlatformStartDir::Right, 6, 1.5f);
    SceneObject& fx = object("fx", {1.5f, 0.6f});
    fx.tag = "VFX";
    fx.addComponent<Rigidbody2D>().freezeRotation = true;
    fx.addComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    Rigidbody2D& rb = frog({0, 0.76f});
    seconds(0.5f);
    ASSERT_EQ(rb.object().parent(), &mp->object());
    ASSERT_EQ(fx.parent(), &mp->object());

    const float offset = rb.transform().position().x - x();
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_NEAR(rb.transform().position().x - x(), offset, 0.05f) << "frame " << i;
    }
    EXPECT_GT(x(), 2.5f);

    rb.setVelocity({0, 12});
    seconds(0.3f);
    EXPECT_EQ(rb.object().parent(), nullptr);
    EXPECT_EQ(fx.parent(), &mp->object()); // effects stay put

    // A body that is neither the frog nor an effect is never taken along.
    SceneObject& crate = object("crate", {x(), 0.76f});
    crate.addComponent<Rigidbody2D>();
    crate.addComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    seconds(0.3f);
    EXPECT_EQ(crate.parent(), nullptr);
}

// A ledge far from the frog and the view is parked and makes up its steps when the view
// comes near: it must then stand, head and aim exactly where a ledge that moved all along
// does. The twin moves all along beside the frog; all hang under parents at the same x, the
// parked ones far up the tower. Parked ledges leave the step's list but one, which wakes the
// others; the view visits them so that the watch changes hands and a ledge whose turn in the
// step comes before the watcher's is woken too.
struct ParkCase {
    float speed, leg;
    MovablePlatformStartDir dir;
    float parentX;
    int parkedSteps;
};

class ParkedLedgeTest : public GameplayScene, public ::testing::WithParamInterface<ParkCase> {
public:
    MovablePlatform& ledge(const std::string& name, float parentY) {
        const ParkCase& c = GetParam();
        SceneObject& parent = object(name + "Floor", {c.parentX, parentY});
        SceneObject& o = object(name, {c.parentX + 2.1f, parentY + 0.7f}, &parent);
        o.addComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
        o.addComponent<BoxCollider2D>().size = {4, 0.8f};
        auto& mp = o.addComponent<MovablePlatform>();
        mp.startDir = c.dir;
        mp.moveMaxField = c.leg;
        mp.speed = c.speed;
        return mp;
    }
};

TEST_P(ParkedLedgeTest, ComesBackWhereTheLedgeThatMovedAllAlongIs) {
    const ParkCase& c = GetParam();
    // Made in this order, so the first to park (and watch) is the one at 480.
    MovablePlatform& at480 = ledge("at480", 480);
    MovablePlatform& twin = ledge("twin", 0);
    MovablePlatform& at560 = ledge("at560", 560);
    MovablePlatform& at400 = ledge("at400", 400);
    Rigidbody2D& rb = frog({0, 5}, true);
    DynamicGameData::frog = &rb.object();
    SceneObject& view = object("camera", {0, 0});
    view.addComponent<Camera>().orthographicSize = 10;
    // The heading first: asking a parked ledge for it brings the ledge up to date.
    auto sameState = [&](MovablePlatform& far, const std::string& when) {
        EXPECT_EQ(far.direction().x, twin.direction().x) << when;
        EXPECT_EQ(far.targetPos().x, twin.targetPos().x) << when;
        EXPECT_EQ(far.transform().position().x, twin.transform().position().x) << when;
    };
    auto body = [](MovablePlatform& m) { return m.object().getComponent<Rigidbody2D>(); };

    step();
    step();
    for (MovablePlatform* m : {&at480, &at560, &at400}) ASSERT_TRUE(m->parked());
    ASSERT_FALSE(twin.parked());
    for (int i = 0; i < c.parkedSteps; ++i) step();
    EXPECT_FALSE(body(at560)->isAwake()) << "a parked ledge's body sleeps";
    EXPECT_TRUE(body(twin)->isAwake());

    // The view goes up to each in turn: the ledge there comes back, caught up, and moves on
    // in step. At 480 the watcher itself comes back and the watch passes to the one at 400,
    // made after the one at 560; back down, the one at 560 parks again and is woken by it.
    struct Visit {
        float y;
        MovablePlatform* ledge;
    } visits[] = {{560, &at560}, {480, &at480}, {0, nullptr}, {560, &at560}, {400, &at400}};
    for (const Visit& v : visits) {
        const std::string when = "view at " + std::to_string(static_cast<int>(v.y));
        view.transform().setPosition({0, v.y, 0});
        if (!v.ledge) {
            for (int i = 0; i < c.parkedSteps; ++i) step();
            for (MovablePlatform* m : {&at480, &at560, &at400}) EXPECT_TRUE(m->parked()) << when;
            continue;
        }
        step();
        step(); // a ledge woken after its turn in a step moves from the next one
        ASSERT_FALSE(v.ledge->parked()) << when;
        sameState(*v.ledge, when + ", on coming back");
        for (int i = 0; i < 300; ++i) {
            step();
            ASSERT_EQ(v.ledge->transform().position().x, twin.transform().position().x) << when << ", step " << i;
            ASSERT_EQ(v.ledge->direction().x, twin.direction().x) << when << ", step " << i;
        }
        EXPECT_TRUE(body(*v.ledge)->isAwake()) << when;
        EXPECT_EQ(body(*v.ledge)->position().x, body(twin)->position().x) << when;
    }

    // Asked while parked (and resting), a ledge makes up its steps first and answers as the
    // twin does.
    view.transform().setPosition({0, 0, 0});
    for (int i = 0; i < c.parkedSteps / 3 + 2; ++i) step();
    ASSERT_TRUE(at560.parked());
    sameState(at560, "asked while parked");
    EXPECT_FALSE(at560.parked());
}

INSTANTIATE_TEST_SUITE_P(Legs, ParkedLedgeTest,
                         ::testing::Values(ParkCase{1.5f, 4, MovablePlatformStartDir::Right, 0, 1000},
                                           ParkCase{1.8f, 4, MovablePlatformStartDir::Left, 3.3f, 777},
                                           ParkCase{2, 5, MovablePlatformStartDir::Right, -13.7f, 2500},
                                           ParkCase{1.2f, 3, MovablePlatformStartDir::Left, 0.1f, 41}));

class DestructiblePlatformTest : public GameplayScene {
public:
    DestructiblePlatform* dp = nullptr;
    SceneObject* solid = nullptr;
    SpriteRenderer* sprite = nullptr;
    Animation* crumble = nullptr;
    Rigidbody2D* rb = nullptr;

    void SetUp() override {
        GameplayScene::SetUp();
        SceneObject& root = object("crumble", {0, 0});
        BoxCollider2D& platform = box("platform", {0, -0.25f}, {3, 0.5f}, "Ground", false, &root);
        solid = &platform.object();
        SceneObject& art = object("art", {0, -0.25f}, solid);
        sprite = &art.addComponent<SpriteRenderer>();
        // Shorter than the crumbling, so only asking for it every frame keeps it going.
        crumble = &art.addComponent<Animation>();
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "crumble";
        clip->length = 0.1f;
        crumble->addClip(clip);
        crumble->clip = "crumble";
        crumble->playAutomatically = false;
        BoxCollider2D& check = box("check", {0, 0.3f}, {3, 0.4f}, "Trigger", true, &root);
        dp = &root.addComponent<DestructiblePlatform>();
        dp->platform = &platform;
        dp->checkArea = &check;
        dp->checkLayer.value = engine.layers().mask({"Player"});
        dp->delayTime = 0.5f;
        dp->disapearTime = 0.3f;
        dp->respawnTime = 1.0f;
    }
    void dropFrog() {
        rb = &frog({0, 0.52f});
        rb->gravityScale = 0; // stays in the check area once the platform is gone
    }
};

TEST_F(DestructiblePlatformTest, SteppingOffBeforeTheDelayStartsTheCountAgain) {
    dropFrog();
    seconds(0.4f);
    EXPECT_GT(dp->delayCounter(), 0.3f);
    EXPECT_FALSE(dp->isDestructing());
    rb->transform().setPosition({10, 5, 0});
    frames(3); // the contact ends with the next step; the count reads it the step after
    EXPECT_EQ(dp->delayCounter(), 0.0f);
    rb->transform().setPosition({0, 0.52f, 0});
    seconds(0.4f);
    EXPECT_FALSE(dp->isDestructing());
    seconds(0.2f);
    EXPECT_TRUE(dp->isDestructing());
}

TEST_F(DestructiblePlatformTest, CrumblesVanishesAndComesBackSolidAndUntinted) {
    dropFrog();
    int startFrame = -1;
    for (int i = 0; i < 60 && startFrame < 0; ++i) {
        frames(1);
        if (dp->isDestructing()) startFrame = engine.frameCount();
    }
    ASSERT_GE(startFrame, 0);
    const float started = engine.time();
    rb->object().setActive(false); // the frog is gone; nothing counts any more
    sprite->color = {1, 0.4f, 0.4f, 0.2f}; // what a crumble clip leaves behind

    int crumbling = 0;
    while (!dp->isHidden()) {
        frames(1);
        crumbling += crumble->IsPlaying("crumble");
    }
    EXPECT_NEAR(engine.time() - started, 0.3f, 1.0f / 60 + 1e-4f);
    EXPECT_FALSE(solid->activeSelf());
    EXPECT_FALSE(dp->isDestructing());
    EXPECT_GT(crumbling, 10); // asked for every frame while crumbling

    while (dp->isHidden()) frames(1);
    EXPECT_NEAR(engine.time() - started, 1.3f, 2.0f / 60 + 1e-4f);
    EXPECT_TRUE(solid->activeSelf());
    EXPECT_EQ(sprite->color, (Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(dp->disapearCounter(), 0.3f);
    EXPECT_FLOAT_EQ(dp->respawnCounter(), 1.0f);
    seconds(1);
    EXPECT_FALSE(dp->isDestructing());
    EXPECT_TRUE(solid->activeSelf());
}

} // namespace
} // namespace gameplay_test
