#include "gameplay/ZoneCameras.h"

#include "core/Game.h"
#include "core/Root.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/VirtualCamera.h"

namespace hopspire {

namespace {

void setActive(const engine::Ref<engine::VirtualCamera>& cam, bool on) {
    if (engine::VirtualCamera* c = cam.get()) c->object().setActive(on);
}

} // namespace

void ZoneCameras::showSide(Side side, engine::SceneObject& frog) {
    if (!Game::root) return;
    Root& root = *Game::root;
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
    if (!Game::root) return;
    Root& root = *Game::root;
    setActive(root.rightCam, false);
    setActive(root.leftCam, false);
    setActive(root.virtualCam, true);
    setActive(root.nearCam, false);
}

engine::SceneObject& ZoneCameras::bodyObject(engine::Collider2D& collider) {
    if (engine::Rigidbody2D* rb = collider.attachedRigidbody()) return rb->object();
    return collider.object();
}

} // namespace hopspire
