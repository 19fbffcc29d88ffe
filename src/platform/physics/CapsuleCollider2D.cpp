/*
 * Turns a capsule's size, direction and scale into primitives in the body frame, either a lone
 * circle or a box followed by two end circles.
 */
#include "platform/physics/CapsuleCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float MinExtent = 0.0005f;
} // namespace

// Box2D has no capsule: a box between two circles makes the same outline.
void CapsuleCollider2D::shapeParts(const ShapeFrame& frame, ShapeParts& out) const {
    Vec2 s = frame.absScale();
    float w = std::max(std::fabs(size->x) * s.x, 2 * MinExtent);
    float h = std::max(std::fabs(size->y) * s.y, 2 * MinExtent);
    bool vertical = direction == CapsuleDirection2D::Vertical;
    float across = vertical ? w : h;
    float along = vertical ? h : w;
    float r = across * 0.5f;
    Vec2 center = frame.map(offset);
    // Beyond this test along exceeds across, which keeps half above 0 for the box.
    if (along <= across) {
        ShapePart circle;
        circle.kind = ShapePart::Kind::Circle;
        circle.center = center;
        circle.radius = r;
        out.push_back(circle);
        return;
    }
    // Size 0.5 by 1, vertical, at scale 1: r is 0.25 and half is 0.5 - 0.25 = 0.25, so the caps
    // centred at -0.25 and 0.25 reach the ends at -0.5 and 0.5.
    float half = along * 0.5f - r;
    Vec2 axis = frame.rotate(vertical ? Vec2{0, half} : Vec2{half, 0});

    ShapePart box;
    box.kind = ShapePart::Kind::Box;
    box.center = center;
    box.halfExtents = vertical ? Vec2{r, half} : Vec2{half, r};
    box.angle = frame.angle;
    out.push_back(box);
    for (float sign : {-1.0f, 1.0f}) {
        ShapePart cap;
        cap.kind = ShapePart::Kind::Circle;
        cap.center = center + axis * sign;
        cap.radius = r;
        out.push_back(cap);
    }
}

} // namespace engine
