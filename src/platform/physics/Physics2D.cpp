#include "platform/physics/Physics2D.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/B2BodyList.h"
#include "platform/physics/B2Convert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/ContactBook.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace engine {

namespace {

// Box2D leaves velocities of a few 1e-7 on a body resting on a support; a game that asks
// "has the frog come to rest?" compares with exactly 0. Below this speed, a body that touches
// something solid is at rest, and its velocity is set to exactly 0 after the step. Requiring
// a support keeps the top of a jump (where vy crosses 0 in mid-air) from being snapped.
constexpr float RestingSpeed = 1e-4f;
constexpr float PoseEpsilon = 1e-6f;

bool onLayerMask(int layer, unsigned mask) { return layer >= 0 && layer < 32 && (mask & (1u << layer)); }

// The hierarchy is active all the way up. While an object is being deactivated its children
// still read active, so the chain is walked from the collider upwards.
bool chainActive(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (!p->activeInHierarchy()) return false;
    return true;
}

int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// A body moved by code wakes what rests on it. Bodies whose boxes merely overlap it are left
// asleep: the moved body is awake, so Box2D wakes them itself if the move makes them touch.
void wakeTouching(b2Body* body) {
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next)
        if (ce->contact->IsTouching()) ce->other->SetAwake(true);
}

} // namespace

struct Physics2D::Impl : b2ContactListener, b2ContactFilter {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::array<unsigned, 32> matrix{};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::uint64_t nextId = 1;
    std::uint64_t nextSeq = 1;
    ContactBook contacts;
    // Bodies and colliders that moved or had a setting assigned since the last step, each
    // once; the rest need no look.
    std::vector<Rigidbody2D*> changedBodies;
    std::vector<Collider2D*> changedColliders;
    // Bodies pushed by a force since the last step: Box2D would clear the forces of every
    // body after each step, a loop over the whole world; these are cleared by hand instead.
    std::vector<Rigidbody2D*> forced;
    // Simulated colliders by their object's layer, so a ray on a layer or two with few
    // colliders tests just those instead of walking the broad phase.
    std::array<std::vector<Collider2D*>, 32> byLayer;
    // Colliders whose own static body is in Box2D's list of bodies, to be taken out once
    // idle. Out of the list, a body comes back the moment a pair with it is accepted, before
    // its contact exists; so every body with a contact is listed, which is all the world's
    // passes over its bodies need (see B2BodyList.h). A map's hundreds of lone ledges and
    // walls then cost a step nothing until the frog comes near.
    std::vector<Collider2D*> watchedStatics;
    bool restIdle = true;
    // The bodies the step looks at, in the order they joined (a subset of `bodies`). A body
    // that is asleep and not dynamic, with nothing pending (no move of its transform or
    // setting, no move target, no interpolation, no force, no contact), rests: the step's
    // passes would write nothing for it, and it leaves Box2D's list as an idle static body
    // does. It comes back when code moves, wakes or sets it, or a pair with it is accepted.
    std::vector<Rigidbody2D*> active;

    void activate(Rigidbody2D& rb) {
        if (!rb.resting_) return;
        rb.resting_ = false;
        b2list::link(world, *rb.body_);
        auto at = std::upper_bound(active.begin(), active.end(), rb.seq_,
                                   [](std::uint64_t seq, const Rigidbody2D* other) { return seq < other->seq_; });
        active.insert(at, &rb);
    }
    // After a step, when nothing walks the lists.
    void restIdleBodies() {
        if (!restIdle) return;
        std::size_t kept = 0;
        for (Rigidbody2D* rb : active) {
            if (!rb->queued_ && !rb->moveTarget_ && !rb->interpolate && !rb->offsetWritten_ && !rb->forced_ &&
                b2list::idleAsleep(*rb->body_)) {
                rb->resting_ = true;
                b2list::unlink(world, *rb->body_);
            } else {
                active[kept++] = rb;
            }
        }
        active.resize(kept);
    }

    void watch(Collider2D& c) {
        if (c.bodyWatched_) return;
        c.bodyWatched_ = true;
        watchedStatics.push_back(&c);
    }
    void unwatch(Collider2D& c) {
        if (!c.bodyWatched_) return;
        c.bodyWatched_ = false;
        std::erase(watchedStatics, &c);
    }
    void relink(Collider2D& c) {
        if (!c.bodyUnlisted_) return;
        b2list::link(world, *c.body_);
        c.bodyUnlisted_ = false;
        watch(c);
    }
    // Between steps only: the world is not walking its list then.
    void unlistIdleStatics() {
        if (!restIdle) return;
        std::size_t kept = 0;
        for (Collider2D* c : watchedStatics) {
            if (b2list::idle(*c->body_)) {
                b2list::unlink(world, *c->body_);
                c->bodyUnlisted_ = true;
                c->bodyWatched_ = false;
            } else {
                watchedStatics[kept++] = c;
            }
        }
        watchedStatics.resize(kept);
    }

