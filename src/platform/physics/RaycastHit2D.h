#pragma once
#include "platform/core/Vec.h"

namespace engine {

class Collider2D;

// The first collider a ray met.
struct RaycastHit2D {
    Vec2 point{};
    // Surface normal at the hit, pointing back towards the ray's origin side.
    Vec2 normal{};
    float distance = 0;
    // distance / the ray's length (an unlimited ray counts as Physics2D::MaxRayLength long).
    float fraction = 0;
    Collider2D* collider = nullptr;
};

} // namespace engine
