#include "platform/physics/BoxCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Box2D cannot mass or ray-test a box without area.
constexpr float MinHalfExtent = 0.0005f;
} // namespace

void BoxCollider2D::shapeParts(const ShapeFrame& frame, ShapeParts& out) const {
    Vec2 s = frame.absScale();
    ShapePart part;
    part.kind = ShapePart::Kind::Box;
    part.center = frame.map(offset);
    part.halfExtents = {std::max(std::fabs(size->x) * s.x * 0.5f, MinHalfExtent),
                        std::max(std::fabs(size->y) * s.y * 0.5f, MinHalfExtent)};
    part.angle = frame.angle;
    out.push_back(part);
}

} // namespace engine
