#include "gameplay/MovablePlatform.h"

#include "core/DynamicGameData.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"

#include <cmath>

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

void MovablePlatform::fixedUpdate(float dt) {
    if (!_parked && _farFromPlay(kReach + kParkMargin)) _park();
    if (_parked) {
        if (_farFromPlay(kReach)) {
            ++_owed;
            return;
        }
        _unpark();
    }
    const engine::Vec2 next = _advance(transform().position().xy(), dt);
    transform().setPosition({next.x, next.y, 0});
}

void MovablePlatform::update(float dt) {
    waitTime -= dt;
    if (waitTime < 0) waitTime = 0.5f;
}

void MovablePlatform::onDisable() {
    // Steps while switched off move nothing, as they would not have.
    if (_parked) _unpark();
}

engine::Camera* MovablePlatform::_camera() const {
    if (engine::Camera* c = _cam.get(); c && c->enabled() && c->object().activeInHierarchy()) return c;
    const long long step = engine().fixedStepCount();
    if (step - _camLookedAt < kCameraSearchSteps) return nullptr;
    _camLookedAt = step;
    _cam = nullptr;
    // The render system films through the first camera in hierarchy order; the game keeps
    // it on a root object or one of its children.
    for (const auto& root : engine().rootObjects()) {
        if (engine::Camera* c = cameraOf(*root)) return (_cam = c).get();
        for (const auto& child : root->children())
            if (engine::Camera* c = cameraOf(*child)) return (_cam = c).get();
    }
    return nullptr;
}

bool MovablePlatform::_farFromPlay(float reach) const {
    engine::SceneObject* frog = DynamicGameData::frog.get();
    if (!frog) return false;
    engine::Camera* cam = _camera();
    if (!cam) return false;
    // Height alone: the tower is narrow, and a ledge shuttles sideways only.
    const float y = transform().position().y;
    if (std::fabs(y - frog->transform().position().y) <= reach) return false;
    return std::fabs(y - cam->transform().position().y) > std::fabs(cam->orthographicSize) + reach;
}

void MovablePlatform::_park() {
    _parked = true;
    _owed = 0;
    // Nothing moves it while parked, so nothing wakes it: Box2D passes it over.
    if (engine::Rigidbody2D* rb = _rb.get()) rb->sleep();
}

void MovablePlatform::_unpark() const {
    auto& self = const_cast<MovablePlatform&>(*this);
    engine::Transform& t = self.transform();
    if (_owed > 0) {
        // Each step reads back the position the last one set through the parent, as
        // setPosition and position do.
        const engine::Transform* parent = t.parent();
        engine::Vec3 world = t.position();
        engine::Vec2 next = world.xy();
        for (long long i = 0; i < _owed; ++i) {
            next = self._advance(world.xy(), engine::Engine::FixedDeltaTime);
            const engine::Vec3 set{next.x, next.y, 0};
            world = parent ? parent->transformPoint(parent->inverseTransformPoint(set)) : set;
        }
        t.setPosition({next.x, next.y, 0});
    }
    _owed = 0;
    _parked = false;
    if (engine::Rigidbody2D* rb = _rb.get()) rb->wakeUp();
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
