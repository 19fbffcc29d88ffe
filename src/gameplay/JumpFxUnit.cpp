/*
 * Runs a pooled effect through Play() and Stop(), with _delayTick as the countdown to its return.
 * Stop() starts the countdown and fixedUpdate() runs it down, then detaches the unit and hands it
 * back.
 */
#include "gameplay/JumpFxUnit.h"

#include "core/Game.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"
#include "units/UnitMgr.h"

namespace hopspire {

void JumpFxUnit::describe(engine::Fields<JumpFxUnit>& f) {
    f("sorb", &JumpFxUnit::sorb);
    f("boom", &JumpFxUnit::boom);
    f("_defaultEmission", &JumpFxUnit::_defaultEmission);
}

void JumpFxUnit::Play(engine::Vec3 pos) {
    transform().setPosition(pos);
    if (engine::ParticleSystem* s = sorb.get()) {
        // Stop() leaves the rate at 0, so a reused unit would emit nothing without this.
        s->emission().setRateOverTime(_defaultEmission);
        s->play();
    }
    if (engine::ParticleSystem* b = boom.get()) b->play();
}

void JumpFxUnit::Stop() {
    if (engine::ParticleSystem* s = sorb.get()) s->emission().setRateOverTime(0);
    if (engine::ParticleSystem* b = boom.get()) b->stop();
    _delayTick = kLingerSeconds;
}

void JumpFxUnit::fixedUpdate(float dt) {
    if (_delayTick > 0) _delayTick -= dt;
    if (_delayTick < 0) {
        // Zero means no countdown is running, so the unit is not handed back again on the next
        // step.
        _delayTick = 0;
        transform().setParent(nullptr, true);
        if (Game::unitMgr) Game::unitMgr->removeUnit(this);
        else onRemove(); // no pool to hand it to: at least stop showing it
    }
}

} // namespace hopspire