    // Scratch lists of the step, kept to reuse their storage.
    std::vector<std::pair<Rigidbody2D*, b2Vec2>> moves;
    std::vector<std::pair<int, Rigidbody2D*>> moving;
    ShapeParts shapeScratch;
    // World changes asked for while Box2D is inside a step.
    std::vector<std::function<void()>> deferred;

    Impl() {
        matrix.fill(0xFFFFFFFFu);
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetAllowSleeping(true);
        world.SetAutoClearForces(false);
    }

    bool layersCollide(int a, int b) const {
        if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
        return (matrix[a] >> b) & 1u;
    }

    // --- Box2D callbacks: record only, never touch the world or call game code here.
    // Asked before Box2D makes a contact for a new pair (and when it re-filters one): an
    // unlisted body joins the list again here, before its contact exists. Box2D only looks
    // for pairs outside its walks over the list, and a body put at the list's head is not
    // met by a walk under way in any case.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider2D* a = colliderOf(fa);
        Collider2D* b = colliderOf(fb);
        if (a && b && !layersCollide(a->object().layer, b->object().layer)) return false;
        for (Collider2D* c : {a, b}) {
            if (!c) continue;
            relink(*c);
            if (c->rigidbody_) activate(*c->rigidbody_);
        }
        return true;
    }
    void BeginContact(b2Contact* c) override { contacts.record(c, true); }
    void EndContact(b2Contact* c) override { contacts.record(c, false); }

    // The nearest solid fixture on the mask along the segment, found by testing the listed
    // colliders of those layers one by one. A fixture's fraction depends only on the segment,
    // so the nearest is the one the broad phase finds, unless two are equally near: then the
    // broad phase's order decides, and this gives up, as it does for too many colliders.
    bool nearestListed(const b2RayCastInput& input, unsigned mask, b2Fixture*& fixture, b2Vec2& normal,
                       float& fraction) const {
        constexpr std::size_t MaxListed = 16;
        std::size_t listed = 0;
        for (unsigned m = mask; m; m &= m - 1) listed += byLayer[static_cast<std::size_t>(std::countr_zero(m))].size();
        if (listed > MaxListed) return false;
        fixture = nullptr;
        fraction = input.maxFraction;
        bool tie = false;
        for (unsigned m = mask; m; m &= m - 1)
            for (Collider2D* c : byLayer[static_cast<std::size_t>(std::countr_zero(m))])
                for (b2Fixture* f : c->fixtures_) {
                    if (f->IsSensor()) continue;
                    b2RayCastOutput out;
                    // Boxes and circles are one child each.
                    if (!f->RayCast(&out, input, 0)) continue;
                    if (fixture && out.fraction == fraction) tie = true;
                    if (!fixture || out.fraction < fraction) {
                        fixture = f;
                        normal = out.normal;
                        fraction = out.fraction;
                        tie = false;
                    }
                }
        return !tie;
    }

    void runDeferred() {
        while (!deferred.empty() && !world.IsLocked()) {
            auto work = std::move(deferred);
            deferred.clear();
            for (auto& w : work) w();
        }
    }
};

// ---------------------------------------------------------------------------------------------

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}

Physics2D::~Physics2D() {
    // Objects normally go before the systems; any that outlive us must not call back. The
    // world frees what its list holds, so every body goes back into it.
    for (Collider2D* c : impl_->colliders) {
        impl_->relink(*c);
        c->bodyWatched_ = false;
        c->object().transform().removeWatch(*c);
        c->queued_ = false;
        c->listedLayer_ = -1;
        c->physics_ = nullptr;
        c->fixtures_.clear();
        c->body_ = nullptr;
        c->touching_.clear();
    }
    for (Rigidbody2D* rb : impl_->bodies) {
        impl_->activate(*rb);
        rb->transform().removeWatch(*rb);
        rb->queued_ = false;
        rb->forced_ = false;
        rb->physics_ = nullptr;
        rb->body_ = nullptr;
    }
    impl_->world.SetContactListener(nullptr);
}

Vec2 Physics2D::gravity() const { return fromB2(impl_->world.GetGravity()); }

void Physics2D::setGravity(Vec2 g) {
    impl_->world.SetGravity(toB2(g));
    for (Rigidbody2D* rb : impl_->bodies) {
        impl_->activate(*rb);
        if (rb->body_) rb->body_->SetAwake(true);
    }
}

