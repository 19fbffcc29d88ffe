#include "gameplay/LockCameraX.h"

namespace hopspire {

void LockCameraX::postPipelineStageCallback(engine::VirtualCamera& /*camera*/, engine::CameraStage stage,
                                            engine::CameraState& state, float /*deltaTime*/) {
    // Only the body placement: the later stages start from the pinned position.
    if (stage == engine::CameraStage::Body) state.rawPosition.x = m_xPosition;
}

} // namespace hopspire
