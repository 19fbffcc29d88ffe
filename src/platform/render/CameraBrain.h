#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/render/CameraState.h"

#include <vector>

namespace engine {

class Camera;
class VirtualCamera;

// Sits on the main camera object: every lateUpdate it updates the active virtual cameras,
// picks the live one (highest priority, the most recently activated on a tie) and moves
// the camera to it, blending position and size when the live camera changes.
class CameraBrain : public Component {
public:
    // Seconds of an ease-in-out blend between live cameras; 0 cuts.
    float defaultBlend = 0.5f;

    void lateUpdate(float deltaTime) override;

    // The camera being shown (the one blended to while blending); null when none is active.
    VirtualCamera* liveCamera() const { return live_.get(); }
    bool isBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }
    // 0..1 through the current blend (1 when not blending).
    float blendProgress() const;
    // What was applied to the camera this frame.
    const CameraState& output() const { return output_; }

    static void describe(Fields<CameraBrain>& f) { f("defaultBlend", &CameraBrain::defaultBlend); }

private:
    VirtualCamera* choose(const std::vector<VirtualCamera*>& cams) const;

    Ref<VirtualCamera> live_;
    std::vector<VirtualCamera*> cams_;
    CameraState blendFrom_;
    CameraState output_;
    float blendDuration_ = 0;
    float blendElapsed_ = 0;
    bool hasOutput_ = false;
};

} // namespace engine
