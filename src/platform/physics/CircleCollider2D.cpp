#include "platform/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float MinRadius = 0.0005f;
} // namespace

void CircleCollider2D::shapeParts(const ShapeFrame& frame, ShapeParts& out) const {
    Vec2 s = frame.absScale();
    ShapePart part;
    part.kind = ShapePart::Kind::Circle;
    part.center = frame.map(offset);
    // A circle stays round: it grows with the larger of the two scales.
    part.radius = std::max(std::fabs(radius) * std::max(s.x, s.y), MinRadius);
    out.push_back(part);
}

} // namespace engine
