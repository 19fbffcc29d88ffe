#pragma once

namespace engine {

// Told when a transform or one of its ancestors moves. The physics system's bodies and
// colliders watch their object's transform, so a step looks only at what moved.
class TransformWatch {
public:
    virtual void transformMoved() = 0;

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
