#include "gameplay/ClimbTracker.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "data/DataMgr.h"
#include "gameplay/CharacterContainer.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerPhysicCheck.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/MainSceneLayer.h"

#include <algorithm>
#include <cmath>

namespace hopspire {

namespace {
ClimbRecords* records() { return Game::dataMgr ? &Game::dataMgr->Climbs() : nullptr; }

// A pale, see-through frog: there, but never mistaken for the one being played.
constexpr engine::Color kGhostColor{0.78f, 0.92f, 1.0f, 0.45f};
} // namespace

int ClimbTracker::floorOf(std::int32_t height) {
    const auto& map = tower::TowerMap::loaded();
    if (map.floors <= 0 || !(map.floorHeight > 0)) return 1;
    const double floor = std::floor(static_cast<double>(height) / map.floorHeight) + 1;
    return static_cast<int>(std::clamp(floor, 1.0, static_cast<double>(map.floors)));
}

bool ClimbTracker::ghostShown() {
    const ClimbRecords* r = records();
    return r && !r->ghost.empty() && r->stats.ghostOn.value_or(true);
}

void ClimbTracker::awake() {
    _rb = object().getComponent<engine::Rigidbody2D>();
    _controller = object().getComponent<PlayerController>();
    _check = object().getComponent<PlayerPhysicCheck>();
    _container = object().getComponentInChildren<CharacterContainer>(true);
    _body = _container ? _container->object().getComponentInChildren<engine::SpriteRenderer>(true) : nullptr;
    if (Game::evnetMgr)
        Game::evnetMgr->addListener(EEvent::RestartGame, this, [this](BaseData* d) { _onRestart(d); });
    engine::Ref<ClimbTracker> self(this);
    MainSceneLayer::clockStepped = [self] {
        if (ClimbTracker* t = self.get()) t->_clockStep();
    };
}

void ClimbTracker::start() {
    // Not under the frog: the frog's own moves must not carry it.
    engine::SceneObject& ghost = engine().createObject("ghost");
    auto& sprite = ghost.addComponent<engine::SpriteRenderer>();
    sprite.sprite = GhostTrack::kPoseSprites[0];
    sprite.size = {2, 2};
    sprite.color = kGhostColor;
    sprite.sortingOrder = kGhostSortingOrder;
    _ghost = &ghost;
    _ghostSprite = &sprite;
    ghost.setActive(false);
}

void ClimbTracker::onDestroy() {
    MainSceneLayer::clockStepped = nullptr;
    if (Game::evnetMgr) Game::evnetMgr->removeListener(EEvent::RestartGame, this);
    if (engine::SceneObject* g = _ghost.get()) engine().destroy(*g);
}

void ClimbTracker::_onRestart(BaseData*) {
    if (ClimbRecords* r = records()) r->newClimb();
    _baseline = false;
    _restHeight.reset();
    _longSeen = false;
}

void ClimbTracker::fixedUpdate(float) {
    ClimbRecords* recs = records();
    PlayerPhysicCheck* check = _check.get();
    if (!recs || !check || !Game::dataMgr) return;
    ClimbStats& stats = recs->stats;
    // Shown or hidden at once when the switch changes, also while the clock stands still.
    _moveGhost();
    // A finished climb's story ends at the goal, though the clock runs on behind the result.
    if (stats.climb.finished) return;
    const SaveData& save = Game::dataMgr->SaveData();
    const float time = save.UsedTime();
    const std::int32_t jumps = save.JumpTimes();
    if (!_baseline || time < _lastTime || jumps < _lastJumps) {
        _baseline = true;
        _lastTime = time;
        _lastJumps = jumps;
    }
    const std::int32_t height = check->height();
    const int floor = floorOf(height);
    stats.reachFloor(floor, time);
    ClimbStats::Floor& here = stats.floorAt(floor);
    if (jumps > _lastJumps) here.jumps += jumps - _lastJumps;
    _lastJumps = jumps;
    _trackFalls(height);
}

// In the clock's own step, whichever of the two runs first: the step belongs to the ghost's
// track, and the ghost moves to the same step of the best climb.
void ClimbTracker::_clockStep() {
    ClimbRecords* recs = records();
    PlayerPhysicCheck* check = _check.get();
    if (!recs || !check || !Game::dataMgr) return;
    ClimbStats& stats = recs->stats;
    if (!stats.climb.finished) {
        const float time = Game::dataMgr->SaveData().UsedTime();
        const float before = _baseline && time >= _lastTime ? _lastTime : time - engine().fixedDeltaTime();
        stats.floorAt(floorOf(check->height())).time += time - before;
        _lastTime = time;
        _baseline = true;
        ++stats.climb.steps;
        const engine::Vec3 p = transform().position();
        const bool left = _container && _container->transform().localScale().x < 0;
        recs->track.append({p.x, p.y, GhostTrack::pose(_body ? std::string_view(_body->sprite.get()) : "", left)});
    }
    _moveGhost();
}

void ClimbTracker::_trackFalls(std::int32_t height) {
    const engine::Rigidbody2D* rb = _rb.get();
    const PlayerController* pc = _controller.get();
    const PlayerPhysicCheck* check = _check.get();
    if (!rb || !pc || !check) return;
    if (check->recordingFall() && check->dropCount() >= PlayerPhysicCheck::kLongFallSteps) _longSeen = true;
    // At rest as the height check's long-fall test has it (no vertical motion, not in a
    // jump), for two steps running: a head bumped on a ledge above stops for one.
    const bool still = rb->velocity().y == 0.0f && !pc->isJumping();
    _stillSteps = still ? _stillSteps + 1 : 0;
    const bool resting = _stillSteps >= 2;
    if (resting && !_resting) {
        ClimbStats::Climb& climb = Game::dataMgr->Climbs().stats.climb;
        if (_restHeight && height < *_restHeight) {
            const std::int32_t lost = *_restHeight - height;
            ++climb.falls;
            if (_longSeen) ++climb.longFalls;
            climb.biggestFall = std::max(climb.biggestFall, lost);
            climb.heightLost += lost;
        }
        _restHeight = height;
        _longSeen = false;
    }
    _resting = resting;
}

bool ClimbTracker::_showGhost() {
    engine::SceneObject* ghost = _ghost.get();
    if (!ghost) return false;
    const bool shown = ghostShown();
    if (ghost->activeSelf() != shown) ghost->setActive(shown);
    return shown;
}

void ClimbTracker::_moveGhost() {
    engine::SceneObject* ghost = _ghost.get();
    engine::SpriteRenderer* sprite = _ghostSprite.get();
    if (!ghost || !sprite || !_showGhost()) return;
    const ClimbRecords& recs = Game::dataMgr->Climbs();
    // The step the clock counted last (before the first, the start): the ghost is where its
    // frog was at that step.
    const auto s = recs.ghost.at(std::max<std::int64_t>(0, recs.stats.climb.steps - 1));
    if (!s) return;
    ghost->transform().setPosition({s->x, s->y, transform().position().z});
    sprite->sprite = GhostTrack::poseSprite(s->pose);
    sprite->flipX = GhostTrack::poseFacesLeft(s->pose);
}

void ClimbTracker::goalReached() {
    ClimbRecords* recs = records();
    if (!recs || !Game::dataMgr) return;
    const SaveData& save = Game::dataMgr->SaveData();
    const std::optional<float> before = recs->stats.best.time;
    if (!recs->stats.finish(save.UsedTime(), save.JumpTimes())) return;
    recs->finished(!before || save.UsedTime() < *before);
    Game::dataMgr->SaveInBackground();
}

} // namespace hopspire
