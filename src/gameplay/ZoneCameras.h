#pragma once
#include "core/GameState.h"
#include "platform/core/Ref.h"

namespace engine {
class Collider2D;
class SceneObject;
class VirtualCamera;
} // namespace engine

namespace hopspire {

// The root's four follow cameras as the camera zones and the lift switch them. A camera is
// "active" when its scene object is; a camera the root does not have is skipped.
struct ZoneCameras {
    enum class Side { Left, Right };

    struct Rig {
        engine::Ref<engine::VirtualCamera> virtualCam;
        engine::Ref<engine::VirtualCamera> nearCam;
        engine::Ref<engine::VirtualCamera> rightCam;
        engine::Ref<engine::VirtualCamera> leftCam;
    };
    // When set, these cameras are switched instead of the root's (tools and tests that run
    // the gameplay without a root).
    static inline const Rig*& rigOverride = GameState::field<const Rig*>(nullptr);

    // Side camera on, main and near cameras off, the side camera follows and looks at `frog`.
    static void showSide(Side side, engine::SceneObject& frog);
    // Side cameras off, main camera on, near camera off; the main camera keeps its targets.
    static void showCenter();

    // The object that stands for a collider's body: its rigidbody's object, else its own.
    static engine::SceneObject& bodyObject(engine::Collider2D& collider);
};

} // namespace hopspire
