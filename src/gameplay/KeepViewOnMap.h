#pragma once
#include "platform/core/Fields.h"
#include "platform/render/CameraExtension.h"

namespace hopspire {

// Keeps its camera's view sideways within what the loaded tower map draws, so the picture
// never shows the bare clear colour beyond the backdrops (the lift's wider camera did, with the
// frog at the far right of the lift's floor). A view wider than the map's picture is centred
// on it. Without a map loaded the camera is left alone.
class KeepViewOnMap : public engine::CameraExtension {
public:
    void postPipelineStageCallback(engine::VirtualCamera& camera, engine::CameraStage stage,
                                   engine::CameraState& state, float deltaTime) override;

    static void describe(engine::Fields<KeepViewOnMap>&) {}
};

} // namespace hopspire
