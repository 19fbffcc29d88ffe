#include "gameplay/MovablePlatform.h"

#include "core/DynamicGameData.h"
#include "platform/core/Engine.h"
#include "platform/core/PerEngine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace hopspire {

namespace {

// A missing camera is looked for again only this many steps later: a world without one (the
// route planner's) would otherwise search every step.
constexpr long long kCameraSearchSteps = 50;

engine::Camera* cameraOf(const engine::SceneObject& o) {
    auto* c = o.getComponent<engine::Camera>();
    return c && c->enabled() && o.activeInHierarchy() ? c : nullptr;
}

} // namespace

void MovablePlatform::start() {
    _dir = startDir == MovablePlatformStartDir::Right ? engine::Vec3{1, 0, 0} : engine::Vec3{-1, 0, 0};
    _targetPos = transform().position() + _dir * moveMaxField;
    _rb = object().getComponent<engine::Rigidbody2D>();
}

engine::Vec2 MovablePlatform::_advance(engine::Vec2 pos, float dt) {
    const engine::Vec2 target = _targetPos.xy();
    const engine::Vec2 gap = target - pos;
    const float dist = gap.length();
    const float maxStep = speed * dt;
    const engine::Vec2 next = (dist <= maxStep || dist == 0) ? target : pos + gap / dist * maxStep;
    if ((target - next).length() <= kArriveDistance) {
        _dir = -_dir;
        _targetPos = engine::Vec3(next) + _dir * moveMaxField;
    }
    return next;
}

namespace {

// Where the frog and the view are, worked out by the first ledge that asks in a step and
// shared by the rest. The references keep their objects' lifetimes, so a frog or camera of a
// later engine is never taken for the old one.
struct PlayBand {
    const engine::Engine* engine = nullptr;
    long long step = -1;
    engine::Ref<engine::SceneObject> frog;
    engine::Ref<engine::Camera> camera;
    long long cameraLookedAt = -1000;
    bool known = false;
    float frogY = 0, viewY = 0, viewHalf = 0;
};

PlayBand& band(const engine::Engine& e) {
    static PlayBand b;
    const long long step = e.fixedStepCount();
    if (b.engine == &e && b.step == step) return b;
    engine::SceneObject* frog = DynamicGameData::frog.get();
    engine::Camera* cam = b.camera.get();
    if (cam && !(cam->enabled() && cam->object().activeInHierarchy())) cam = nullptr;
    if (b.engine != &e) cam = nullptr;
    // A new engine may sit where an old one was and count its steps from the start again.
    const bool lookAgain = b.engine != &e || step < b.cameraLookedAt || step - b.cameraLookedAt >= kCameraSearchSteps;
    b.engine = &e;
    b.step = step;
    b.frog = frog;
    b.known = false;
    if (!cam && lookAgain) {
        b.cameraLookedAt = step;
        // The render system films through the first camera in hierarchy order; the game
        // keeps it on a root object or one of its children.
        for (const auto& root : e.rootObjects()) {
            if ((cam = cameraOf(*root))) break;
            for (const auto& child : root->children())
                if ((cam = cameraOf(*child))) break;
            if (cam) break;
        }
        // Only a search that found nothing waits before the next one.
        if (cam) b.cameraLookedAt = -kCameraSearchSteps;
    }
    b.camera = cam;
    if (!frog || !cam) return b;
    b.known = true;
    b.frogY = frog->transform().position().y;
    b.viewY = cam->transform().position().y;
    b.viewHalf = std::fabs(cam->orthographicSize);
    return b;
}

} // namespace

namespace {

// The parked ledges of one engine by height, and the one of them that stays in the
// fixed-update list and wakes the others as the frog or the view comes near.
struct ParkedLedges {
    const engine::Engine* engine = nullptr;
    std::vector<std::pair<float, engine::Ref<MovablePlatform>>> byHeight;
    engine::Ref<MovablePlatform> keeper;

    void add(float y, MovablePlatform& ledge) {
        auto at = std::upper_bound(byHeight.begin(), byHeight.end(), y,
                                   [](float v, const auto& entry) { return v < entry.first; });
        byHeight.insert(at, {y, engine::Ref<MovablePlatform>(&ledge)});
    }
    // Drops the ledge, and those gone without a word; hands the watch on if it held it.
    void remove(const MovablePlatform& ledge) {
        std::erase_if(byHeight, [&](const auto& entry) {
            const MovablePlatform* m = entry.second.get();
            return !m || m == &ledge;
        });
        if (keeper.get() && keeper.get() != &ledge) return;
        keeper = nullptr;
        if (byHeight.empty()) return;
        keeper = byHeight.front().second;
        keeper->wakeFor(engine::Component::FixedUpdateHook);
    }
    // Wakes the ledges whose height lies within `reach` (and a unit) of `y`; each looks for
    // itself whether it is near enough to move.
    void wakeAround(float y, float reach, const MovablePlatform& self) {
        const float low = y - reach - 1, high = y + reach + 1;
        auto it = std::lower_bound(byHeight.begin(), byHeight.end(), low,
                                   [](const auto& entry, float v) { return entry.first < v; });
        for (; it != byHeight.end() && it->first <= high; ++it)
            if (MovablePlatform* m = it->second.get(); m && m != &self) m->wakeFor(engine::Component::FixedUpdateHook);
    }
};

ParkedLedges& parkedOf(const engine::Engine& e) { return engine::perEngine<ParkedLedges>(e); }

} // namespace

