/*
 * A collider made of one circle: its radius is watched together with the base's offset, so a
 * change to either marks the shape for rebuilding.
 */
#pragma once
#include "platform/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() { watchShape({&radius.get()}); }

    WatchedField<float, Collider2D> radius{this, 0.5f};

    static void describe(Fields<CircleCollider2D>& f) {
        describeCommon(f);
        f("radius", &CircleCollider2D::radius);
    }

protected:
    void shapeParts(const ShapeFrame& frame, ShapeParts& out) const override;
};

} // namespace engine
