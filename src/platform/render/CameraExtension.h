#pragma once
#include "platform/core/Component.h"
#include "platform/render/CameraState.h"

namespace engine {

class VirtualCamera;

// The steps of a virtual camera's update, in order.
enum class CameraStage { Body, Aim, Noise, Finalize };

// Added next to a VirtualCamera to adjust its state after each pipeline stage.
class CameraExtension : public Component {
public:
    // Called after every stage, Body first, while this extension is enabled.
    virtual void postPipelineStageCallback(VirtualCamera& camera, CameraStage stage, CameraState& state,
                                           float deltaTime) = 0;
};

} // namespace engine
