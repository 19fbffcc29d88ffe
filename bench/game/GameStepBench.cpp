// One physics step of the real play scene (frog resting, frog in flight, frog riding a moving
// platform), timed inside real game frames, next to a bare Box2D world that holds the same
// bodies and is stepped alone. Also the climb speed: game seconds simulated per wall second
// of a scripted headless run.
#include "PlayRun.h"

#include "gameplay/MovablePlatform.h"

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The bare world: one body per simulated body of the game (static colliders share one static
// body each), with the very fixtures the game built (boxes, circles, the frog's capsule as its
// circles and box), the same body kinds, masses, damping, sensors, friction and layer filters.
// Moving bodies follow the game's bodies before each step (outside the timing), so both worlds
// do the same kind of work.
struct RawMirror {
    b2World world{b2Vec2(0, -9.81f)};
    struct Follow {
        engine::Rigidbody2D* rb;
        b2Body* body;
    };
    std::vector<Follow> follows;
    int bodies = 0;
    int fixtures = 0;
    int circles = 0;

    int awake() const {
        int n = 0;
        for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) n += b->GetType() != b2_staticBody && b->IsAwake();
        return n;
    }

    explicit RawMirror(engine::Engine& e) {
        auto* physics = e.system<engine::Physics2D>();
        world.SetGravity({physics->gravity().x, physics->gravity().y});
        std::vector<std::pair<engine::Rigidbody2D*, b2Body*>> made;
        e.forEachObject([&](engine::SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            for (auto* c : o.getComponents<engine::Collider2D>()) {
                if (!c->enabled() || !c->simulated()) continue;
                engine::Rigidbody2D* rb = c->attachedRigidbody();
                b2Body* body = nullptr;
                for (auto& [r, b] : made)
                    if (rb && r == rb) body = b;
                if (!body) {
                    b2BodyDef def;
                    if (rb) {
                        def.type = rb->bodyType == engine::RigidbodyType2D::Dynamic     ? b2_dynamicBody
                                   : rb->bodyType == engine::RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                                                        : b2_staticBody;
                        engine::Vec2 p = rb->position();
                        def.position.Set(p.x, p.y);
                        def.angle = rb->rotation() * b2_pi / 180;
                        def.fixedRotation = rb->freezeRotation;
                        def.gravityScale = rb->gravityScale;
                        def.linearDamping = std::max(0.0f, rb->linearDrag.get());
                        def.angularDamping = std::max(0.0f, rb->angularDrag.get());
                        engine::Vec2 v = rb->velocity();
                        def.linearVelocity.Set(v.x, v.y);
                    } else {
                        // A static collider's fixtures are built in the frame of its own object.
                        engine::Vec3 p = o.transform().position();
                        def.position.Set(p.x, p.y);
                        def.angle = o.transform().rotation() * b2_pi / 180;
                    }
                    body = world.CreateBody(&def);
                    ++bodies;
                    if (rb) {
                        made.push_back({rb, body});
                        if (def.type != b2_staticBody) follows.push_back({rb, body});
                    }
                }
                for (const engine::ShapePart& part : c->builtShape()) {
                    b2PolygonShape box;
                    b2CircleShape circle;
                    b2FixtureDef fd;
                    if (part.kind == engine::ShapePart::Kind::Box) {
                        box.SetAsBox(part.halfExtents.x, part.halfExtents.y, {part.center.x, part.center.y}, part.angle);
                        fd.shape = &box;
                    } else {
                        circle.m_p.Set(part.center.x, part.center.y);
                        circle.m_radius = part.radius;
                        fd.shape = &circle;
                        ++circles;
                    }
                    fd.isSensor = c->isTrigger;
                    fd.friction = std::max(0.0f, c->friction.get());
                    fd.restitution = std::max(0.0f, c->bounciness.get());
                    fd.density = c->isTrigger ? 0.0f : 1.0f;
                    fd.filter.categoryBits = static_cast<uint16_t>(1u << (o.layer % 16));
                    uint16_t mask = 0;
                    for (int l = 0; l < 16; ++l)
                        if (physics->layerCollision(o.layer, l)) mask |= static_cast<uint16_t>(1u << l);
                    fd.filter.maskBits = mask;
                    body->CreateFixture(&fd);
                    ++fixtures;
                }
            }
        });
        // The game gives a body its mass; the shape spreads the inertia.
        for (auto& [rb, body] : made) {
            if (body->GetType() != b2_dynamicBody) continue;
            b2MassData md;
            body->GetMassData(&md);
            const float mass = rb->mass > 0 ? rb->mass : 1e-4f;
            if (md.mass > 0) md.I *= mass / md.mass;
            md.mass = mass;
            body->SetMassData(&md);
        }
    }
    // Kinematic bodies are driven the way a plain Box2D game drives a moving ledge: by a
    // velocity that brings them to the game's pose over the coming step, never teleported, so
    // the solver and sleeping treat them as moving bodies. Dynamic bodies take the game's
    // pose and velocity (a carried frog is placed by its parent in the game too); setting a
    // pose they already have would make Box2D look for new contacts for nothing.
    void follow() {
        const float dt = engine::Engine::FixedDeltaTime;
        for (auto& f : follows) {
            engine::Vec2 p = f.rb->position(), v = f.rb->velocity();
            float angle = f.rb->rotation() * b2_pi / 180;
            if (f.body->GetType() == b2_kinematicBody) {
                b2Vec2 at = f.body->GetPosition();
                f.body->SetLinearVelocity({(p.x - at.x) / dt, (p.y - at.y) / dt});
                f.body->SetAngularVelocity((angle - f.body->GetAngle()) / dt);
                continue;
            }
            b2Vec2 at = f.body->GetPosition();
            if (at.x != p.x || at.y != p.y || f.body->GetAngle() != angle) f.body->SetTransform({p.x, p.y}, angle);
            f.body->SetLinearVelocity({v.x, v.y});
        }
    }
    void step() { world.Step(engine::Engine::FixedDeltaTime, engine::Physics2D::VelocityIterations,
                             engine::Physics2D::PositionIterations); }
};

