/*
 * Switches between the main, near and side cameras by activating and deactivating their scene
 * objects. Both show methods take the rig from currentRig, so an override wins over the root, and
 * do nothing without either; bodyObject supplies the object a zone passes to showSide.
 */
#include "gameplay/ZoneCameras.h"

#include "core/Game.h"
#include "core/RootRefs.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/VirtualCamera.h"

namespace hopspire {

namespace {

void setActive(const engine::Ref<engine::VirtualCamera>& cam, bool on) {
    if (engine::VirtualCamera* c = cam.get()) c->object().setActive(on);
}

} // namespace

// The cameras to switch; null when there is neither an override nor a root.
static const ZoneCameras::Rig* currentRig(ZoneCameras::Rig& scratch) {
    if (ZoneCameras::rigOverride) return ZoneCameras::rigOverride;
    if (!Game::root) return nullptr;
    // The caller's scratch holds this copy, so the returned pointer is valid only as long as that
    // scratch.
    scratch = {Game::root->virtualCam, Game::root->nearCam, Game::root->rightCam, Game::root->leftCam};
    return &scratch;
}

void ZoneCameras::showSide(Side side, engine::SceneObject& frog) {
    Rig scratch;
    const Rig* rig = currentRig(scratch);
    if (!rig) return;
    const Rig& root = *rig;
    const engine::Ref<engine::VirtualCamera>& cam = side == Side::Left ? root.leftCam : root.rightCam;
    setActive(cam, true);
    setActive(root.virtualCam, false);
    setActive(root.nearCam, false);
    if (engine::VirtualCamera* c = cam.get()) {
        c->lookAt = &frog;
        c->follow = &frog;
    }
}

void ZoneCameras::showCenter() {
    Rig scratch;
    const Rig* rig = currentRig(scratch);
    if (!rig) return;
    const Rig& root = *rig;
    setActive(root.rightCam, false);
    setActive(root.leftCam, false);
    setActive(root.virtualCam, true);
    setActive(root.nearCam, false);
}

engine::SceneObject& ZoneCameras::bodyObject(engine::Collider2D& collider) {
    // A collider on a child object thus yields the object that carries the rigidbody.
    if (engine::Rigidbody2D* rb = collider.attachedRigidbody()) return rb->object();
    return collider.object();
}

} // namespace hopspire
