#pragma once
#include "platform/physics/Collider2D.h"

namespace engine {

enum class CapsuleDirection2D : std::int32_t { Vertical = 0, Horizontal = 1 };

// A box with round ends along `direction`; one that is not longer than it is wide is a circle.
class CapsuleCollider2D : public Collider2D {
public:
    CapsuleCollider2D() { watchShape({&size.get().x, &size.get().y, &direction.get()}); }

    WatchedField<Vec2, Collider2D> size{this, {0.5f, 1}};
    WatchedField<CapsuleDirection2D, Collider2D> direction{this, CapsuleDirection2D::Vertical};

    static void describe(Fields<CapsuleCollider2D>& f) {
        describeCommon(f);
        f("size", &CapsuleCollider2D::size);
        f("direction", &CapsuleCollider2D::direction);
    }

protected:
    void shapeParts(const ShapeFrame& frame, ShapeParts& out) const override;
};

} // namespace engine
