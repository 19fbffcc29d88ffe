/*
 * Turns Box2D's contact changes into collider pairs, and those into enter, stay and exit
 * callbacks. record() fills events, processEvents() folds them into pairs, mirrors each pair in
 * both colliders' touching_ lists and queues notes, and flush() sends the notes in order. A
 * rebuilt shape takes a side path: markStale() parks its pairs, a begin event revives them without
 * a callback, and resolveStale() ends the rest. It must therefore run after processEvents(), or
 * pairs still in contact would end too.
 */
#include "platform/physics/ContactBook.h"

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/B2Convert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

namespace engine {

void ContactBook::record(b2Contact* c, bool begin) {
    if (silent) return;
    Collider2D* a = colliderOf(c->GetFixtureA());
    Collider2D* b = colliderOf(c->GetFixtureB());
    if (!a || !b || a == b) return;
    Event e{a, b, begin, c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor(), {}, {}};
    e.relVel = fromB2(c->GetFixtureB()->GetBody()->GetLinearVelocity() -
                      c->GetFixtureA()->GetBody()->GetLinearVelocity());
    // The points are copied out in world space now, because the event outlives this call and keeps
    // no pointer to the contact.
    if (begin && !e.trigger) {
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        int n = c->GetManifold()->pointCount;
        for (int i = 0; i < n; ++i) e.points.push_back({fromB2(wm.points[i]), fromB2(wm.normal)});
    }
    events.push_back(std::move(e));
}

Ref<SceneObject> ContactBook::bodyObjectOf(const Collider2D& c) {
    Rigidbody2D* rb = c.attachedRigidbody();
    // Empty when the body sits on the collider's own object: that object is told anyway and must
    // not hear the callback twice.
    if (!rb || &rb->object() == &c.object()) return {};
    return Ref<SceneObject>(&rb->object());
}

void ContactBook::note(Kind kind, Collider2D* a, Collider2D* b, PairKey key, std::vector<ContactPoint2D> points,
                       Vec2 relVel) {
    notes.push_back({kind, a, b, bodyObjectOf(*a), bodyObjectOf(*b), key, std::move(points), relVel});
}

void ContactBook::eraseTouch(Collider2D* from, Collider2D* other) {
    std::erase_if(from->touching_, [other](const Collider2D::Touch& t) { return t.other == other; });
}

void ContactBook::endPair(std::map<PairKey, Pair>::iterator it, bool notify, Vec2 relVel) {
    // Key and pair are copied first, since the erase destroys what the iterator refers to.
    PairKey key = it->first;
    Pair p = it->second;
    pairs.erase(it);
    eraseTouch(p.a, p.b);
    eraseTouch(p.b, p.a);
    if (notify) note(p.trigger ? Kind::TriggerExit : Kind::CollisionExit, p.a, p.b, key, {}, relVel);
}

void ContactBook::processEvents() {
    for (Event& e : events) {
        // The smaller id goes first, so colliders 7 and 3, reported in either order, meet under
        // (3, 7).
        PairKey key = keyOf(e.a->id_, e.b->id_);
        if (e.begin) {
            auto [it, inserted] = pairs.try_emplace(key, Pair{e.a, e.b, 0, e.trigger, false});
            Pair& p = it->second;
            // A parked pair is still in both touching_ lists, so its first new begin restarts the
            // count at 1 and sends no second enter.
            if (p.stale) {
                p.stale = false;
                p.contacts = 1;
                continue;
            }
            // If a capsule's box and one cap both meet the same floor, the count goes 1, 2 and
            // only the first begin sends an enter; the exit waits until both have ended.
            if (++p.contacts > 1) continue;
            e.a->touching_.push_back({e.b, e.trigger});
            e.b->touching_.push_back({e.a, e.trigger});
            for (Collider2D* c : {e.a, e.b})
                if (Component* waiter = c->touchWaiter_.get()) waiter->wakeFor(Component::FixedUpdateHook);
            note(e.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, e.a, e.b, key, std::move(e.points),
                 e.relVel);
        } else {
            auto it = pairs.find(key);
            // markStale() already set the count to 0. Counting an end here would make it -1 and
            // send an exit before a begin could revive the pair.
            if (it == pairs.end() || it->second.stale) continue;
            if (--it->second.contacts > 0) continue;
            PairKey k = it->first;
            Pair p = it->second;
            pairs.erase(it);
            eraseTouch(p.a, p.b);
            eraseTouch(p.b, p.a);
            note(p.trigger ? Kind::TriggerExit : Kind::CollisionExit, e.a, e.b, k, {}, e.relVel);
        }
    }
    events.clear();
}

void ContactBook::resolveStale() {
    for (auto it = pairs.begin(); it != pairs.end();) {
        // Taken before endPair() erases the current entry; a map's other iterators stay valid.
        auto next = std::next(it);
        if (it->second.stale) endPair(it, true);
        it = next;
    }
}

void ContactBook::purgePairs(Collider2D& c, bool notify) {
    while (!c.touching_.empty()) {
        Collider2D* other = c.touching_.back().other;
        auto it = pairs.find(keyOf(c.id_, other->id_));
        // endPair() is what normally shortens touching_. An entry without a pair has to be popped
        // here, or the loop would not finish.
        if (it == pairs.end()) {
            c.touching_.pop_back();
            continue;
        }
        Vec2 relVel{};
        if (c.body_ && other->body_) relVel = fromB2(other->body_->GetLinearVelocity() - c.body_->GetLinearVelocity());
        endPair(it, notify, relVel);
    }
}

void ContactBook::markStale(Collider2D& c) {
    for (const Collider2D::Touch& t : c.touching_) {
        auto it = pairs.find(keyOf(c.id_, t.other->id_));
        if (it == pairs.end()) continue;
        it->second.stale = true;
        it->second.contacts = 0;
    }
}

void ContactBook::tell(SceneObject* receiver, const std::function<void(Component&)>& hook) {
    if (!receiver || receiver->destroyRequested()) return;
    std::vector<Component*> local;
    // The shared list saves an allocation per callback. A call made while an outer one walks it
    // would clear it underneath, so that call uses its own list.
    const bool nested = receiversInUse;
    std::vector<Component*>& list = nested ? local : receivers;
    list.clear();
    for (const auto& c : receiver->components())
        if (!c->destroyRequested()) list.push_back(c.get());
    receiversInUse = true;
    for (Component* comp : list) {
        // Asked again before each hook, because an earlier one may have switched the object off;
        // the remaining components then hear nothing.
        if (!receiver->activeInHierarchy()) break;
        hook(*comp);
    }
    if (!nested) {
        receivers.clear();
        receiversInUse = false;
    }
}

void ContactBook::deliverSide(const Note& n, Collider2D& self, Collider2D& other, SceneObject* selfBody,
                              bool isA) {
    std::function<void(Component&)> hook;
    Collision2D collision;
    switch (n.kind) {
    case Kind::TriggerEnter: hook = [&](Component& c) { c.onTriggerEnter2D(other); }; break;
    case Kind::TriggerStay: hook = [&](Component& c) { c.onTriggerStay2D(other); }; break;
    case Kind::TriggerExit: hook = [&](Component& c) { c.onTriggerExit2D(other); }; break;
    case Kind::CollisionEnter:
    case Kind::CollisionExit:
        collision.collider = &other;
        collision.otherCollider = &self;
        collision.rigidbody = other.attachedRigidbody();
        collision.otherRigidbody = self.attachedRigidbody();
        // Stored normals point from a to b; each side hears them pointing at itself.
        for (ContactPoint2D p : n.points) {
            // With a stored normal of (0, 1), b hears (0, 1) and a hears (0, -1). The velocity
            // flips the other way round: b minus a is already other minus self for a.
            if (isA) p.normal = -p.normal;
            collision.contacts.push_back(p);
        }
        collision.relativeVelocity = isA ? n.relVel : -n.relVel;
        if (n.kind == Kind::CollisionEnter) hook = [&](Component& c) { c.onCollisionEnter2D(collision); };
        else hook = [&](Component& c) { c.onCollisionExit2D(collision); };
        break;
    }
    tell(&self.object(), hook);
    if (selfBody && selfBody != &self.object()) tell(selfBody, hook);
}

void ContactBook::deliver(const Note& n) {
    Collider2D* a = n.a.get();
    Collider2D* b = n.b.get();
    if (!a || !b) return;
    // An earlier callback may have ended the pair after this stay was queued.
    if (n.kind == Kind::TriggerStay && !pairs.count(n.key)) return;
    deliverSide(n, *a, *b, n.aBody.get(), true);
    // Hooks on the first side may have destroyed either collider, so both are looked up again
    // before the second side is told.
    if (!n.b.get() || !n.a.get()) return;
    deliverSide(n, *b, *a, n.bBody.get(), false);
}

void ContactBook::flush() {
    if (dispatching || stepping) return;
    dispatching = true;
    // The size is read on each round because hooks can queue more notes, which are then sent in
    // this same loop. The note is moved out first, as a push_back may reallocate the vector.
    while (noteHead < notes.size()) {
        Note n = std::move(notes[noteHead++]);
        deliver(n);
    }
    notes.clear();
    noteHead = 0;
    dispatching = false;
}

void ContactBook::noteTriggerStays() {
    // Only queues, so no hook can alter pairs during the walk.
    for (auto& [key, pair] : pairs)
        if (pair.trigger) note(Kind::TriggerStay, pair.a, pair.b, key);
}

} // namespace engine
