#pragma once
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "platform/physics/Collision2D.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class b2Contact;

namespace engine {

class Collider2D;
class Component;
class SceneObject;

// The physics system's record of which colliders touch: Box2D's contact changes collected
// during a step, turned into pairs of colliders (several Box2D contacts may make one), and
// the enter, stay and exit callbacks they give, queued and sent to the objects' components
// once the world is unlocked.
class ContactBook {
public:
    // Box2D contact ends we cause ourselves (a body or fixture destroyed) are bookkept by
    // hand; while this is above 0, what Box2D reports is not recorded.
    int silent = 0;
    // Box2D is inside a step: callbacks wait for its end.
    bool stepping = false;

    // Called from Box2D's contact listener: records only, never touches the world or calls
    // game code.
    void record(b2Contact* c, bool begin);
    // The recorded changes become pairs and queued callbacks.
    void processEvents();
    // Pairs whose shape was rebuilt and that the step did not find in contact again end.
    void resolveStale();
    // A stay for every trigger pair, queued.
    void noteTriggerStays();
    // Ends every pair of `c`: with exit callbacks, or quietly when it is going away for good.
    void purgePairs(Collider2D& c, bool notify);
    // The shape of `c` is about to be rebuilt: its pairs wait for the next step to tell.
    void markStale(Collider2D& c);
    // Sends what is queued, unless a step or an outer delivery is under way (then that one
    // sends it, after what it is sending now).
    void flush();

private:
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    static PairKey keyOf(std::uint64_t ia, std::uint64_t ib) {
        return ia < ib ? PairKey{ia, ib} : PairKey{ib, ia};
    }

    // Contact changes seen by Box2D during a step.
    struct Event {
        Collider2D* a;
        Collider2D* b;
        bool begin;
        bool trigger;
        std::vector<ContactPoint2D> points; // normals from a to b
        Vec2 relVel;                        // b's velocity minus a's
    };
    std::vector<Event> events;

    // Collider pairs in contact; several Box2D contacts may make one pair (capsules).
    struct Pair {
        Collider2D* a;
        Collider2D* b;
        int contacts;
        bool trigger;
        // The shape of one side was rebuilt: the pair survives if the next step finds the new
        // shape still in contact, and ends otherwise.
        bool stale;
    };
    std::map<PairKey, Pair> pairs;

    enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };
    struct Note {
        Kind kind;
        Ref<Collider2D> a, b;
        Ref<SceneObject> aBody, bBody; // rigidbody objects at the time, also told
        PairKey key;
        std::vector<ContactPoint2D> points;
        Vec2 relVel;
    };
    // Sent in order from `noteHead`; a queue that keeps its storage between steps.
    std::vector<Note> notes;
    std::size_t noteHead = 0;
    std::vector<Component*> receivers;
    bool receiversInUse = false;
    bool dispatching = false;

    static Ref<SceneObject> bodyObjectOf(const Collider2D& c);
    void note(Kind kind, Collider2D* a, Collider2D* b, PairKey key, std::vector<ContactPoint2D> points = {},
              Vec2 relVel = {});
    static void eraseTouch(Collider2D* from, Collider2D* other);
    void endPair(std::map<PairKey, Pair>::iterator it, bool notify, Vec2 relVel = {});
    // The receivers are the components the object has when the callback starts: ones added by
    // a hook wait for the next callback, ones destroyed by a hook still hear this one.
    void tell(SceneObject* receiver, const std::function<void(Component&)>& hook);
    void deliverSide(const Note& n, Collider2D& self, Collider2D& other, SceneObject* selfBody, bool isA);
    void deliver(const Note& n);
};

} // namespace engine
