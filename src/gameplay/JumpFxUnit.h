#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "units/BaseUnit.h"

namespace engine {
class ParticleSystem;
}

namespace hopspire {

// The pooled charge-and-take-off effect: `sorb` gathers while a charge lasts, `boom`
// bursts. After the last Stop it lingers 0.48 s, then goes back to the unit pool.
class JumpFxUnit : public BaseUnit {
public:
    static constexpr float kLingerSeconds = 0.48f;

    engine::Ref<engine::ParticleSystem> sorb;
    engine::Ref<engine::ParticleSystem> boom;

    static void describe(engine::Fields<JumpFxUnit>& f);

    // Moves to `pos` (world) and starts both effects; leaves the countdown alone.
    void Play(engine::Vec3 pos);
    // Ends emission (live particles finish) and restarts the countdown.
    void Stop();

    void fixedUpdate(float dt) override;

    float delayTick() const { return _delayTick; }
    float defaultEmission() const { return _defaultEmission; }

private:
    float _delayTick = 0;
    float _defaultEmission = 15;
};

} // namespace hopspire
