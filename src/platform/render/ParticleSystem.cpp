/*
 * Simulates a particle emitter on the CPU and hands out a snapshot for drawing. play and stop
 * switch emission, while update ages and moves the live particles, drops the expired ones and then
 * spawns new ones from the rate and the bursts. Every new particle goes through spawn, which
 * applies the cap and the random spread. Positions and velocities are kept in world or local space
 * depending on simulationSpace, so spawn, simulate and particles must agree on it.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteGrid.h"

#include <algorithm>
#include <cmath>

namespace engine {

ParticleSystem::~ParticleSystem() {
    if (grid_) grid_->forget(*this);
}

namespace {
constexpr float Gravity = 9.81f;
constexpr float DegToRad = 3.14159265358979f / 180.0f;

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

void ParticleSystem::describe(Fields<ParticleSystem>& f) {
    f("sprite", &ParticleSystem::sprite);
    f("sortingOrder", &ParticleSystem::sortingOrder);
    f("duration", &ParticleSystem::duration);
    f("looping", &ParticleSystem::looping);
    f("playOnAwake", &ParticleSystem::playOnAwake);
    f("startLifetime", &ParticleSystem::startLifetime);
    f("startLifetimeRandom", &ParticleSystem::startLifetimeRandom);
    f("startSpeed", &ParticleSystem::startSpeed);
    f("startSpeedRandom", &ParticleSystem::startSpeedRandom);
    f("startSize", &ParticleSystem::startSize);
    f("endSizeMultiplier", &ParticleSystem::endSizeMultiplier);
    f("startRotation", &ParticleSystem::startRotation);
    f("rotationSpeed", &ParticleSystem::rotationSpeed);
    f("startColor", &ParticleSystem::startColor);
    f("endColor", &ParticleSystem::endColor);
    f("gravityModifier", &ParticleSystem::gravityModifier);
    f("simulationSpace", &ParticleSystem::simulationSpace);
    f("maxParticles", &ParticleSystem::maxParticles);
    f("rateOverTime", &ParticleSystem::rateOverTime);
    f("burstCount", &ParticleSystem::burstCount);
    f("shapeAngle", &ParticleSystem::shapeAngle);
    f("shapeRadius", &ParticleSystem::shapeRadius);
    f("randomSeed", &ParticleSystem::randomSeed);
}

void registerParticleComponents(ComponentRegistry& registry) { registry.add<ParticleSystem>("ParticleSystem"); }

// Seeds once, on start or on the first spawn, whichever comes first. A nonzero randomSeed repeats
// the same sequence; zero draws a seed from the engine's generator. Later changes to randomSeed
// are not picked up here.
void ParticleSystem::ensureSeeded() {
    if (seeded_) return;
    rng_.seed(randomSeed != 0 ? static_cast<std::uint64_t>(randomSeed) : engine().random().next());
    seeded_ = true;
}

// Fields are set after a component is added, so playOnAwake waits for start; an explicit
// play() or stop() before then wins.
void ParticleSystem::start() {
    ensureSeeded();
    if (playOnAwake && !controlled_) play();
}

void ParticleSystem::play() {
    controlled_ = true;
    // Playing again while emitting neither restarts the cycle nor repeats the burst.
    if (emitting_) return;
    emitting_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    if (burstCount > 0) emit(burstCount);
}

void ParticleSystem::stop(bool clearParticles) {
    controlled_ = true;
    // Particles already out live on to their end unless clearParticles is set.
    emitting_ = false;
    emitDebt_ = 0;
    if (clearParticles) clear();
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
    // Particles over the cap are dropped, not postponed; a negative cap counts as 0.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    ensureSeeded();
    Particle p;
    // The draws run in a fixed order: lifetime, speed, angle, offset. Reordering them changes what
    // a given seed produces.
    p.lifetime = startLifetime + startLifetimeRandom * random01();
    if (p.lifetime <= 0) return;
    float speed = startSpeed + startSpeedRandom * random01();
    float half = shapeAngle * 0.5f * DegToRad;
    // With shapeAngle 60 half is 30 degrees, so a draw of 0.75 leans the particle 15 degrees to
    // the right.
    float a = (random01() * 2 - 1) * half; // angle off the up axis, positive to the right
    Vec3 dirLocal{std::sin(a), std::cos(a), 0};
    float offset = (random01() * 2 - 1) * shapeRadius;
    Vec3 posLocal{offset, 0, 0};
    p.rotation = startRotation;
    if (simulationSpace == SimulationSpace::World) {
        Transform& t = transform();
        p.position = t.transformPoint(posLocal);
        Vec3 tip = t.transformPoint(dirLocal);
        Vec3 origin = t.transformPoint({0, 0, 0});
        // Subtracting the transformed origin cancels the object's position and leaves a direction.
        // Dividing by its length keeps scale out of the speed: a length of 2 at speed 6 multiplies
        // by 3 and still gives 6. A direction squashed to nothing falls back to straight up.
        Vec3 dir = tip - origin;
        float len = dir.length();
        p.velocity = len > 1e-6f ? dir * (speed / len) : Vec3{0, speed, 0};
    } else {
        p.position = posLocal;
        p.velocity = dirLocal * speed;
    }
    particles_.push_back(p);
    ++totalEmitted_;
}

void ParticleSystem::update(float dt) { simulate(dt); }

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    // Age and move what is out first, so a particle born this frame starts at the origin.
    Vec3 gravity{0, -Gravity * gravityModifier, 0};
    if (simulationSpace == SimulationSpace::Local) {
        // Gravity points down in the world; express it in the object's frame.
        Transform& t = transform();
        Vec3 o = t.inverseTransformPoint({0, 0, 0});
        Vec3 g = t.inverseTransformPoint(gravity);
        // Taking the difference of two points removes the object's position, which must not act as
        // a pull.
        gravity = g - o;
    }
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so gravity already moves a particle in its first step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += rotationSpeed * dt;
    }
    // Expired particles go before the emission below, so their places under maxParticles are free
    // in the same frame.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!emitting_) return;
    float step = dt;
    if (!looping && duration > 0) {
        float left = duration - cycleTime_;
        // The last frame of a single run counts only up to duration: with 0.05 s left, a 0.1 s
        // frame emits for 0.05 s.
        step = std::min(step, std::max(0.0f, left));
    }
    // The fraction carries over: at rate 25 and 0.1 s frames the debt is 2.5, so 2 spawn and 0.5
    // stays, and the next frame spawns 3. Spawns refused by the cap are paid off as well, so they
    // do not pile up.
    emitDebt_ += std::max(0.0f, rateOverTime) * step;
    int n = static_cast<int>(std::floor(emitDebt_));
    emitDebt_ -= static_cast<float>(n);
    emit(n);
    cycleTime_ += dt;
    // With a duration of 0 or less the cycle has no end, and emission runs until stop.
    if (duration > 0 && cycleTime_ >= duration) {
        if (looping) {
            // Keeps the overshoot: 2.3 s into a 1 s cycle becomes 0.3. One burst follows even when
            // a long frame spans several cycles.
            cycleTime_ = std::fmod(cycleTime_, duration);
            if (burstCount > 0) emit(burstCount);
        } else {
            emitting_ = false;
            emitDebt_ = 0;
        }
    }
}

std::vector<ParticleSystem::RenderParticle> ParticleSystem::particles() const {
    std::vector<RenderParticle> out;
    out.reserve(particles_.size());
    const Transform& t = transform();
    float scale = 1;
    if (simulationSpace == SimulationSpace::Local) {
        Vec3 s = t.lossyScale();
        // Size follows the x scale alone; the absolute value keeps it positive on a mirrored
        // object.
        scale = std::abs(s.x);
    }
    for (const auto& p : particles_) {
        float k = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        RenderParticle r;
        // Local particles are placed by the transform as it is now, so they follow the object;
        // world ones stay where they flew.
        r.position = simulationSpace == SimulationSpace::Local ? t.transformPoint(p.position) : p.position;
        // With startSize 2 and endSizeMultiplier 0.5, a particle halfway through its life is 1.5
        // before scale.
        r.size = startSize * (1 + (endSizeMultiplier - 1) * k) * scale;
        r.color = lerp(startColor, endColor, k);
        r.rotation = p.rotation;
        out.push_back(r);
    }
    return out;
}

} // namespace engine
