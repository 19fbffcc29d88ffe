// One physics step of a scene with 300 static and 10 dynamic bodies, through the engine's
// physics layer and through bare Box2D. Both worlds hold the same shapes; the balls bounce
// between pegs and walls without losing speed, so every step does the same kind of work.
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Both worlds advance by this fixed time, 50 steps to a simulated second, however long a step
// takes to compute.
constexpr float Dt = 0.02f;
constexpr int Columns = 18, Rows = 16; // 288 pegs + 4 walls + 8 shelf pieces = 300 static

// The centre and the full side lengths in world units; Box2D's SetAsBox wants half lengths, so
// RawScene halves them.
struct StaticBox {
    float x, y, w, h;
};
struct Ball {
    float x, y, vx, vy;
};

std::vector<StaticBox> staticBoxes() {
    std::vector<StaticBox> out;
    // Odd rows shift right by one unit, half the peg spacing. Pegs are 0.4 wide and 2 apart, so
    // the gap of 1.6 lets a ball 0.6 across through.
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) out.push_back({-17.0f + 2.0f * c + (r % 2), -15.0f + 2.0f * r, 0.4f, 0.4f});
    // Four walls close the box: their inner faces lie at x = ±19.5 and y = ±17.5, and their ends
    // overlap at the corners so no ball can leave.
    out.push_back({0, -18, 40, 1});
    out.push_back({0, 18, 40, 1});
    out.push_back({-20, 0, 1, 37});
    out.push_back({20, 0, 1, 37});
    for (int i = 0; i < 8; ++i) out.push_back({-14.0f + 4.0f * i, 16.5f, 1.5f, 0.2f});
    return out;
}

std::vector<Ball> balls() {
    std::vector<Ball> out;
    // The balls start near the bottom with different velocities, from (4, 6) for the first to
    // (6.7, 1.5) for the last, so their paths differ.
    for (int i = 0; i < 10; ++i) out.push_back({-16.0f + 3.3f * i, -16.0f + 0.1f * i, 4.0f + 0.3f * i, 6.0f - 0.5f * i});
    return out;
}

struct OurScene {
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    // Points to a system added to the engine above, so `engine` has to stay declared first:
    // members are initialised in that order.
    engine::Physics2D* physics = &engine->addSystem<engine::Physics2D>();

    OurScene() {
        // No gravity, as in RawScene: with it the balls would speed up and slow down between
        // bounces.
        physics->setGravity({0, 0});
        for (const StaticBox& b : staticBoxes()) {
            auto& o = engine->createObject("peg");
            o.transform().setPosition({b.x, b.y, 0});
            o.addComponent<engine::BoxCollider2D>().size = {b.w, b.h};
        }
        for (const Ball& b : balls()) {
            auto& o = engine->createObject("ball");
            o.transform().setPosition({b.x, b.y, 0});
            auto& rb = o.addComponent<engine::Rigidbody2D>();
            auto& c = o.addComponent<engine::CircleCollider2D>();
            c.radius = 0.3f;
            c.friction = 0;
            c.bounciness = 1;
            rb.setVelocity({b.vx, b.vy});
        }
        step(); // the first step builds the shapes set after the components were added
    }
    // Calls the physics system directly instead of running a whole frame, so only the step is
    // timed.
    void step() { physics->physicsStep(*engine, Dt); }
};

struct RawScene {
    b2World world{b2Vec2(0, 0)};
    RawScene() {
        for (const StaticBox& b : staticBoxes()) {
            b2BodyDef def;
            def.position.Set(b.x, b.y);
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(b.w / 2, b.h / 2);
            b2FixtureDef fd;
            fd.shape = &shape;
            // Box2D mixes friction as the square root of the product, so the balls' 0 cancels
            // this, and takes the larger restitution, so the balls' 1 holds against pegs that set
            // none.
            fd.friction = 0.4f;
            body->CreateFixture(&fd);
        }
        for (const Ball& b : balls()) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(b.x, b.y);
            def.linearVelocity.Set(b.vx, b.vy);
            b2Body* body = world.CreateBody(&def);
            b2CircleShape shape;
            shape.m_radius = 0.3f;
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.density = 1;
            fd.friction = 0;
            fd.restitution = 1;
            body->CreateFixture(&fd);
        }
        // Matches the first step in OurScene, so both worlds enter the timed loop one step old.
        step();
    }
    // 8 velocity and 3 position iterations; the solver's cost grows with them, so changing them
    // shifts the ratio.
    void step() { world.Step(Dt, 8, 3); }
};

void BM_OurStep(benchmark::State& state) {
    OurScene scene;
    for (auto _ : state) scene.step();
}
BENCHMARK(BM_OurStep);

void BM_RawBox2DStep(benchmark::State& state) {
    RawScene scene;
    for (auto _ : state) scene.step();
}
BENCHMARK(BM_RawBox2DStep);

// Both worlds stepped in turn within one run, so machine noise hits both alike.
void BM_RatioOursToRaw(benchmark::State& state) {
    OurScene ours;
    RawScene raw;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The middle clock reading ends one measurement and starts the next. The benchmark's own
        // time covers both steps and the clock reads, so the counters are the figures to compare.
        ours.step();
        auto t1 = Clock::now();
        raw.step();
        auto t2 = Clock::now();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
    }
    double o = std::chrono::duration<double, std::micro>(oursTime).count();
    double r = std::chrono::duration<double, std::micro>(rawTime).count();
    // kAvgIterations divides the summed time by the iteration count: 5000 µs over 1000 iterations
    // shows as 5. The ratio needs no such division, as the count cancels out.
    state.counters["ours_us"] = benchmark::Counter(o, benchmark::Counter::kAvgIterations);
    state.counters["raw_us"] = benchmark::Counter(r, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = r > 0 ? o / r : 0;
}
BENCHMARK(BM_RatioOursToRaw);

} // namespace
