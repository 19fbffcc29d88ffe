#pragma once
#include "platform/core/Vec.h"

#include <cmath>
#include <vector>

namespace engine {

// One primitive of a collider, in the frame of the body it is attached to. Colliders describe
// themselves with these so the physics room can build (and compare) Box2D fixtures.
struct ShapePart {
    enum class Kind { Box, Circle };
    Kind kind = Kind::Box;
    Vec2 center{};
    Vec2 halfExtents{}; // boxes
    float radius = 0;   // circles
    float angle = 0;    // boxes, radians relative to the body

    bool nearlyEquals(const ShapePart& o, float eps = 1e-5f) const {
        auto eq = [eps](float a, float b) { return std::fabs(a - b) <= eps; };
        return kind == o.kind && eq(center.x, o.center.x) && eq(center.y, o.center.y) &&
               eq(halfExtents.x, o.halfExtents.x) && eq(halfExtents.y, o.halfExtents.y) &&
               eq(radius, o.radius) && eq(angle, o.angle);
    }
};

// Maps a collider's own (unscaled, unrotated) coordinates into the body frame.
struct ShapeFrame {
    Vec2 origin{};    // collider object's origin in the body frame
    float angle = 0;  // collider object's rotation relative to the body, radians
    Vec2 scale{1, 1}; // collider object's lossy scale

    Vec2 rotate(Vec2 v) const {
        float c = std::cos(angle), s = std::sin(angle);
        return {v.x * c - v.y * s, v.x * s + v.y * c};
    }
    Vec2 map(Vec2 local) const { return origin + rotate({local.x * scale.x, local.y * scale.y}); }
    Vec2 absScale() const { return {std::fabs(scale.x), std::fabs(scale.y)}; }
};

using ShapeParts = std::vector<ShapePart>;

} // namespace engine
