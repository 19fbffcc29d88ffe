#pragma once
#include "platform/core/Vec.h"

#include <vector>

namespace engine {

class Collider2D;
class Rigidbody2D;
class SceneObject;

struct ContactPoint2D {
    Vec2 point{};
    // Points from the other collider towards the receiving one.
    Vec2 normal{};
};

// What a contact callback hands the receiving side. Valid for the duration of the callback.
struct Collision2D {
    Collider2D* collider = nullptr;      // the other collider
    Collider2D* otherCollider = nullptr; // the receiver's own collider
    Rigidbody2D* rigidbody = nullptr;    // the other collider's body, if it has one
    Rigidbody2D* otherRigidbody = nullptr;
    // Empty when the contact ends.
    std::vector<ContactPoint2D> contacts;
    // The other body's velocity minus the receiver's, when the contact was seen.
    Vec2 relativeVelocity{};

    SceneObject& object() const;
};

} // namespace engine
