/*
 * Ties a collider's life and changes to the physics system, and answers touch and extent queries
 * from the state kept in the collider. Enabling hands it over; while physics_ is set, changes to
 * settings, transform and layer are passed on, and disabling or destruction takes it out. The
 * touch queries read touching_ as it stands, whereas bounds() syncs the collider first and then
 * measures its fixtures.
 */
#include "platform/physics/Collider2D.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <limits>

namespace engine {

Collider2D::~Collider2D() {
    if (physics_) physics_->removeCollider(*this, true);
}

void Collider2D::onEnable() {
    Physics2D* physics = engine().system<Physics2D>();
    if (!physics) {
        Log::error("physics: no Physics2D system, the collider on \"" + object().name + "\" is not simulated");
        return;
    }
    physics->addCollider(*this);
}

void Collider2D::onDisable() {
    if (physics_) physics_->removeCollider(*this, false);
}

void Collider2D::settingChanged() {
    if (physics_) physics_->noteChanged(*this);
}

void Collider2D::transformMoved() {
    // A collider already queued needs no second entry, so several moves before a sync cost one
    // notice.
    if (physics_ && !queued_) physics_->noteChanged(*this);
}

void Collider2D::layerChanged() {
    if (physics_) physics_->relist(*this);
}

bool Collider2D::compareTag(std::string_view tag) const { return object().compareTag(tag); }

bool Collider2D::IsTouchingLayers(unsigned layerMask) const {
    for (const Touch& t : touching_) {
        if (t.trigger && !builtTrigger_) continue;
        int layer = t.other->object().layer;
        // The range test comes first because shifting a 32-bit value by a negative amount or by 32
        // and more is undefined. Layer 3 tests the mask bit 8.
        if (layer >= 0 && layer < 32 && (layerMask & (1u << layer))) return true;
    }
    return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    return std::any_of(touching_.begin(), touching_.end(), [&](const Touch& t) {
        return t.other == &other && (!t.trigger || builtTrigger_);
    });
}

Bounds2D Collider2D::bounds() const {
    // Reflect field and transform changes made since the last step.
    if (physics_) physics_->syncCollider(const_cast<Collider2D&>(*this));
    if (fixtures_.empty()) {
        Vec2 p = object().transform().position().xy();
        return {p, p};
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first point grown sets both corners. A lone circle at (2, 1) with
    // radius 0.5 gives (1.5, 0.5) to (2.5, 1.5).
    Bounds2D b{{inf, inf}, {-inf, -inf}};
    auto grow = [&b](b2Vec2 p, float r) {
        b.min = {std::min(b.min.x, p.x - r), std::min(b.min.y, p.y - r)};
        b.max = {std::max(b.max.x, p.x + r), std::max(b.max.y, p.y + r)};
    };
    const b2Transform& xf = body_->GetTransform();
    // The outline as the collider describes it, without Box2D's contact skin.
    for (b2Fixture* f : fixtures_) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            auto* c = static_cast<const b2CircleShape*>(shape);
            grow(b2Mul(xf, c->m_p), c->m_radius);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            auto* poly = static_cast<const b2PolygonShape*>(shape);
            for (int i = 0; i < poly->m_count; ++i) grow(b2Mul(xf, poly->m_vertices[i]), 0);
        }
    }
    return b;
}

SceneObject& Collision2D::object() const { return collider->object(); }

} // namespace engine
