#include "gameplay/LiftTrigger.h"

#include "audio/AudioMgr.h"
#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "gameplay/Lift.h"
#include "gameplay/ZoneCameras.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

namespace hopspire {

void LiftTrigger::awake() {
    // A restart puts the frog back at the start: a carry must not pull it back up here.
    if (Game::evnetMgr)
        Game::evnetMgr->addListener(EEvent::RestartGame, this, [this](BaseData*) {
            if (_carried) _endCarry();
            // The record starts again from the bottom: nothing of the ride is to be put back.
            _rideKept = false;
            _before.reset();
        });
}

void LiftTrigger::onDestroy() {
    if (Game::evnetMgr) Game::evnetMgr->removeListener(EEvent::RestartGame, this);
}

void LiftTrigger::onDisable() {
    if (_carried) _endCarry();
}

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

namespace {
// How far the carried frog's feet keep above the area, so it does not brush back into it.
constexpr float kClearance = 0.1f;
// Room between the frog and the wall's line once it is set down.
constexpr float kLandingMargin = 0.25f;
} // namespace

void LiftTrigger::onTriggerExit2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    auto* area = object().getComponent<engine::BoxCollider2D>();
    const bool throughTheTop = area && other.bounds().min.y >= area->bounds().max.y - 0.05f;
    DynamicGameData::StopPlayerInput = false;
    DynamicGameData::InLiftArea = false;
    ZoneCameras::bodyObject(other).transform().setParent(nullptr, true);
    if (Lift* l = lift.get()) {
        l->isRaising = false;
        l->setEnabled(false);
        // The ride can no longer start: an offer still on screen would take a video for nothing.
        l->withdrawOffer();
    }
    // Where the wall stood is where the landing is looked for.
    engine::SceneObject& frog = ZoneCameras::bodyObject(other);
    const bool carried = throughTheTop && _carryToLanding(frog, other);
    // Out of the area without the ride's carry (it hopped off before the start): the landing
    // was never reached.
    if (!carried) _giveBackTheRide();
    _rideKept = false;
    _before.reset();
    if (engine::SceneObject* wall = hideWall.get()) wall->setActive(false);
    // Without a landing to carry it to, the cabin stays solid under a frog that rode out
    // through the top, so that it stands there instead of falling back in.
    if (carried || !throughTheTop) _setLiftCollider(false);
    // Ends the lift's running sound; the cameras stay until the next zone.
    if (Game::audioMgr) Game::audioMgr->stopEffect();
}

std::optional<LiftTrigger::Landing> LiftTrigger::_landingBeyondTheWall(const engine::SceneObject& frog,
                                                                      const engine::Bounds2D& f, float feetY) const {
    engine::SceneObject* wall = hideWall.get();
    auto* wallBox = wall ? wall->getComponent<engine::BoxCollider2D>() : nullptr;
    auto* area = object().getComponent<engine::BoxCollider2D>();
    auto* physics = engine().system<engine::Physics2D>();
    if (!wallBox || !area || !physics) return std::nullopt;

    const engine::Bounds2D w = wallBox->bounds();
    const engine::Bounds2D a = area->bounds();
    const float half = (f.max.x - f.min.x) / 2;
    const bool wallOnTheLeft = (w.min.x + w.max.x) / 2 < (a.min.x + a.max.x) / 2;
    const float x = wallOnTheLeft ? w.min.x - half - kLandingMargin : w.max.x + half + kLandingMargin;

    const unsigned notFrog = engine::Physics2D::AllLayers & ~(1u << frog.layer);
    const auto hit = physics->raycast({x, feetY + 0.5f}, {0, -1}, 1.5f, notFrog);
    if (!hit || hit->point.y > feetY + 0.05f) return std::nullopt;
    return Landing{x, hit->point.y};
}

bool LiftTrigger::_carryToLanding(engine::SceneObject& frog, engine::Collider2D& frogBox) {
    auto* area = object().getComponent<engine::BoxCollider2D>();
    auto* rb = frog.getComponent<engine::Rigidbody2D>();
    if (!area || !rb) return false;
    const engine::Bounds2D f = frogBox.bounds();
    const auto landing = _landingBeyondTheWall(frog, f, f.min.y);
    if (!landing) return false;

    const engine::Bounds2D a = area->bounds();
    const float centre = (f.min.x + f.max.x) / 2;
    _carried = rb;
    _carryX = landing->x;
    // The feet just clear of the area's top, whatever the last step of the ride left.
    _carryY = frog.transform().position().y + std::max(0.0f, a.max.y + kClearance - f.min.y);
    _carriedGravity = rb->gravityScale;
    rb->gravityScale = 0;
    rb->setVelocity({0, 0});
    frog.transform().setPosition({centre, _carryY, frog.transform().position().z});
    DynamicGameData::StopPlayerInput = true;
    return true;
}

void LiftTrigger::_keepTheRide(engine::SceneObject& frog) {
    _rideKept = true;
    auto* area = object().getComponent<engine::BoxCollider2D>();
    auto* frogBox = frog.getComponent<engine::BoxCollider2D>();
    if (!area || !frogBox || !Game::dataMgr) return;
    // The carry holds the feet just above the area's top until the landing is reached.
    const engine::Bounds2D f = frogBox->bounds();
    const auto landing = _landingBeyondTheWall(frog, f, area->bounds().max.y + kClearance);
    // Without a landing the frog ends the ride on the cabin, which a relaunch puts back at
    // the foot of the shaft: the boarding place stays the resting place.
    if (!landing) return;
    const engine::Vec3 p = frog.transform().position();
    SaveData& save = Game::dataMgr->SaveData();
    _before = Before{save.frogPos, save.restPos};
    save.frogPos = {landing->x, landing->top + (p.y - f.min.y), p.z};
    save.restPos = save.frogPos;
    Game::dataMgr->SaveInBackground();
}

void LiftTrigger::_giveBackTheRide() {
    if (!_before || !Game::dataMgr) return;
    SaveData& save = Game::dataMgr->SaveData();
    save.frogPos = _before->frogPos;
    save.restPos = _before->restPos;
    _before.reset();
    Game::dataMgr->SaveInBackground();
}

void LiftTrigger::fixedUpdate(float dt) {
    if (!_rideKept)
        if (Lift* l = lift.get()) {
            engine::SceneObject* r = l->rider();
            const bool riding = l->isRaising && r && r->transform().parent() == &l->transform();
            if (riding || (l->startPending() && r)) _keepTheRide(*r);
        }
    engine::Rigidbody2D* rb = _carried.get();
    if (!rb) return;
    engine::Transform& t = rb->transform();
    const engine::Vec3 p = t.position();
    const float step = kCarrySpeed * dt;
    const float dx = _carryX - p.x;
    const float x = std::fabs(dx) <= step ? _carryX : p.x + std::copysign(step, dx);
    t.setPosition({x, _carryY, p.z});
    rb->setVelocity({0, 0});
    if (x == _carryX) _endCarry();
}

void LiftTrigger::_endCarry() {
    if (engine::Rigidbody2D* rb = _carried.get()) rb->gravityScale = _carriedGravity;
    _carried = nullptr;
    DynamicGameData::StopPlayerInput = false;
}

} // namespace hopspire