void Physics2D::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::error("physics: layer collision " + std::to_string(a) + "/" + std::to_string(b) + " out of range");
        return;
    }
    Impl& m = *impl_;
    if (collide) {
        m.matrix[a] |= 1u << b;
        m.matrix[b] |= 1u << a;
    } else {
        m.matrix[a] &= ~(1u << b);
        m.matrix[b] &= ~(1u << a);
    }
    // Existing contacts are re-filtered at the next step (ending them sends exits).
    for (Collider2D* c : m.colliders) {
        int l = c->object().layer;
        if (l != a && l != b) continue;
        for (b2Fixture* f : c->fixtures_) f->Refilter();
        if (c->rigidbody_) m.activate(*c->rigidbody_);
        if (c->body_) c->body_->SetAwake(true);
    }
}

bool Physics2D::layerCollision(int a, int b) const { return impl_->layersCollide(a, b); }

int Physics2D::bodyCount() const { return impl_->world.GetBodyCount(); }

int Physics2D::listedBodyCount() const {
    int n = 0;
    for (const b2Body* b = impl_->world.GetBodyList(); b; b = b->GetNext()) ++n;
    return n;
}

void Physics2D::setRestIdleBodies(bool on) {
    impl_->restIdle = on;
    if (on) return;
    for (Collider2D* c : impl_->colliders) impl_->relink(*c);
    for (Rigidbody2D* rb : impl_->bodies) impl_->activate(*rb);
}

namespace {

struct PointQuery : b2QueryCallback {
    b2Vec2 point;
    unsigned mask;
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = colliderOf(f);
        if (!c || f->IsSensor() || !onLayerMask(c->object().layer, mask)) return true;
        if (!f->TestPoint(point)) return true;
        found = c;
        return false;
    }
};

// The nearest solid fixture on the mask along the ray. What the mask or the sensor flag
// rules out is passed over before its shape is tested (a ray down to the foot of the tower
// crosses every ledge on the way). Only accepted hits shorten the ray, as in Box2D's own
// world cast, so the same fixture is found in the same order.
struct NearestOnMask {
    const b2BroadPhase* broadPhase = nullptr;
    unsigned mask = 0;
    b2Fixture* fixture = nullptr;
    b2Vec2 normal{};
    float fraction = 1;
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* f = proxy->fixture;
        Collider2D* c = colliderOf(f);
        if (!c || f->IsSensor() || !onLayerMask(c->object().layer, mask)) return input.maxFraction;
        b2RayCastOutput out;
        if (!f->RayCast(&out, input, proxy->childIndex)) return input.maxFraction;
        fixture = f;
        normal = out.normal;
        fraction = out.fraction;
        return out.fraction;
    }
};

} // namespace

Collider2D* Physics2D::overlapPoint(Vec2 point, unsigned layerMask) {
    syncTransforms();
    return overlapPointNow(point, layerMask);
}

Collider2D* Physics2D::overlapPointNow(Vec2 point, unsigned layerMask) const {
    PointQuery q;
    q.point = toB2(point);
    q.mask = layerMask;
    b2AABB box;
    box.lowerBound = q.point - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.point + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&q, box);
    return q.found;
}

std::optional<RaycastHit2D> Physics2D::raycast(Vec2 origin, Vec2 direction, float distance,
                                              unsigned layerMask) {
    Vec2 dir = direction.normalized();
    if (dir.x == 0 && dir.y == 0) return std::nullopt;
    if (std::isnan(distance) || distance < 0) return std::nullopt;
    float length = std::min(distance, MaxRayLength);
    syncTransforms();

    if (Collider2D* inside = overlapPointNow(origin, layerMask)) {
        RaycastHit2D hit;
        hit.point = origin;
        hit.normal = -dir;
        hit.collider = inside;
        return hit;
    }
    if (length <= 0) return std::nullopt;

    const b2BroadPhase& broadPhase = impl_->world.GetContactManager().m_broadPhase;
    b2RayCastInput input;
    input.p1 = toB2(origin);
    input.p2 = toB2(origin + dir * length);
    input.maxFraction = 1;
    NearestOnMask ray;
    ray.broadPhase = &broadPhase;
    ray.mask = layerMask;
    auto cast = [&](NearestOnMask& r) {
        if (impl_->nearestListed(input, layerMask, r.fixture, r.normal, r.fraction)) return;
        r.fixture = nullptr;
        r.fraction = 1;
        broadPhase.RayCast(&r, input);
    };
    cast(ray);
    if (!ray.fixture) return std::nullopt;
    // A hit on a very long segment is a tiny fraction of it, which blurs the distance in
    // single precision (12.5 reads 12.500001). Cast again over the shortest power-of-two
    // length that reaches the hit: its fraction, and so the distance, come out exact.
    if (float near = ray.fraction * length; near > 0) {
        float shorter = std::exp2(std::ceil(std::log2(near + 1.0f)));
        if (shorter < length) {
            NearestOnMask again;
            again.broadPhase = &broadPhase;
            again.mask = layerMask;
            input.p2 = toB2(origin + dir * shorter);
            cast(again);
            if (again.fixture) {
                ray.fixture = again.fixture;
                ray.normal = again.normal;
                ray.fraction = again.fraction;
                length = shorter;
            }
        }
    }
    RaycastHit2D hit;
    hit.distance = ray.fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = fromB2(ray.normal);
    hit.fraction = hit.distance / std::min(distance, MaxRayLength);
    hit.collider = colliderOf(ray.fixture);
    return hit;
}

