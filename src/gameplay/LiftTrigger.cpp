#include "gameplay/LiftTrigger.h"

#include "audio/AudioMgr.h"
#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "gameplay/Lift.h"
#include "gameplay/ZoneCameras.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CapsuleCollider2D.h"

namespace hopspire {

void LiftTrigger::_setLiftCollider(bool on) {
    if (Lift* l = lift.get())
        if (auto* capsule = l->object().getComponent<engine::CapsuleCollider2D>()) capsule->setEnabled(on);
}

void LiftTrigger::onTriggerEnter2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    engine::SceneObject& frog = ZoneCameras::bodyObject(other);
    ZoneCameras::showSide(ZoneCameras::Side::Right, frog);
    if (Lift* l = lift.get()) l->setEnabled(true);
    _setLiftCollider(true);
    if (engine::SceneObject* wall = hideWall.get()) wall->setActive(true);
    DynamicGameData::InLiftArea = true;
}

void LiftTrigger::onTriggerExit2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    DynamicGameData::StopPlayerInput = false;
    DynamicGameData::InLiftArea = false;
    ZoneCameras::bodyObject(other).transform().setParent(nullptr, true);
    if (Lift* l = lift.get()) {
        l->isRaising = false;
        l->setEnabled(false);
    }
    if (engine::SceneObject* wall = hideWall.get()) wall->setActive(false);
    _setLiftCollider(false);
    // Ends the lift's running sound; the cameras stay until the next zone.
    if (Game::audioMgr) Game::audioMgr->stopEffect();
}

} // namespace hopspire
