#include "gameplay/FloorFraming.h"

namespace hopspire {

void FloorFraming::postPipelineStageCallback(engine::VirtualCamera& /*camera*/, engine::CameraStage stage,
                                             engine::CameraState& state, float /*deltaTime*/) {
    if (stage != engine::CameraStage::Body) return;
    // The picture spans centre +- orthographicSize; its lower edge may sit this far down.
    const float lowest = floorY + state.orthographicSize * (1 - 2 * groundShare);
    if (state.rawPosition.y < lowest) state.rawPosition.y = lowest;
}

} // namespace hopspire