// --- bodies ----------------------------------------------------------------------------------

namespace {

b2BodyType toB2(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
    }
}

// Box2D derives mass from fixture densities; the game gives a body its mass directly, so the
// shape only decides the centre and how the inertia is spread.
void applyMass(Rigidbody2D& rb, b2Body* b) {
    if (b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    float mass = rb.mass > 0 ? rb.mass : 1e-4f;
    if (md.mass > 0) {
        md.I *= mass / md.mass;
    } else {
        md.center = b2Vec2_zero;
        md.I = 0;
    }
    md.mass = mass;
    b->SetMassData(&md);
}

} // namespace

void Physics2D::applyBodySettings(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    if (!b) return;
    Rigidbody2D::Applied want{rb.bodyType, rb.mass, rb.gravityScale, rb.linearDrag, rb.angularDrag, rb.freezeRotation};
    if (want == rb.applied_) return;
    const Rigidbody2D::Applied had = rb.applied_;
    rb.applied_ = want;
    if (want.bodyType != had.bodyType) b->SetType(toB2(want.bodyType));
    if (want.freezeRotation != had.freezeRotation) b->SetFixedRotation(want.freezeRotation);
    b->SetGravityScale(want.gravityScale);
    b->SetLinearDamping(std::max(0.0f, want.linearDrag));
    b->SetAngularDamping(std::max(0.0f, want.angularDrag));
    applyMass(rb, b);
    b->SetAwake(true);
}

namespace {

Rigidbody2D* simulatedBodyFor(const Collider2D& c) {
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (Rigidbody2D* rb : o->getComponents<Rigidbody2D>())
            if (rb->simulated()) return rb;
    return nullptr;
}

} // namespace

void Physics2D::addBody(Rigidbody2D& rb) {
    Impl& m = *impl_;
    if (rb.body_) return;
    if (m.world.IsLocked()) {
        Ref<Rigidbody2D> ref(&rb);
        m.deferred.push_back([this, ref] {
            if (Rigidbody2D* r = ref.get(); r && r->isActiveAndEnabled()) addBody(*r);
        });
        return;
    }
    Transform& t = rb.transform();
    b2BodyDef def;
    def.type = toB2(rb.bodyType);
    def.position = toB2(t.position().xy());
    def.angle = t.rotation() * DegToRad;
    def.fixedRotation = rb.freezeRotation;
    def.gravityScale = rb.gravityScale;
    def.linearDamping = std::max(0.0f, rb.linearDrag.get());
    def.angularDamping = std::max(0.0f, rb.angularDrag.get());
    def.linearVelocity = toB2(rb.pendingVelocity_);
    def.angularVelocity = rb.pendingAngular_ * DegToRad;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    rb.body_ = m.world.CreateBody(&def);
    rb.physics_ = this;
    rb.applied_ = {rb.bodyType, rb.mass, rb.gravityScale, rb.linearDrag, rb.angularDrag, rb.freezeRotation};
    rb.prevPose_ = rb.currPose_ = {t.position().xy(), def.angle};
    m.bodies.push_back(&rb);
    rb.seq_ = m.nextSeq++;
    m.active.push_back(&rb);
    t.addWatch(rb);
    noteChanged(rb);

    // Colliders already in the simulation that belong to this body now move over to it.
    for (Collider2D* c : m.colliders) {
        if (c->rigidbody_ == &rb || simulatedBodyFor(*c) != &rb) continue;
        m.contacts.markStale(*c);
        detachCollider(*c);
        attachCollider(*c);
    }
    applyMass(rb, rb.body_);
}

