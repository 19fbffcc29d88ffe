#include "platform/physics/B2BodyList.h"

#include <box2d/box2d.h>

namespace engine::b2list {

namespace {

// Box2D keeps the list and the flags private. Access is not checked in an explicit
// instantiation, so one of these hands out pointers to the members without changing the
// library.
template <class Tag, typename Tag::type Member>
struct Expose {
    friend typename Tag::type memberOf(Tag) { return Member; }
};

struct WorldBodies {
    using type = b2Body* b2World::*;
    friend type memberOf(WorldBodies);
};
struct BodyPrev {
    using type = b2Body* b2Body::*;
    friend type memberOf(BodyPrev);
};
struct BodyNext {
    using type = b2Body* b2Body::*;
    friend type memberOf(BodyNext);
};
struct BodyFlags {
    using type = uint16 b2Body::*;
    friend type memberOf(BodyFlags);
};
struct BodySweep {
    using type = b2Sweep b2Body::*;
    friend type memberOf(BodySweep);
};

template struct Expose<WorldBodies, &b2World::m_bodyList>;
template struct Expose<BodyPrev, &b2Body::m_prev>;
template struct Expose<BodyNext, &b2Body::m_next>;
template struct Expose<BodyFlags, &b2Body::m_flags>;
template struct Expose<BodySweep, &b2Body::m_sweep>;

// b2Body's island flag (the first of its flags in the 2.4 headers).
constexpr uint16 IslandFlag = 0x0001;

} // namespace

bool idle(const b2Body& body) { return body.GetType() == b2_staticBody && idleAsleep(body); }

bool idleAsleep(const b2Body& body) {
    return body.GetType() != b2_dynamicBody && !body.IsAwake() && !body.GetContactList() &&
           !(body.*memberOf(BodyFlags{}) & IslandFlag) && (body.*memberOf(BodySweep{})).alpha0 == 0.0f;
}

void unlink(b2World& world, b2Body& body) {
    b2Body*& head = world.*memberOf(WorldBodies{});
    b2Body*& prev = body.*memberOf(BodyPrev{});
    b2Body*& next = body.*memberOf(BodyNext{});
    if (prev) prev->*memberOf(BodyNext{}) = next;
    if (next) next->*memberOf(BodyPrev{}) = prev;
    if (head == &body) head = next;
    prev = nullptr;
    next = nullptr;
}

void link(b2World& world, b2Body& body) {
    b2Body*& head = world.*memberOf(WorldBodies{});
    body.*memberOf(BodyPrev{}) = nullptr;
    body.*memberOf(BodyNext{}) = head;
    if (head) head->*memberOf(BodyPrev{}) = &body;
    head = &body;
}

} // namespace engine::b2list
