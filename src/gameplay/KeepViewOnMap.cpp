/*
 * Limits the camera's x in the Body stage so that the view's sides stay within the map's drawn
 * width. Without a drawn width or a screen height the position is left as it was.
 */
#include "gameplay/KeepViewOnMap.h"

#include "gameplay/tower/TowerMap.h"
#include "platform/core/Engine.h"
#include "platform/render/VirtualCamera.h"

#include <algorithm>

namespace hopspire {

void KeepViewOnMap::postPipelineStageCallback(engine::VirtualCamera& camera, engine::CameraStage stage,
                                              engine::CameraState& state, float /*deltaTime*/) {
    if (stage != engine::CameraStage::Body) return;
    const tower::TowerMapInfo& map = tower::TowerMap::loaded();
    if (map.drawnRight <= map.drawnLeft) return;
    const engine::Engine& e = camera.engine();
    if (e.screenHeight() <= 0) return;
    // Half the height times the aspect ratio: size 5 on a 1080 by 1920 screen gives about 2.81.
    const float halfWidth = state.orthographicSize * static_cast<float>(e.screenWidth()) / e.screenHeight();
    // A hair inside the edge: the last texels of a picture are blended with what lies beyond.
    constexpr float kInset = 0.1f;
    const float left = map.drawnLeft + kInset + halfWidth, right = map.drawnRight - kInset - halfWidth;
    float& x = state.rawPosition.x;
    // On a map narrower than the view left exceeds right, which std::clamp does not allow, so the
    // map is centred.
    x = left <= right ? std::clamp(x, left, right) : (map.drawnLeft + map.drawnRight) / 2;
}

} // namespace hopspire