void Physics2D::removeBody(Rigidbody2D& rb, bool silent) {
    Impl& m = *impl_;
    if (!rb.body_) {
        if (silent) rb.physics_ = nullptr;
        return;
    }
    if (m.world.IsLocked()) {
        Ref<Rigidbody2D> ref(&rb);
        m.deferred.push_back([this, ref] {
            if (Rigidbody2D* r = ref.get(); r && !r->isActiveAndEnabled()) removeBody(*r, false);
        });
        return;
    }
    std::vector<Collider2D*> attached;
    for (Collider2D* c : m.colliders)
        if (c->rigidbody_ == &rb) attached.push_back(c);
    for (Collider2D* c : attached) {
        if (silent) m.contacts.purgePairs(*c, false);
        else m.contacts.markStale(*c);
        detachCollider(*c);
    }
    m.activate(rb);
    ++m.contacts.silent;
    m.world.DestroyBody(rb.body_);
    --m.contacts.silent;
    rb.body_ = nullptr;
    rb.moveTarget_.reset();
    std::erase(m.bodies, &rb);
    std::erase(m.active, &rb);
    rb.transform().removeWatch(rb);
    if (rb.queued_) {
        std::erase(m.changedBodies, &rb);
        rb.queued_ = false;
    }
    if (rb.forced_) {
        std::erase(m.forced, &rb);
        rb.forced_ = false;
        rb.force_ = {};
    }
    if (silent) {
        rb.physics_ = nullptr;
        return;
    }
    // Colliders that stay in the scene join the next body up, or become static.
    for (Collider2D* c : attached) {
        if (c->isActiveAndEnabled() && chainActive(c->object())) attachCollider(*c);
        // The others are on their way out: their own onDisable ends their pairs.
    }
    m.contacts.flush();
}

// --- colliders -------------------------------------------------------------------------------

void Physics2D::addCollider(Collider2D& c) {
    Impl& m = *impl_;
    if (c.physics_) return;
    if (m.world.IsLocked()) {
        Ref<Collider2D> ref(&c);
        m.deferred.push_back([this, ref] {
            if (Collider2D* col = ref.get(); col && col->isActiveAndEnabled()) addCollider(*col);
        });
        return;
    }
    c.physics_ = this;
    if (c.id_ == 0) c.id_ = m.nextId++;
    m.colliders.push_back(&c);
    c.seq_ = m.nextSeq++;
    c.object().transform().addWatch(c);
    noteChanged(c);
    relist(c);
    attachCollider(c);
}

void Physics2D::removeCollider(Collider2D& c, bool silent) {
    Impl& m = *impl_;
    if (!c.physics_) return;
    if (m.world.IsLocked()) {
        Ref<Collider2D> ref(&c);
        m.deferred.push_back([this, ref] {
            if (Collider2D* col = ref.get(); col && !col->isActiveAndEnabled()) removeCollider(*col, false);
        });
        return;
    }
    m.contacts.purgePairs(c, !silent);
    Rigidbody2D* rb = c.rigidbody_;
    detachCollider(c);
    if (rb && rb->body_) applyMass(*rb, rb->body_);
    std::erase(m.colliders, &c);
    c.object().transform().removeWatch(c);
    if (c.listedLayer_ >= 0) std::erase(m.byLayer[static_cast<std::size_t>(c.listedLayer_)], &c);
    c.listedLayer_ = -1;
    if (c.queued_) {
        std::erase(m.changedColliders, &c);
        c.queued_ = false;
    }
    c.physics_ = nullptr;
    if (!silent) m.contacts.flush();
}

namespace {

ShapeFrame frameFor(const Collider2D& c, const b2Body* body) {
    const Transform& t = c.object().transform();
    Vec3 wp = t.position();
    Vec3 s = t.lossyScale();
    b2Vec2 bp = body->GetPosition();
    float ba = body->GetAngle();
    ShapeFrame f;
    b2Vec2 d(wp.x - bp.x, wp.y - bp.y);
    f.origin = fromB2(b2MulT(b2Rot(ba), d));
    f.angle = t.rotation() * DegToRad - ba;
    f.scale = {s.x, s.y};
    return f;
}

} // namespace

void Physics2D::attachCollider(Collider2D& c) {
    Impl& m = *impl_;
    Rigidbody2D* rb = simulatedBodyFor(c);
    if (rb) {
        c.body_ = rb->body_;
        c.ownsBody_ = false;
    } else {
        const Transform& t = c.object().transform();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(t.position().xy());
        def.angle = t.rotation() * DegToRad;
        c.body_ = m.world.CreateBody(&def);
        c.ownsBody_ = true;
        m.watch(c);
    }
    c.rigidbody_ = rb;
    buildFixtures(c);
    if (rb) applyMass(*rb, rb->body_);
}

void Physics2D::detachCollider(Collider2D& c) {
    Impl& m = *impl_;
    if (!c.body_) return;
    ++m.contacts.silent;
    if (c.ownsBody_) {
        m.relink(c);
        m.unwatch(c);
        m.world.DestroyBody(c.body_);
    } else {
        for (b2Fixture* f : c.fixtures_) c.body_->DestroyFixture(f);
    }
    --m.contacts.silent;
    c.fixtures_.clear();
    c.built_.clear();
    c.body_ = nullptr;
    c.ownsBody_ = false;
    c.rigidbody_ = nullptr;
}