// Brackets the physics system inside each fixed step: the component's fixedUpdate runs after
// every other component's (it is the newest), the system's physicsStep after every other
// system's (it is added last), so between them lies the physics step and nothing else of note.
struct StepTimer {
    Clock::time_point started;
    Clock::duration ours{}, raw{};
    int steps = 0;
    // Moving bodies awake after each step, summed: both worlds should sleep alike.
    long awakeOurs = 0, awakeRaw = 0;
    std::vector<engine::Rigidbody2D*> ourBodies;
    RawMirror* mirror = nullptr;
    std::function<bool()> counts; // which steps belong to the scenario
    bool open = false;
};
struct StepStart : engine::Component {
    StepTimer* timer = nullptr;
    void fixedUpdate(float) override {
        timer->open = timer->counts();
        if (timer->open) timer->started = Clock::now();
    }
};
struct StepEnd : engine::EngineSystem {
    StepTimer* timer = nullptr;
    void physicsStep(engine::Engine&, float) override {
        if (!timer || !timer->open) return;
        auto t1 = Clock::now();
        timer->ours += t1 - timer->started;
        timer->mirror->follow();
        auto t2 = Clock::now();
        timer->mirror->step();
        timer->raw += Clock::now() - t2;
        for (auto* rb : timer->ourBodies) timer->awakeOurs += rb->bodyType != engine::RigidbodyType2D::Static && rb->isAwake();
        timer->awakeRaw += timer->mirror->awake();
        ++timer->steps;
        timer->open = false;
    }
};

engine::Rigidbody2D* frogBody() {
    auto* frog = hopspire::DynamicGameData::frog.get();
    return frog ? frog->getComponent<engine::Rigidbody2D>() : nullptr;
}

enum class Scenario { Resting, Flight, MovingPlatform };

// Frames a step may wait for its scenario (a jump to come) before the run gives up.
constexpr int MaxIdleFrames = 60 * 60;

