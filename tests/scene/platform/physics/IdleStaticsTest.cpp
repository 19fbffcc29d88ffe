// Static bodies with no contact are kept out of Box2D's list of bodies between steps. The
// world must step exactly as it does with all of them listed, bit for bit, including the
// time-of-impact pass, which sets a static body's sweep time when a fast body meets it after
// an earlier hit in the same step.
#include "PhysicsScene.h"

#include <bit>
#include <cstdint>
#include <random>

namespace physics_test {
namespace {

struct Trace {
    std::vector<std::uint32_t> bits; // every ball's position and velocity, step by step
    std::vector<std::string> events;
    int fewestListed = 1 << 30;
    bool allListed = true;
    int bodies = 0;
};

// A closed room of thin walls crossed by rows of thin bars, fast bouncing balls, a kinematic
// paddle, and code that rebuilds a ball's shape, moves a bar, switches one off and on and
// adds and removes bars while the balls fly.
Trace run(bool unlist) {
    Engine e;
    auto& physics = e.addSystem<Physics2D>();
    physics.setUnlistIdleStatics(unlist);
    physics.setGravity({0, -4});
    auto box = [&](const std::string& name, Vec2 at, Vec2 size) -> BoxCollider2D& {
        SceneObject& o = e.createObject(name);
        o.transform().setPosition(Vec3(at));
        auto& c = o.addComponent<BoxCollider2D>();
        c.size = size;
        c.bounciness = 1.0f;
        c.friction = 0;
        return c;
    };
    box("floor", {0, -20}, {40, 0.2f});
    box("roof", {0, 20}, {40, 0.2f});
    box("left", {-20, 0}, {0.2f, 40});
    box("right", {20, 0}, {0.2f, 40});
    std::vector<BoxCollider2D*> bars;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
            bars.push_back(&box("bar" + std::to_string(row) + "_" + std::to_string(col),
                                {-16.5f + col * 3.0f + (row % 2) * 1.5f, -16.0f + row * 3.0f}, {1.1f, 0.08f}));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<Rigidbody2D*> balls;
    std::vector<CircleCollider2D*> shapes;
    for (int i = 0; i < 8; ++i) {
        SceneObject& o = e.createObject("ball" + std::to_string(i));
        o.transform().setPosition({unit(random) * 15, unit(random) * 15, 0});
        auto& rb = o.addComponent<Rigidbody2D>();
        auto& shape = o.addComponent<CircleCollider2D>();
        shape.radius = 0.1f;
        shape.bounciness = 1.0f;
        rb.setVelocity({unit(random) * 60, unit(random) * 60});
        o.addComponent<Recorder>();
        balls.push_back(&rb);
        shapes.push_back(&shape);
    }
    SceneObject& paddleObj = e.createObject("paddle");
    paddleObj.transform().setPosition({0, -18, 0});
    auto& paddle = paddleObj.addComponent<Rigidbody2D>();
    paddle.bodyType = RigidbodyType2D::Kinematic;
    paddleObj.addComponent<BoxCollider2D>().size = {4, 0.3f};

    Trace t;
    std::vector<BoxCollider2D*> added;
    for (int step = 0; step < 900; ++step) {
        if (step % 37 == 5) shapes[static_cast<std::size_t>(step % 8)]->radius = step % 2 ? 0.12f : 0.1f;
        if (step % 53 == 9) bars[static_cast<std::size_t>(step % 144)]->object().setActive(step % 3 != 0);
        if (step % 61 == 11) bars[static_cast<std::size_t>((step * 7) % 144)]->transform().setPosition(
                                 {unit(random) * 16, unit(random) * 16, 0});
        if (step % 97 == 13) added.push_back(&box("new" + std::to_string(step), {unit(random) * 16, unit(random) * 16}, {2, 0.1f}));
        if (step % 150 == 77 && !added.empty()) {
            e.destroy(added.front()->object());
            added.erase(added.begin());
        }
        paddle.MovePosition({std::sin(step * 0.05f) * 14, -18});
        e.runFrame(Engine::FixedDeltaTime);
        for (Rigidbody2D* b : balls)
            for (float v : {b->position().x, b->position().y, b->velocity().x, b->velocity().y})
                t.bits.push_back(std::bit_cast<std::uint32_t>(v));
        t.fewestListed = std::min(t.fewestListed, physics.listedBodyCount());
        t.allListed = t.allListed && physics.listedBodyCount() == physics.bodyCount();
    }
    for (Rigidbody2D* b : balls)
        for (const auto& entry : b->object().getComponent<Recorder>()->entries)
            t.events.push_back(b->object().name + " " + entry.kind + " " + entry.other + " " +
                               std::to_string(entry.fixedTime));
    t.bodies = physics.bodyCount();
    return t;
}

TEST(IdleStatics, TheWorldStepsTheSameWithIdleStaticBodiesOutOfItsList) {
    const Trace listed = run(false);
    const Trace unlisted = run(true);
    // Most bars are idle at any moment: the walk really is shorter.
    EXPECT_TRUE(listed.allListed);
    EXPECT_LT(unlisted.fewestListed, unlisted.bodies / 2);
    ASSERT_EQ(listed.bits.size(), unlisted.bits.size());
    for (std::size_t i = 0; i < listed.bits.size(); ++i)
        ASSERT_EQ(listed.bits[i], unlisted.bits[i]) << "step " << i / 32 << ", ball " << (i % 32) / 4;
    EXPECT_EQ(listed.events, unlisted.events);
    EXPECT_GT(listed.events.size(), 200u);
}

} // namespace
} // namespace physics_test
