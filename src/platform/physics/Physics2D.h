#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/core/Vec.h"
#include "platform/physics/RaycastHit2D.h"

#include <limits>
#include <memory>
#include <optional>

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

// The 2D physics system: one Box2D world driven by the engine's fixed step.
// Each step: transforms moved by code are pushed to their bodies, the world steps, body poses
// are written back to the transforms, then trigger and contact callbacks are sent. Callbacks
// run outside Box2D, so they may move, create, deactivate or destroy anything; exits caused
// while callbacks run are sent after the current ones.
class Physics2D : public EngineSystem {
public:
    static constexpr unsigned AllLayers = 0xFFFFFFFFu;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Rays are cut to this length: Box2D needs a finite segment and the tower is far smaller.
    static constexpr float MaxRayLength = 100000.0f;
    static constexpr int VelocityIterations = 8;
    static constexpr int PositionIterations = 3;

    Physics2D();
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    Vec2 gravity() const;
    void setGravity(Vec2 g);

    // Layer collision matrix by layer index (0..31); every pair collides until told otherwise.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layerCollision(int layerA, int layerB) const;

    // Queries first apply pending changes (syncTransforms), so they see colliders as they
    // are set up now, not as of the last step.
    //
    // The first solid collider on `layerMask` along the ray (triggers are never hit). A ray
    // that starts inside a collider hits it at distance 0.
    std::optional<RaycastHit2D> raycast(Vec2 origin, Vec2 direction, float distance = Infinity,
                                        unsigned layerMask = AllLayers);
    // A solid collider on `layerMask` that contains the point.
    Collider2D* overlapPoint(Vec2 point, unsigned layerMask = AllLayers);

    // Applies transform moves and collider or body field changes made since the last step now,
    // instead of at the start of the next step.
    void syncTransforms();

    // Bodies in the Box2D world right now (including the static ones made for lone colliders).
    int bodyCount() const;
    // Bodies with nothing to do rest: static bodies of lone colliders with no contact, and
    // sleeping bodies that are not dynamic with nothing pending, stay out of Box2D's list of
    // bodies, which it walks every step, and the latter out of the step's own passes; the
    // steps come out the same either way. Off keeps them all in, to compare with.
    void setRestIdleBodies(bool on);
    // Bodies in Box2D's list, the ones its passes over all bodies walk each step.
    int listedBodyCount() const;

    void physicsStep(Engine& engine, float dt) override;
    void render(Engine& engine) override;

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    struct Impl;

    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb, bool silent);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c, bool silent);
    void applyBodySettings(Rigidbody2D& rb);
    void attachCollider(Collider2D& c);
    void detachCollider(Collider2D& c);
    void buildFixtures(Collider2D& c);
    void syncCollider(Collider2D& c);
    // The body or collider moved or had a setting assigned: the next sync looks at it.
    void noteChanged(Rigidbody2D& rb);
    void noteChanged(Collider2D& c);
    // A force was applied to the body: it is taken off again after the next step.
    void noteForced(Rigidbody2D& rb, Vec2 force);
    // A resting body is about to be woken or moved: it joins the step's lists again.
    void noteActive(Rigidbody2D& rb);
    // Lists the collider under its object's layer now (and under no other).
    void relist(Collider2D& c);
    Collider2D* overlapPointNow(Vec2 point, unsigned layerMask) const;

    std::unique_ptr<Impl> impl_;
};

} // namespace engine