void runScenario(benchmark::State& state, Scenario scenario) {
    bench::PlayRun run(scenario == Scenario::Flight ? bench::jumpingScript(520, 4000) : bench::loginScript());
    run.toPlay();
    engine::Engine& e = run.engine();
    if (scenario == Scenario::MovingPlatform) {
        // set the frog down on the first moving ledge and let it land
        engine::SceneObject* ledge = e.findByPathSuffix("ledges/p4");
        if (!ledge) {
            e.forEachObject([&](engine::SceneObject& o) {
                if (!ledge && o.activeInHierarchy() && o.getComponent<hopspire::MovablePlatform>()) ledge = &o;
            });
        }
        if (!ledge) {
            state.SkipWithError("the play scene has no moving ledge");
            return;
        }
        engine::Vec3 p = ledge->transform().position();
        hopspire::DynamicGameData::frog->transform().setPosition({p.x, p.y + 1.5f, 0});
        for (int i = 0; i < 90; ++i) run.frame();
    }
    RawMirror mirror(e);
    StepTimer timer;
    timer.mirror = &mirror;
    for (auto& f : mirror.follows) timer.ourBodies.push_back(f.rb);
    engine::Rigidbody2D* frog = frogBody();
    timer.counts = [&] {
        if (!frog) return true;
        float speed = std::hypot(frog->velocity().x, frog->velocity().y);
        return scenario == Scenario::Flight ? speed > 0.5f : true;
    };
    e.createObject("bench step start").addComponent<StepStart>().timer = &timer;
    e.addSystem<StepEnd>().timer = &timer;

    for (auto _ : state) {
        int before = timer.steps;
        Clock::duration oursBefore = timer.ours;
        // one fixed step per frame; in flight, frames on the ground do not count
        int idle = 0;
        while (timer.steps == before && idle < MaxIdleFrames) {
            run.frame(engine::Engine::FixedDeltaTime);
            ++idle;
        }
        if (timer.steps == before) {
            state.SkipWithError("the scenario stopped producing steps (the frog no longer moves?)");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(timer.ours - oursBefore).count());
    }
    double o = std::chrono::duration<double, std::micro>(timer.ours).count();
    double r = std::chrono::duration<double, std::micro>(timer.raw).count();
    state.counters["ours_us"] = benchmark::Counter(o / std::max(timer.steps, 1));
    state.counters["raw_us"] = benchmark::Counter(r / std::max(timer.steps, 1));
    state.counters["ratio"] = r > 0 ? o / r : 0;
    state.counters["bodies"] = mirror.bodies;
    state.counters["fixtures"] = mirror.fixtures;
    state.counters["circle_fixtures"] = mirror.circles;
    state.counters["awake_ours"] = static_cast<double>(timer.awakeOurs) / std::max(timer.steps, 1);
    state.counters["awake_raw"] = static_cast<double>(timer.awakeRaw) / std::max(timer.steps, 1);
}

void BM_GameStepResting(benchmark::State& s) { runScenario(s, Scenario::Resting); }
void BM_GameStepFlight(benchmark::State& s) { runScenario(s, Scenario::Flight); }
void BM_GameStepMovingPlatform(benchmark::State& s) { runScenario(s, Scenario::MovingPlatform); }
// A fixed number of steps: a step takes microseconds, so a time target would ask for more
// flights than the jumping script holds.
constexpr int GameSteps = 30000;
BENCHMARK(BM_GameStepResting)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(GameSteps);
BENCHMARK(BM_GameStepFlight)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(GameSteps);
BENCHMARK(BM_GameStepMovingPlatform)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(GameSteps);

// Game seconds per wall second of a headless run that keeps jumping (nothing is drawn).
void BM_ClimbSpeed(benchmark::State& state) {
    constexpr int Frames = 60 * 120; // two game minutes after the play scene opens
    double game = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<bench::PlayRun>(bench::jumpingScript(520, Frames / 100));
        run->toPlay();
        float startTime = run->engine().time();
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (int i = 0; i < Frames; ++i) run->frame();
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        game += run->engine().time() - startTime;
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
}
BENCHMARK(BM_ClimbSpeed)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
