/*
 * Measures the frog's height above the ground each physics step and reports changes as score
 * events. The same measurement counts downward steps, and once a long fall has come to rest below
 * the last save position, the tip event is sent. _measure must run before _checkLongFall, which
 * reads the count and flag it leaves.
 */
#include "gameplay/PlayerPhysicCheck.h"

#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/ScoreData.h"
#include "data/DataMgr.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <cmath>

namespace hopspire {

// Rounds to the nearest whole number, with halves going to the even one: 2.5 gives 2, 3.5 gives 4.
std::int32_t PlayerPhysicCheck::roundHeight(float distance) {
    // Done by hand so the result never depends on the floating-point rounding mode.
    const double d = distance;
    const double lower = std::floor(d);
    const double frac = d - lower;
    double r;
    if (frac > 0.5) r = lower + 1;
    else if (frac < 0.5) r = lower;
    else r = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return static_cast<std::int32_t>(r);
}

void PlayerPhysicCheck::awake() { _rb = object().getComponent<engine::Rigidbody2D>(); }

void PlayerPhysicCheck::start() { _layer = engine().layers().mask({"Ground"}); }

void PlayerPhysicCheck::fixedUpdate(float /*dt*/) {
    _measure();
    _checkLongFall();
}

void PlayerPhysicCheck::_measure() {
    auto* physics = engine().system<engine::Physics2D>();
    if (!physics) return;
    const engine::Vec2 origin = transform().position().xy();
    _hit = physics->raycast(origin, {0, -1}, engine::Physics2D::Infinity, _layer);
    // With no ground below, the last height and the fall count stay as they are.
    if (!_hit) return;

    const std::int32_t h = roundHeight(_hit->distance);
    if (h == _height) return;
    _height = h;
    if (h < _lastHeight) {
        // One per step that lowered the height, however far it went down.
        _startRecordPos = true;
        // Heights 10, 7, 6 count as two steps, not four; any rise sets the count back to 0.
        _dropHeigh += 1;
    } else {
        _startRecordPos = false;
        _dropHeigh = 0;
    }
    _lastHeight = h;
    if (Game::evnetMgr) {
        auto data = ScoreData::create(h);
        Game::evnetMgr->sendEvent(EEvent::ScoreChange, data.get());
    }
}

void PlayerPhysicCheck::_checkLongFall() {
    if (!_startRecordPos || DynamicGameData::InLiftArea || _dropHeigh < kLongFallSteps) return;
    engine::Rigidbody2D* rb = _rb.get();
    // Waits until the vertical speed is exactly zero.
    if (!rb || rb->velocity().y != 0.0f) return;
    if (!Game::dataMgr) return;
    const SaveData& save = Game::dataMgr->SaveData();
    const float returnY = save.LastSavePosition().y;
    // The negated comparisons also turn away a NaN position.
    if (!(returnY > 0) || !(returnY > transform().position().y) || save.hideChessTip) return;

    // Keeps the tip from repeating each step at rest; the next drop in height raises the flag
    // again.
    _startRecordPos = false;
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::PopChessTip, nullptr);
}

} // namespace hopspire
