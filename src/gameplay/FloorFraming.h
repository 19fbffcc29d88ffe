#pragma once
#include "platform/core/Fields.h"
#include "platform/render/CameraExtension.h"

namespace hopspire {

// Keeps its camera from showing much of what lies below a floor: the picture's lower edge
// stays at most `groundShare` of the screen's height under `floorY`. The camera still
// follows the frog everywhere above that.
class FloorFraming : public engine::CameraExtension {
public:
    float floorY = 0;
    float groundShare = 0.15f;

    void postPipelineStageCallback(engine::VirtualCamera& camera, engine::CameraStage stage,
                                   engine::CameraState& state, float deltaTime) override;

    static void describe(engine::Fields<FloorFraming>& f) {
        f("floorY", &FloorFraming::floorY);
        f("groundShare", &FloorFraming::groundShare);
    }
};

} // namespace hopspire
