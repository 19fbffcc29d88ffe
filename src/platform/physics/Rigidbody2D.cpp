/*
 * Passes calls on a body component to its Box2D body. onEnable joins the physics system; onDisable
 * and the destructor leave it. Without a Box2D body, velocities are held as pending values and the
 * pose is read from the transform. Setting and transform changes are only reported here, and the
 * next sync looks at them.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/B2Convert.h"
#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

namespace engine {


Rigidbody2D::~Rigidbody2D() {
    if (physics_) physics_->removeBody(*this, true);
}

void Rigidbody2D::onEnable() {
    Physics2D* physics = engine().system<Physics2D>();
    if (!physics) {
        Log::error("physics: no Physics2D system, the body on \"" + object().name + "\" is not simulated");
        return;
    }
    physics->addBody(*this);
}

void Rigidbody2D::onDisable() {
    if (physics_) physics_->removeBody(*this, false);
}

void Rigidbody2D::settingChanged() {
    if (physics_) physics_->noteChanged(*this);
}

void Rigidbody2D::transformMoved() {
    // A body already queued gets looked at anyway, so repeated moves cost nothing more.
    if (physics_ && !queued_) physics_->noteChanged(*this);
}

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (resting_) physics_->noteActive(*this);
    if (body_) body_->SetLinearVelocity({v.x, v.y});
    else pendingVelocity_ = v;
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * RadToDeg : pendingAngular_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (resting_) physics_->noteActive(*this);
    // Box2D works in radians: 180 degrees per second goes in as about 3.14, while the pending
    // value stays in degrees.
    if (body_) body_->SetAngularVelocity(degreesPerSecond / RadToDeg);
    else pendingAngular_ = degreesPerSecond;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    // Needs no noteActive, as only bodies that are not dynamic rest. Without a body the push is
    // dropped, not kept.
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) {
        // Changes the velocity at once, so there is nothing to take off after the step.
        body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
        return;
    }
    body_->ApplyForceToCenter({force.x, force.y}, true);
    physics_->noteForced(*this, force);
}

void Rigidbody2D::MovePosition(Vec2 p) {
    if (resting_) physics_->noteActive(*this);
    if (body_) moveTarget_ = p;
}

Vec2 Rigidbody2D::position() const {
    if (!body_) return object().transform().position().xy();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    return body_ ? body_->GetAngle() * RadToDeg : object().transform().rotation();
}

bool Rigidbody2D::isAwake() const { return body_ && body_->IsAwake(); }

void Rigidbody2D::wakeUp() {
    if (resting_) physics_->noteActive(*this);
    if (body_) body_->SetAwake(true);
}

void Rigidbody2D::sleep() {
    if (body_) body_->SetAwake(false);
}

} // namespace engine
