/*
 * A rectangular collider: its two size words are watched together with the base's offset, so a
 * change to either marks the shape for rebuilding.
 */
#pragma once
#include "platform/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() { watchShape({&size.get().x, &size.get().y}); }

    WatchedField<Vec2, Collider2D> size{this, {1, 1}};

    static void describe(Fields<BoxCollider2D>& f) {
        describeCommon(f);
        f("size", &BoxCollider2D::size);
    }

protected:
    void shapeParts(const ShapeFrame& frame, ShapeParts& out) const override;
};

} // namespace engine
