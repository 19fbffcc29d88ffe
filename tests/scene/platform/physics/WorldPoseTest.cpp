// World poses are kept between reads; these check that no change to an object or any of its
// ancestors leaves a stale pose behind.
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace physics_test {
namespace {

using namespace engine;

struct Pose {
    Vec3 position;
    float rotation;
    Vec3 scale;
};

// The pose worked out from the local values up the chain, every time.
Pose freshPose(const Transform& t) {
    const Transform* p = t.parent();
    if (!p) return {t.localPosition(), t.localRotation(), t.localScale()};
    Pose pp = freshPose(*p);
    Vec3 l = t.localPosition();
    float x = l.x * pp.scale.x, y = l.y * pp.scale.y;
    if (pp.rotation != 0) {
        float rad = pp.rotation * (std::numbers::pi_v<float> / 180.0f);
        float c = std::cos(rad), s = std::sin(rad);
        float rx = x * c - y * s, ry = x * s + y * c;
        x = rx;
        y = ry;
    }
    return {{pp.position.x + x, pp.position.y + y, pp.position.z + l.z * pp.scale.z},
            pp.rotation + t.localRotation(),
            {pp.scale.x * t.localScale().x, pp.scale.y * t.localScale().y, pp.scale.z * t.localScale().z}};
}

void expectFresh(const SceneObject& o, const std::string& step) {
    const Transform& t = o.transform();
    Pose want = freshPose(t);
    SCOPED_TRACE(o.name + " after " + step);
    EXPECT_FLOAT_EQ(t.position().x, want.position.x);
    EXPECT_FLOAT_EQ(t.position().y, want.position.y);
    EXPECT_FLOAT_EQ(t.position().z, want.position.z);
    EXPECT_FLOAT_EQ(t.rotation(), want.rotation);
    EXPECT_FLOAT_EQ(t.lossyScale().x, want.scale.x);
    EXPECT_FLOAT_EQ(t.lossyScale().y, want.scale.y);
}

TEST(WorldPoseTest, ReparentingAndMovingAncestorsNeverLeaveAStalePose) {
    Engine engine;
    SceneObject& a = engine.createObject("a");
    SceneObject& b = engine.createObject("b", &a);
    SceneObject& c = engine.createObject("c", &b);
    SceneObject& other = engine.createObject("other");
    a.transform().setLocalPosition({1, 2, 0});
    b.transform().setLocalPosition({0, 3, 0});
    c.transform().setLocalPosition({2, 0, 0});
    other.transform().setLocalPosition({-4, 0, 0});
    other.transform().setLocalRotation(90);

    // Read first, so there is a kept pose to go stale.
    EXPECT_FLOAT_EQ(c.transform().position().x, 3);
    EXPECT_FLOAT_EQ(c.transform().position().y, 5);

    a.transform().setLocalRotation(90); // a grandparent turns
    expectFresh(c, "grandparent turned");
    EXPECT_NEAR(c.transform().position().x, 1 - 3, 1e-5f);
    EXPECT_NEAR(c.transform().position().y, 2 + 2, 1e-5f);

    a.transform().setLocalScale({2, 2, 1}); // and grows
    expectFresh(c, "grandparent scaled");

    c.transform().setParent(&other.transform(), false); // keeps its local values
    expectFresh(c, "reparented keeping local values");
    EXPECT_NEAR(c.transform().position().x, -4, 1e-5f);
    EXPECT_NEAR(c.transform().position().y, 2, 1e-5f);

    Vec3 before = c.transform().position();
    a.transform().setLocalPosition({50, 50, 0}); // the old ancestors no longer matter
    EXPECT_EQ(c.transform().position().x, before.x);
    EXPECT_EQ(c.transform().position().y, before.y);

    other.transform().setPosition({0, 0, 0}); // the new parent does
    expectFresh(c, "new parent moved");

    c.transform().setParent(&b.transform(), true); // back, staying where it is
    EXPECT_NEAR(c.transform().position().x, 0, 1e-4f);
    EXPECT_NEAR(c.transform().position().y, 2, 1e-4f);
    expectFresh(c, "reparented staying in place");

    c.transform().setParent(nullptr, true);
    EXPECT_NEAR(c.transform().position().x, 0, 1e-4f);
    expectFresh(c, "made a root");
}

// Random edits on a small tree, every pose read between them: each read must match a pose
// worked out from scratch.
TEST(WorldPoseTest, RandomEditsOnATreeMatchPosesWorkedOutFromScratch) {
    Engine engine;
    Random rng(1234);
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 7; ++i) {
        SceneObject* parent = i == 0 ? nullptr : objs[rng.range(0, i)];
        objs.push_back(&engine.createObject("o" + std::to_string(i), parent));
    }
    auto any = [&] { return objs[rng.range(0, static_cast<int>(objs.size()))]; };
    auto between = [&](float lo, float hi) { return lo + (hi - lo) * rng.value(); };
    auto f = [&] { return between(-5.0f, 5.0f); };
    for (int step = 0; step < 400; ++step) {
        SceneObject* o = any();
        Transform& t = o->transform();
        int op = rng.range(0, 7);
        switch (op) {
        case 0: t.setLocalPosition({f(), f(), f()}); break;
        case 1: t.setLocalRotation(f() * 30); break;
        case 2: t.setLocalScale({between(0.5f, 2.0f), between(0.5f, 2.0f), 1}); break;
        case 3: t.setPosition({f(), f(), 0}); break;
        case 4: t.setRotation(f() * 30); break;
        case 5: {
            SceneObject* p = rng.range(0, 4) == 0 ? nullptr : any();
            t.setParent(p ? &p->transform() : nullptr, rng.range(0, 2) == 1); // cycles are refused
            break;
        }
        default: t.setSiblingIndex(0); break;
        }
        for (SceneObject* x : objs) expectFresh(*x, "edit " + std::to_string(step) + " (" + std::to_string(op) + ")");
        if (HasFailure()) return;
    }
}

} // namespace
} // namespace physics_test
