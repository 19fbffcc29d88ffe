// Bodies with nothing to do rest between steps: static bodies with no contact, and sleeping
// kinematic ones, leave Box2D's list of bodies (the latter the step's own passes too). The
// world must step exactly as it does with all of them in, bit for bit, including the
// time-of-impact pass, which sets a static body's sweep time when a fast body meets it after
// an earlier hit in the same step, and kinematic bodies put to sleep and woken again by each
// way there is: a move by code, a velocity, a move target, a wake, a ball that hits one,
// interpolation switched on.
#include "PhysicsScene.h"

#include <bit>
#include <cstdint>
#include <functional>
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
Trace run(bool rest) {
    Engine e;
    auto& physics = e.addSystem<Physics2D>();
    physics.setRestIdleBodies(rest);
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

    std::vector<Rigidbody2D*> doors;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = e.createObject("door" + std::to_string(i));
        o.transform().setPosition({-15.0f + i * 6.0f, 6.0f - i * 2.5f, 0});
        auto& rb = o.addComponent<Rigidbody2D>();
        rb.bodyType = RigidbodyType2D::Kinematic;
        auto& c = o.addComponent<BoxCollider2D>();
        c.size = {2.5f, 0.3f};
        c.bounciness = 1.0f;
        doors.push_back(&rb);
    }
    // Each sleeps from a step of its own and is woken its own way some steps later.
    const std::function<void(Rigidbody2D&)> wakes[] = {
        [](Rigidbody2D& d) {
            Vec3 p = d.transform().position();
            d.transform().setPosition({p.x + 0.5f, p.y, 0});
        },
        [](Rigidbody2D& d) { d.setVelocity({0, 0.7f}); },
        [](Rigidbody2D& d) { d.MovePosition(d.position() + Vec2{-0.4f, 0.2f}); },
        [](Rigidbody2D& d) { d.wakeUp(); },
        [](Rigidbody2D& d) { d.interpolate = true; },
        [](Rigidbody2D&) {}, // only a ball hitting it wakes it
    };

    Trace t;
    std::vector<BoxCollider2D*> added;
    for (int step = 0; step < 900; ++step) {
        for (std::size_t i = 0; i < doors.size(); ++i) {
            const int at = (step + static_cast<int>(i) * 23) % 120;
            if (at == 10) doors[i]->sleep();
            if (at == 70) wakes[i](*doors[i]);
            if (at == 90 && i == 4) doors[i]->interpolate = false;
        }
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
        for (const auto* list : {&balls, &doors})
            for (Rigidbody2D* b : *list) {
                const Vec3 drawn = b->transform().position() + b->transform().renderOffset();
                for (float v : {b->position().x, b->position().y, b->velocity().x, b->velocity().y, drawn.x, drawn.y})
                    t.bits.push_back(std::bit_cast<std::uint32_t>(v));
                t.bits.push_back(b->isAwake());
            }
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

TEST(IdleBodies, TheWorldStepsTheSameWithIdleBodiesResting) {
    const Trace listed = run(false);
    const Trace unlisted = run(true);
    // Most bars and doors are idle at any moment: the walk really is shorter.
    EXPECT_TRUE(listed.allListed);
    EXPECT_LT(unlisted.fewestListed, unlisted.bodies / 2);
    ASSERT_EQ(listed.bits.size(), unlisted.bits.size());
    for (std::size_t i = 0; i < listed.bits.size(); ++i)
        ASSERT_EQ(listed.bits[i], unlisted.bits[i]) << "step " << i / 98 << ", body " << (i % 98) / 7;
    EXPECT_EQ(listed.events, unlisted.events);
    EXPECT_GT(listed.events.size(), 200u);
}

} // namespace
} // namespace physics_test