namespace {

struct WakeOverlapping : b2QueryCallback {
    std::function<void(Rigidbody2D&)> activate;
    bool ReportFixture(b2Fixture* f) override {
        if (auto* rb = reinterpret_cast<Rigidbody2D*>(f->GetBody()->GetUserData().pointer)) activate(*rb);
        f->GetBody()->SetAwake(true);
        return true;
    }
};

} // namespace

void Physics2D::buildFixtures(Collider2D& c) {
    Impl& m = *impl_;
    ShapeParts parts;
    const ShapeFrame frame = frameFor(c, c.body_);
    c.shapeParts(frame, parts);
    for (const ShapePart& part : parts) {
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef def;
        if (part.kind == ShapePart::Kind::Box) {
            box.SetAsBox(part.halfExtents.x, part.halfExtents.y, toB2(part.center), part.angle);
            def.shape = &box;
        } else {
            circle.m_p = toB2(part.center);
            circle.m_radius = part.radius;
            def.shape = &circle;
        }
        // Triggers add no mass (the body's mass is set directly, but they would move its centre).
        def.density = c.isTrigger ? 0.0f : 1.0f;
        def.friction = std::max(0.0f, c.friction.get());
        def.restitution = std::max(0.0f, c.bounciness.get());
        def.isSensor = c.isTrigger;
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
        c.fixtures_.push_back(c.body_->CreateFixture(&def));
    }
    c.built_ = std::move(parts);
    c.rememberShape();
    c.builtFrame_ = frame;
    c.builtTrigger_ = c.isTrigger;
    c.builtFriction_ = c.friction;
    c.builtBounciness_ = c.bounciness;

    // New shapes must meet bodies that are asleep where they appear.
    if (c.rigidbody_) m.activate(*c.rigidbody_);
    if (c.body_->GetType() != b2_staticBody) c.body_->SetAwake(true);
    WakeOverlapping wake;
    wake.activate = [&m](Rigidbody2D& rb) { m.activate(rb); };
    for (b2Fixture* f : c.fixtures_) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, c.body_->GetTransform(), 0);
        m.world.QueryAABB(&wake, box);
    }
    for (const Collider2D::Touch& t : c.touching_) {
        if (t.other->rigidbody_) m.activate(*t.other->rigidbody_);
        if (t.other->body_) t.other->body_->SetAwake(true);
    }
}

// Picks up field and transform changes of a collider made since the last step.
void Physics2D::syncCollider(Collider2D& c) {
    Impl& m = *impl_;
    if (!c.body_) return;
    Transform& tr = c.object().transform();
    bool moved = tr.hasChanged;
    // Every flag is cleared after the write-back (which marks the children of moved bodies),
    // so each collider of an object sees the move, not only the first.
    if (c.ownsBody_ && moved) {
        const Transform& t = c.object().transform();
        b2Vec2 p = toB2(t.position().xy());
        float a = t.rotation() * DegToRad;
        if (b2DistanceSquared(p, c.body_->GetPosition()) > PoseEpsilon * PoseEpsilon ||
            std::fabs(a - c.body_->GetAngle()) > PoseEpsilon) {
            c.body_->SetTransform(p, a);
            wakeTouching(c.body_);
        }
    }
    if (c.isTrigger != c.builtTrigger_) {
        // A trigger and a solid collider see different things: everything starts over.
        m.contacts.purgePairs(c, true);
        detachCollider(c);
        attachCollider(c);
        m.contacts.flush();
        return;
    }
    if (c.friction != c.builtFriction_ || c.bounciness != c.builtBounciness_) {
        for (b2Fixture* f : c.fixtures_) {
            f->SetFriction(std::max(0.0f, c.friction.get()));
            f->SetRestitution(std::max(0.0f, c.bounciness.get()));
        }
        for (b2ContactEdge* ce = c.body_->GetContactList(); ce; ce = ce->next) {
            ce->contact->ResetFriction();
            ce->contact->ResetRestitution();
        }
        c.builtFriction_ = c.friction;
        c.builtBounciness_ = c.bounciness;
    }
    const bool sameKey = !c.shapeChanged();
    if (!moved && sameKey) return;
    const ShapeFrame frame = frameFor(c, c.body_);
    // Moved together with its body (or a static collider with its own body): same fixtures.
    if (sameKey && frame.origin == c.builtFrame_.origin && frame.angle == c.builtFrame_.angle &&
        frame.scale == c.builtFrame_.scale)
        return;
    ShapeParts& parts = m.shapeScratch;
    parts.clear();
    c.shapeParts(frame, parts);
    bool same = parts.size() == c.built_.size();
    for (std::size_t i = 0; same && i < parts.size(); ++i) same = parts[i].nearlyEquals(c.built_[i]);
    if (same) {
        c.rememberShape();
        return;
    }
    m.contacts.markStale(c);
    b2Body* body = c.body_;
    ++m.contacts.silent;
    for (b2Fixture* f : c.fixtures_) body->DestroyFixture(f);
    --m.contacts.silent;
    c.fixtures_.clear();
    buildFixtures(c);
    if (c.rigidbody_) applyMass(*c.rigidbody_, body);
}

