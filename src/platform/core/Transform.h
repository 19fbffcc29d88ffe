#pragma once
#include "platform/core/TransformWatch.h"
#include "platform/core/Vec.h"

#include <vector>

namespace engine {

class SceneObject;

// Position, z rotation (degrees) and scale of a scene object relative to its parent.
// The hierarchy itself (parent, ordered children) lives on the owning SceneObject; the
// transform reads it from there.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    void setPosition(Vec3 worldPosition);
    float rotation() const;
    void setRotation(float worldDegrees);
    Vec3 lossyScale() const;
    // World direction of the local y axis.
    Vec3 up() const;
    Vec3 right() const;

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    Transform* parent() const;
    // Re-parents; by default the world position, rotation and scale stay as they were.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform& child(int index) const;
    int siblingIndex() const;
    // Clamped to the valid range, like the engines players know.
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling();

    // Set whenever this transform or an ancestor moves; the physics sync clears it.
    bool hasChanged = true;
    // Watches hear every move of this transform or an ancestor; one must be removed before it
    // goes.
    void addWatch(TransformWatch& watch);
    void removeWatch(TransformWatch& watch);
    // Where the renderer draws this object relative to its transform: physics sets it to
    // the body's pose interpolated between the last two steps, minus the stepped pose. A
    // change tells the watches of this transform and its descendants (drawnMoved).
    Vec3 renderOffset() const { return renderOffset_; }
    void setRenderOffset(Vec3 offset);

private:
    friend class SceneObject;
    void tellLayerChanged();
    void tellDrawnMoved();

    // The world pose, worked out when first asked for and kept until this transform or an
    // ancestor changes (every such change passes through markChanged).
    struct World {
        Vec3 position;
        float rotation;
        Vec3 scale;
    };
    const World& world() const;
    void markChanged();

    SceneObject& owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable World world_{};
    mutable bool worldValid_ = false;
    TransformWatch* watches_ = nullptr;
    Vec3 renderOffset_{};
};

} // namespace engine
