#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class ComponentRegistry;
class SpriteGrid;

enum class SimulationSpace { Local = 0, World = 1 };

// A particle emitter simulated in update (game time). Particles leave the object's origin
// (inside `shapeRadius`) along its local up axis, spread over a cone of `shapeAngle`
// degrees, and live `startLifetime` seconds. Emission is a constant rate per second plus
// an optional burst when a cycle begins. stop() only ends emission: particles already out
// live to the end of their lifetime, and the system counts as playing until the last dies.
class ParticleSystem : public Component {
public:
    // What the renderer needs of one live particle.
    struct RenderParticle {
        Vec3 position; // world units
        float size;    // world units (diameter)
        Color color;
        float rotation; // degrees, clockwise on screen
    };

    // A handle on the emission settings that stays valid as long as the system lives.
    class EmissionModule {
    public:
        EmissionModule() = default;
        explicit EmissionModule(ParticleSystem* system) : system_(system) {}
        float rateOverTime() const { return system_ ? system_->rateOverTime : 0.0f; }
        void setRateOverTime(float rate) {
            if (auto* s = system_.get()) s->rateOverTime = rate < 0 ? 0 : rate;
        }
        bool valid() const { return static_cast<bool>(system_); }

    private:
        Ref<ParticleSystem> system_;
    };

    ParticleSystem() = default;
    ~ParticleSystem() override;

    // --- settings (template fields)
    std::string sprite;        // catalog address or file drawn for each particle
    int sortingOrder = 0;
    float duration = 5;        // seconds of one emission cycle
    bool looping = true;       // when false, emission ends after one cycle
    bool playOnAwake = true;
    float startLifetime = 1;
    float startLifetimeRandom = 0; // each particle lives startLifetime + [0, this) seconds
    float startSpeed = 5;
    float startSpeedRandom = 0;    // + [0, this) units per second
    float startSize = 1;
    float endSizeMultiplier = 1;   // size at the end of life, relative to the start size
    float startRotation = 0;       // degrees
    float rotationSpeed = 0;       // degrees per second
    Color startColor{1, 1, 1, 1};  // colour over lifetime: startColor -> endColor
    Color endColor{1, 1, 1, 1};
    float gravityModifier = 0;     // multiple of the world gravity (9.81 down)
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    float rateOverTime = 10;       // particles per second
    int burstCount = 0;            // particles emitted at once when each cycle starts
    float shapeAngle = 25;         // full cone angle in degrees
    float shapeRadius = 0;
    // 0: seeded from engine.random() on first use, so systems differ but runs repeat.
    int randomSeed = 0;

    static void describe(Fields<ParticleSystem>& f);

    // --- control
    void play();
    // Ends emission; live particles finish. With clear, they are removed at once too.
    void stop(bool clear = false);
    void clear();
    // Emits `count` particles now, whether or not the system is playing.
    void emit(int count);

    // Playing: emitting, or particles still alive after stop().
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !isPlaying(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Particles emitted since the system was created (handy for checking rates).
    long long totalEmitted() const { return totalEmitted_; }
    EmissionModule emission() { return EmissionModule(this); }

    // Live particles in world space, oldest first.
    std::vector<RenderParticle> particles() const;

    // --- hooks
    void start() override;
    void update(float dt) override;

    // Advances the simulation by `dt` seconds (update calls this with the frame's game time).
    void simulate(float dt);

private:
    friend class RenderSystem;
    // The renderer's list of what it draws, and the place in hierarchy order there.
    std::shared_ptr<SpriteGrid> grid_;
    int drawSeq_ = 0;

    struct Particle {
        Vec3 position; // local to the object in Local space, world in World space
        Vec3 velocity; // same space as position
        float age = 0;
        float lifetime = 1;
        float rotation = 0;
    };
    void spawn();
    void ensureSeeded();
    float random01() { return rng_.value(); }

    std::vector<Particle> particles_;
    Random rng_;
    bool emitting_ = false;
    bool seeded_ = false;
    bool controlled_ = false; // play() or stop() was called
    float cycleTime_ = 0;
    float emitDebt_ = 0; // fractional particles owed by the rate
    long long totalEmitted_ = 0;
};

// Makes "ParticleSystem" known to templates.
void registerParticleComponents(ComponentRegistry& registry);

} // namespace engine
