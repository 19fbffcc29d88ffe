#include "platform/render/VirtualCamera.h"

#include "platform/core/ComponentCast.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::uint64_t nextActivation = 0;
std::vector<VirtualCamera*> enabledList;

// The pose the target is drawn at, so the camera moves as smoothly as the picture.
Vec3 drawnPosition(const SceneObject& o) {
    Vec3 p = o.transform().position();
    for (const SceneObject* a = &o; a; a = a->parent()) p += a->transform().renderOffset();
    return p;
}

// Share of the remaining gap to close this frame: after `damping` seconds 1% is left.
float dampedShare(float damping, float deltaTime) {
    if (damping <= 0) return 1;
    if (deltaTime <= 0) return 0;
    return 1 - std::pow(0.01f, deltaTime / damping);
}

} // namespace

bool readField(const nlohmann::json& j, Lens& out, FieldContext& ctx) {
    if (j.is_number()) return readField(j, out.orthographicSize, ctx);
    if (!j.is_object()) {
        ctx.fail("a lens is an object like {\"orthographicSize\": 5} or a number");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "orthographicSize") {
            ctx.fail("unknown lens field \"" + it.key() + "\"");
            return false;
        }
        if (!readField(it.value(), out.orthographicSize, ctx)) return false;
    }
    return true;
}

void VirtualCamera::onEnable() {
    activationStamp_ = ++nextActivation;
    previousStateIsValid = false;
    if (std::find(enabledList.begin(), enabledList.end(), this) == enabledList.end()) enabledList.push_back(this);
}

void VirtualCamera::onDisable() { std::erase(enabledList, this); }

VirtualCamera::~VirtualCamera() { std::erase(enabledList, this); }

const std::vector<VirtualCamera*>& VirtualCamera::enabledCameras() { return enabledList; }

float VirtualCamera::aspect() const {
    const Engine& e = engine();
    return e.screenHeight() > 0 ? static_cast<float>(e.screenWidth()) / e.screenHeight() : 1.0f;
}

void VirtualCamera::runExtensions(CameraStage stage, CameraState& state, float deltaTime) {
    // Walked in place: a list of them would be allocated four times a frame per camera.
    for (const auto& c : object().components())
        if (auto* ext = componentCast<CameraExtension>(c.get()); ext && ext->enabled())
            ext->postPipelineStageCallback(*this, stage, state, deltaTime);
}

void VirtualCamera::updateCameraState(float deltaTime) {
    CameraState s;
    s.orthographicSize = lens.orthographicSize;
    const Vec3 previous = state_.rawPosition;

    // Body: place the camera so the follow target sits at its screen position.
    if (SceneObject* target = follow.get()) {
        Vec3 t = drawnPosition(*target) + followOffset;
        float halfH = lens.orthographicSize, halfW = halfH * aspect();
        Vec3 desired{t.x - (screenPosition.x - 0.5f) * 2 * halfW, t.y - (0.5f - screenPosition.y) * 2 * halfH, t.z};
        if (!previousStateIsValid) {
            s.rawPosition = desired;
        } else {
            s.rawPosition = previous;
            s.rawPosition.x += (desired.x - previous.x) * dampedShare(damping.x, deltaTime);
            s.rawPosition.y += (desired.y - previous.y) * dampedShare(damping.y, deltaTime);
            s.rawPosition.z = desired.z;
        }
    } else {
        s.rawPosition = transform().position();
    }
    runExtensions(CameraStage::Body, s, deltaTime);

    // Aim: an orthographic picture does not turn; it records the point and, with nothing
    // to follow, centres on it.
    if (SceneObject* target = lookAt.get()) {
        s.lookAtPoint = drawnPosition(*target);
        s.hasLookAt = true;
        if (!follow) {
            s.rawPosition.x = s.lookAtPoint.x;
            s.rawPosition.y = s.lookAtPoint.y;
        }
    }
    runExtensions(CameraStage::Aim, s, deltaTime);

    // Noise: no built-in shake profile; extensions add theirs to positionCorrection here.
    runExtensions(CameraStage::Noise, s, deltaTime);
    runExtensions(CameraStage::Finalize, s, deltaTime);

    state_ = s;
    previousStateIsValid = true;
    transform().setPosition(s.rawPosition);
}

void VirtualCamera::onTargetObjectWarped(SceneObject& target, Vec3 delta) {
    if (follow.get() == &target) state_.rawPosition += delta;
    if (lookAt.get() == &target) state_.lookAtPoint += delta;
}

} // namespace engine