// --- the step --------------------------------------------------------------------------------

void Physics2D::relist(Collider2D& c) {
    Impl& m = *impl_;
    const int layer = c.object().layer;
    const int now = layer >= 0 && layer < 32 ? layer : -1;
    if (now == c.listedLayer_) return;
    if (c.listedLayer_ >= 0) std::erase(m.byLayer[static_cast<std::size_t>(c.listedLayer_)], &c);
    if (now >= 0) m.byLayer[static_cast<std::size_t>(now)].push_back(&c);
    c.listedLayer_ = now;
}

void Physics2D::noteActive(Rigidbody2D& rb) { impl_->activate(rb); }

void Physics2D::noteChanged(Rigidbody2D& rb) {
    if (rb.queued_ || !rb.body_) return;
    impl_->activate(rb);
    rb.queued_ = true;
    impl_->changedBodies.push_back(&rb);
}

void Physics2D::noteForced(Rigidbody2D& rb, Vec2 force) {
    // Summed as Box2D sums it, so taking it off again leaves exactly nothing.
    rb.force_ = {rb.force_.x + force.x, rb.force_.y + force.y};
    if (rb.forced_) return;
    rb.forced_ = true;
    impl_->forced.push_back(&rb);
}

void Physics2D::noteChanged(Collider2D& c) {
    if (c.queued_ || !c.physics_) return;
    c.queued_ = true;
    impl_->changedColliders.push_back(&c);
}

void Physics2D::syncTransforms() {
    Impl& m = *impl_;
    if (m.world.IsLocked()) return;
    // Back into the order they joined the simulation, which is the order a look at every one
    // of them would take (the order moves reach the broad phase, and so contacts begin).
    auto sortBySeq = [](auto& list) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            auto* item = list[i];
            std::size_t j = i;
            for (; j > 0 && list[j - 1]->seq_ > item->seq_; --j) list[j] = list[j - 1];
            list[j] = item;
        }
    };
    // Only what moved or had a setting assigned since the last step; the lists stay until the
    // step ends, as the transforms' change flags do.
    sortBySeq(m.changedBodies);
    for (std::size_t i = 0; i < m.changedBodies.size(); ++i) {
        Rigidbody2D* rb = m.changedBodies[i];
        applyBodySettings(*rb);
        Transform& t = rb->transform();
        b2Body* b = rb->body_;
        if (t.hasChanged) {
            b2Vec2 p = toB2(t.position().xy());
            float a = t.rotation() * DegToRad;
            if (b2DistanceSquared(p, b->GetPosition()) > PoseEpsilon * PoseEpsilon ||
                std::fabs(a - b->GetAngle()) > PoseEpsilon) {
                b->SetTransform(p, a);
                wakeTouching(b);
            }
        }
    }
    sortBySeq(m.changedColliders);
    for (std::size_t i = 0; i < m.changedColliders.size(); ++i) {
        Collider2D& c = *m.changedColliders[i];
        if (c.object().transform().hasChanged || c.fieldsChanged()) syncCollider(c);
    }
    m.contacts.flush();
}

