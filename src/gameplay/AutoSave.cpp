#include "gameplay/AutoSave.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "data/DataMgr.h"
#include "gameplay/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody2D.h"

#include <cmath>
#include <string>
#include <utility>

namespace hopspire {

namespace {
constexpr float kSettleSlack = 0.01f;
}

void AutoSave::awake() {
    _controller = object().getComponent<PlayerController>();
    _rb = object().getComponent<engine::Rigidbody2D>();
    if (Game::evnetMgr)
        Game::evnetMgr->addListener(EEvent::ChessChange, this, [this](BaseData*) { _tokensChanged = true; });
}

void AutoSave::onDestroy() {
    if (Game::evnetMgr) Game::evnetMgr->removeListener(EEvent::ChessChange, this);
}

// After the physics steps of the frame, so the frog's state is that of the last step.
void AutoSave::update(float) {
    PlayerController* controller = _controller.get();
    engine::Rigidbody2D* rb = _rb.get();
    if (!controller || !rb || !Game::dataMgr) return;
    // Tokens are bought with a video: losing them to a kill costs the player more than a
    // landing does, so they do not wait for one.
    if (std::exchange(_tokensChanged, false)) Game::dataMgr->SaveInBackground();

    // A body at rest on a support reads exactly zero; anything else is still on its way.
    const engine::Vec2 v = rb->velocity();
    if (controller->isJumping() || v.x != 0 || v.y != 0) {
        _moved = true;
        return;
    }
    if (!_moved) return;
    // The controller records the resting place during its step; until it has, the record
    // would still hold where the frog took off. (A resting body still settles by a few
    // hundred-thousandths, so the record trails it by that much.)
    const engine::Vec3 recorded = Game::dataMgr->SaveData().frogPos;
    const engine::Vec3 here = transform().position();
    if (std::fabs(recorded.x - here.x) > kSettleSlack || std::fabs(recorded.y - here.y) > kSettleSlack) return;
    const float now = engine().time();
    if (_savedOnce && now - _lastSave < minInterval) return;

    // Said before the record is handed over (which logs what it holds), so the log never
    // claims less than was done: what a kill test compares the reopened record with.
    ++_saves;
    engine::Log::info("autosave: landing " + std::to_string(_saves));
    Game::dataMgr->SaveInBackground();
    _moved = false;
    _savedOnce = true;
    _lastSave = now;
}

} // namespace hopspire
