#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "platform/render/CameraExtension.h"
#include "platform/render/CameraState.h"

#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;

struct Lens {
    // Half the visible height in world units.
    float orthographicSize = 5;
};
// A lens in a template: {"orthographicSize": 26.5} or just the number.
bool readField(const nlohmann::json& j, Lens& out, FieldContext& ctx);

// A camera set-up the brain may show: follows a target with damping, keeps it at a screen
// position, and lets extensions adjust each stage. Several may be active; the brain picks.
class VirtualCamera : public Component {
public:
    int priority = 10;
    Lens lens;
    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    // Seconds until 99% of a gap to the desired position is closed, per axis; 0 = rigid.
    Vec2 damping{1, 1};
    // Added to the follow target's position.
    Vec3 followOffset{0, 0, -10};
    // Where the follow target appears on screen, 0..1 from the top-left; (0.5, 0.5) centres.
    Vec2 screenPosition{0.5f, 0.5f};

    // False makes the next update snap to its target (no damping): set on activation and
    // when a target teleports.
    bool previousStateIsValid = false;

    // Runs the pipeline for one frame (the brain calls this in lateUpdate).
    void updateCameraState(float deltaTime);
    const CameraState& state() const { return state_; }

    // The target jumped by `delta`: move the damped state with it so the jump is not eased.
    void onTargetObjectWarped(SceneObject& target, Vec3 delta);

    // Order of the latest activation, larger = more recent (breaks priority ties).
    std::uint64_t activationStamp() const { return activationStamp_; }

    void onEnable() override;
    void onDisable() override;
    ~VirtualCamera() override;
    // The cameras that are enabled on active objects, in the order they came on: the brain
    // reads this each frame instead of walking the whole scene.
    static const std::vector<VirtualCamera*>& enabledCameras();

    static void describe(Fields<VirtualCamera>& f) {
        f("priority", &VirtualCamera::priority);
        f("lens", &VirtualCamera::lens);
        f("follow", &VirtualCamera::follow);
        f("lookAt", &VirtualCamera::lookAt);
        f("damping", &VirtualCamera::damping);
        f("followOffset", &VirtualCamera::followOffset);
        f("screenPosition", &VirtualCamera::screenPosition);
    }

private:
    void runExtensions(CameraStage stage, CameraState& state, float deltaTime);
    float aspect() const;

    CameraState state_;
    std::uint64_t activationStamp_ = 0;
};

} // namespace engine