void Physics2D::physicsStep(Engine&, float dt) {
    Impl& m = *impl_;
    m.runDeferred();

    // 1. What code changed since the last step reaches Box2D.
    syncTransforms();

    auto& moves = m.moves;
    moves.clear();
    for (Rigidbody2D* rb : m.active) {
        b2Body* b = rb->body_;
        rb->prevPose_ = {fromB2(b->GetPosition()), b->GetAngle()};
        if (rb->moveTarget_) {
            moves.push_back({rb, b->GetLinearVelocity()});
            b->SetLinearVelocity((1.0f / dt) * (toB2(*rb->moveTarget_) - b->GetPosition()));
            b->SetAwake(true);
        }
    }

    // 2. The step itself. Box2D callbacks only record.
    m.unlistIdleStatics();
    m.contacts.stepping = true;
    m.world.Step(dt, VelocityIterations, PositionIterations);
    m.contacts.stepping = false;
    // What Box2D's own clearing would leave: no force on any body (a body that fell asleep
    // had its force dropped already). The force minus itself is exactly zero.
    for (Rigidbody2D* rb : m.forced) {
        if (rb->body_ && rb->body_->IsAwake()) rb->body_->ApplyForceToCenter(-toB2(rb->force_), false);
        rb->force_ = {};
        rb->forced_ = false;
    }
    m.forced.clear();
    m.runDeferred();

    for (auto& [rb, velocity] : moves) {
        if (!rb->body_ || !rb->moveTarget_) continue;
        rb->body_->SetTransform(toB2(*rb->moveTarget_), rb->body_->GetAngle());
        rb->body_->SetLinearVelocity(velocity);
        rb->moveTarget_.reset();
    }

    // 3. Poses back to the transforms, parents before children so a child's world pose is
    // not moved again by its parent's write.
    auto& moving = m.moving;
    moving.clear();
    for (Rigidbody2D* rb : m.active) {
        const b2Body* b = rb->body_;
        if (b->GetType() == b2_staticBody) continue;
        // Asleep, a kinematic body cannot move in a step, and one nothing moved since the last
        // step stands where its transform does: nothing to write back.
        if (b->GetType() == b2_kinematicBody && !b->IsAwake() && !rb->queued_) continue;
        moving.push_back({depthOf(rb->object()), rb});
    }
    // Stable insertion sort: the list is short and nearly always in order already, and unlike
    // std::stable_sort it needs no buffer.
    for (std::size_t i = 1; i < moving.size(); ++i) {
        auto item = moving[i];
        std::size_t j = i;
        for (; j > 0 && moving[j - 1].first > item.first; --j) moving[j] = moving[j - 1];
        moving[j] = item;
    }
    for (auto& [depth, rb] : moving) {
        b2Body* b = rb->body_;
        if (b->GetType() == b2_dynamicBody && b->IsAwake()) {
            bool supported = false;
            for (b2ContactEdge* ce = b->GetContactList(); ce && !supported; ce = ce->next)
                supported = ce->contact->IsTouching() && !ce->contact->GetFixtureA()->IsSensor() &&
                            !ce->contact->GetFixtureB()->IsSensor();
            if (supported) {
                b2Vec2 v = b->GetLinearVelocity();
                b2Vec2 snapped(std::fabs(v.x) < RestingSpeed ? 0.0f : v.x, std::fabs(v.y) < RestingSpeed ? 0.0f : v.y);
                if (snapped.x != v.x || snapped.y != v.y) b->SetLinearVelocity(snapped);
                if (std::fabs(b->GetAngularVelocity()) < RestingSpeed) b->SetAngularVelocity(0);
            }
        }
        Transform& t = rb->transform();
        b2Vec2 p = b->GetPosition();
        float deg = b->GetAngle() * RadToDeg;
        Vec3 cur = t.position();
        if (cur.x != p.x || cur.y != p.y) t.setPosition({p.x, p.y, cur.z});
        if (t.rotation() != deg) t.setRotation(deg);
        rb->currPose_ = {fromB2(p), b->GetAngle()};
    }
    // Every move up to here has reached Box2D or come from it.
    for (Rigidbody2D* rb : m.changedBodies) {
        rb->transform().hasChanged = false;
        rb->queued_ = false;
    }
    for (Collider2D* c : m.changedColliders) {
        c->object().transform().hasChanged = false;
        c->queued_ = false;
    }
    m.changedBodies.clear();
    m.changedColliders.clear();

    // 4. Callbacks: enters and exits as Box2D saw them, then a stay for every trigger pair.
    m.contacts.processEvents();
    m.contacts.resolveStale();
    m.contacts.noteTriggerStays();
    m.contacts.flush();
    m.restIdleBodies();
}

void Physics2D::render(Engine& engine) {
    float alpha = std::clamp(engine.fixedStepAlpha(), 0.0f, 1.0f);
    for (Rigidbody2D* rb : impl_->active) {
        Transform& t = rb->transform();
        if (rb->interpolate && rb->body_->GetType() != b2_staticBody) {
            Vec2 prev = rb->prevPose_.position, curr = rb->currPose_.position;
            Vec2 drawn = prev + (curr - prev) * alpha;
            t.setRenderOffset({drawn.x - curr.x, drawn.y - curr.y, 0});
            rb->offsetWritten_ = true;
        } else if (rb->offsetWritten_) {
            t.setRenderOffset({});
            rb->offsetWritten_ = false;
        }
    }
}

} // namespace engine

// Box2D times every step with gettimeofday (b2Timer, for its b2Profile figures), about twenty
// clock reads a step; on a virtual machine that was some 8 % of a headless climb's CPU. The
// game never reads those figures, so the desktop build gives the timer's three members a
// version that reads no clock: the shared library calls them through its procedure linkage
// table, and the program's own definitions come first. The browser build links Box2D
// statically, where these would be second definitions, so it keeps the library's.
#if !defined(__EMSCRIPTEN__)

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }

#endif
