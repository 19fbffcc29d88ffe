/*
 * Each late update brings the enabled virtual cameras up to date, chooses one and writes its
 * state, or a mix with the previous picture, to this object's transform and Camera. The last
 * output is kept between frames because a new blend starts from it.
 */
#include "platform/render/CameraBrain.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/VirtualCamera.h"

#include <algorithm>

namespace engine {

namespace {

float easeInOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Flat at both ends: 0.25 gives 0.156, 0.5 gives 0.5.
    return t * t * (3 - 2 * t);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

} // namespace

VirtualCamera* CameraBrain::choose(const std::vector<VirtualCamera*>& cams) const {
    VirtualCamera* best = nullptr;
    for (auto* c : cams)
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationStamp() > best->activationStamp()))
            best = c;
    return best;
}

float CameraBrain::blendProgress() const {
    return blendDuration_ > 0 ? std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f) : 1.0f;
}

void CameraBrain::lateUpdate(float deltaTime) {
    // A copy kept between frames: a camera's update may switch cameras on or off.
    cams_.assign(VirtualCamera::enabledCameras().begin(), VirtualCamera::enabledCameras().end());
    const auto& cams = cams_;
    // Cameras that are not live are updated too, so a switch goes to a current state.
    for (auto* c : cams) c->updateCameraState(deltaTime);
    VirtualCamera* pick = choose(cams);
    if (!pick) {
        // The transform stays where it was and hasOutput_ stays set, so the next camera blends in
        // from the last picture.
        live_ = nullptr;
        blendDuration_ = 0;
        return;
    }

    if (pick != live_.get()) {
        // blend from whatever was on screen (mid-blend included); the first camera cuts in
        if (hasOutput_ && defaultBlend > 0) {
            blendFrom_ = output_;
            blendDuration_ = defaultBlend;
        } else {
            blendDuration_ = 0;
        }
        // Time is not added on the frame of the switch, so a blend's first frame still shows the
        // old picture.
        blendElapsed_ = 0;
        live_ = pick;
    } else if (blendDuration_ > 0) {
        blendElapsed_ += deltaTime;
        if (blendElapsed_ >= blendDuration_ - 1e-5f) blendDuration_ = 0; // summed frame times fall short
    }

    const CameraState& to = pick->state();
    if (isBlending()) {
        float t = easeInOut(blendProgress());
        output_ = to;
        output_.rawPosition = lerp(blendFrom_.finalPosition(), to.finalPosition(), t);
        // Both ends of the mix already include their corrections; keeping this one would add it
        // twice.
        output_.positionCorrection = {};
        output_.orthographicSize = blendFrom_.orthographicSize + (to.orthographicSize - blendFrom_.orthographicSize) * t;
    } else {
        output_ = to;
    }
    hasOutput_ = true;

    transform().setPosition(output_.finalPosition());
    if (auto* cam = object().getComponent<Camera>()) cam->orthographicSize = output_.orthographicSize;
}

} // namespace engine
