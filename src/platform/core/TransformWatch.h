#pragma once

namespace engine {

// Told when a transform or one of its ancestors moves, and when the transform's object
// changes layer. The physics system's bodies and colliders watch their object's transform, so
// a step looks only at what moved, and ray casts know which colliders a layer holds.
class TransformWatch {
public:
    virtual void transformMoved() = 0;
    virtual void layerChanged() {}
    // Where the object is drawn moved while its transform stayed (a render offset of it or
    // of an ancestor changed).
    virtual void drawnMoved() {}

protected:
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;
    ~TransformWatch() = default;

private:
    friend class Transform;
    TransformWatch* nextWatch_ = nullptr;
};

} // namespace engine
