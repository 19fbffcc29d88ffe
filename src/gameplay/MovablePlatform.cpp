#include "gameplay/MovablePlatform.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"

namespace hopspire {

void MovablePlatform::start() {
    _dir = startDir == MovablePlatformStartDir::Right ? engine::Vec3{1, 0, 0} : engine::Vec3{-1, 0, 0};
    _targetPos = transform().position() + _dir * moveMaxField;
}

void MovablePlatform::fixedUpdate(float dt) {
    const engine::Vec2 pos = transform().position().xy();
    const engine::Vec2 target = _targetPos.xy();
    const engine::Vec2 gap = target - pos;
    const float dist = gap.length();
    const float maxStep = speed * dt;
    const engine::Vec2 next = (dist <= maxStep || dist == 0) ? target : pos + gap / dist * maxStep;
    transform().setPosition({next.x, next.y, 0});

    if ((target - next).length() <= kArriveDistance) {
        _dir = -_dir;
        _targetPos = engine::Vec3(next) + _dir * moveMaxField;
    }
}

void MovablePlatform::update(float dt) {
    waitTime -= dt;
    if (waitTime < 0) waitTime = 0.5f;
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