void MovablePlatform::fixedUpdate(float dt) {
    if (!_parked && _farFromPlay(kReach + kParkMargin)) {
        _park();
        return;
    }
    if (_parked) {
        ParkedLedges& parked = parkedOf(engine());
        const bool keeper = parked.keeper == this;
        if (keeper) {
            const PlayBand& b = band(engine());
            if (!b.known) {
                for (auto& entry : parked.byHeight)
                    if (MovablePlatform* m = entry.second.get(); m && m != this) m->wakeFor(FixedUpdateHook);
            } else {
                parked.wakeAround(b.frogY, kReach, *this);
                parked.wakeAround(b.viewY, b.viewHalf + kReach, *this);
            }
        }
        if (_farFromPlay(kReach)) {
            if (!keeper) restFrom(FixedUpdateHook);
            return;
        }
        _unpark();
    }
    const engine::Vec2 next = _advance(transform().position().xy(), dt);
    transform().setPosition({next.x, next.y, 0});
}

void MovablePlatform::onDisable() {
    // Steps while switched off move nothing, as they would not have.
    if (_parked) _unpark();
}

void MovablePlatform::onDestroy() {
    if (_parked) parkedOf(engine()).remove(*this);
}

bool MovablePlatform::_farFromPlay(float reach) const {
    const PlayBand& b = band(engine());
    if (!b.known) return false;
    // Height alone: the tower is narrow, and a ledge shuttles sideways only (a parked one
    // keeps the height it parked at).
    const float y = _parked ? _parkedY : transform().position().y;
    return std::fabs(y - b.frogY) > reach && std::fabs(y - b.viewY) > b.viewHalf + reach;
}

void MovablePlatform::_park() {
    _parked = true;
    _parkedY = transform().position().y;
    // This step is let go by too.
    _parkedAt = fixedTurnsPassed();
    // Nothing moves it while parked, so nothing wakes it: Box2D passes it over.
    if (engine::Rigidbody2D* rb = _rb.get()) rb->sleep();
    ParkedLedges& parked = parkedOf(engine());
    parked.add(_parkedY, *this);
    if (!parked.keeper.get()) parked.keeper = this;
    else restFrom(FixedUpdateHook);
}

void MovablePlatform::_unpark() const {
    auto& self = const_cast<MovablePlatform&>(*this);
    engine::Transform& t = self.transform();
    const long long owed = fixedTurnsPassed() - _parkedAt;
    if (owed > 0) {
        // Each step reads back the position the last one set through the parent, as
        // setPosition and position do.
        const engine::Transform* parent = t.parent();
        engine::Vec3 world = t.position();
        engine::Vec2 next = world.xy();
        for (long long i = 0; i < owed; ++i) {
            next = self._advance(world.xy(), engine::Engine::FixedDeltaTime);
            const engine::Vec3 set{next.x, next.y, 0};
            world = parent ? parent->transformPoint(parent->inverseTransformPoint(set)) : set;
        }
        t.setPosition({next.x, next.y, 0});
    }
    _parked = false;
    if (engine::Rigidbody2D* rb = _rb.get()) rb->wakeUp();
    parkedOf(engine()).remove(self);
    self.wakeFor(FixedUpdateHook);
}

engine::Vec3 MovablePlatform::direction() const {
    if (_parked) _unpark();
    return _dir;
}

engine::Vec3 MovablePlatform::targetPos() const {
    if (_parked) _unpark();
    return _targetPos;
}

void MovablePlatform::onCollisionEnter2D(const engine::Collision2D& collision) {
    engine::Collider2D* other = collision.collider;
    if (!other || !(other->compareTag("Player") || other->compareTag("VFX"))) return;
    other->object().transform().setParent(&transform(), true);
}

void MovablePlatform::onCollisionExit2D(const engine::Collision2D& collision) {
    engine::Collider2D* other = collision.collider;
    // Effects stay with the platform; only the frog is let go.
    if (!other || !other->compareTag("Player")) return;
    other->object().transform().setParent(nullptr, true);
}

} // namespace hopspire
