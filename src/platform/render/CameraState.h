#pragma once
#include "platform/core/Vec.h"

namespace engine {

// What a virtual camera's pipeline produces, stage by stage; extensions may change it.
struct CameraState {
    // Where the camera body is placed (Body stage); later stages start from it.
    Vec3 rawPosition{};
    // Added to rawPosition for the final picture (noise, extensions) without feeding back
    // into next frame's damping.
    Vec3 positionCorrection{};
    float orthographicSize = 5;
    // The point the camera aims at (Aim stage), valid when hasLookAt.
    Vec3 lookAtPoint{};
    bool hasLookAt = false;

    Vec3 finalPosition() const { return rawPosition + positionCorrection; }
};

} // namespace engine
