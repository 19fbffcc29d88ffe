#pragma once
#include "platform/core/Fields.h"
#include "platform/render/CameraExtension.h"

namespace hopspire {

// Holds its camera at one world x: the camera then follows the frog only vertically.
class LockCameraX : public engine::CameraExtension {
public:
    float m_xPosition = 0;

    void postPipelineStageCallback(engine::VirtualCamera& camera, engine::CameraStage stage,
                                   engine::CameraState& state, float deltaTime) override;

    static void describe(engine::Fields<LockCameraX>& f) { f("m_xPosition", &LockCameraX::m_xPosition); }
};

} // namespace hopspire
