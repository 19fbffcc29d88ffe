/*
 * Holds a world-space box as its two corners and works out center, size and extents from them on
 * each call; edges count as inside.
 */
#pragma once
#include "platform/core/Vec.h"

namespace engine {

// An axis-aligned box in world units.
struct Bounds2D {
    Vec2 min{};
    Vec2 max{};

    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    Vec2 extents() const { return size() * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Bounds2D&) const = default;
};

} // namespace engine
