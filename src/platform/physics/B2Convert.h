#pragma once
#include "platform/core/Vec.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <numbers>

namespace engine {

class Collider2D;

// What the physics files share to speak to Box2D: vectors, angles, and the collider a
// fixture was made for (its user data).
inline constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;
inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }
inline Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

} // namespace engine
