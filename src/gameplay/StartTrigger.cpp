#include "gameplay/StartTrigger.h"

#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "gameplay/FloorFraming.h"
#include "gameplay/ZoneCameras.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/VirtualCamera.h"

namespace hopspire {

void StartTrigger::_frame(bool on) {
    ZoneCameras::Rig rig;
    if (ZoneCameras::rigOverride) rig = *ZoneCameras::rigOverride;
    else if (Game::root) rig = {Game::root->virtualCam, Game::root->nearCam, Game::root->rightCam, Game::root->leftCam};
    auto* area = object().getComponent<engine::BoxCollider2D>();
    for (engine::VirtualCamera* cam : {rig.virtualCam.get(), rig.nearCam.get()}) {
        if (!cam) continue;
        auto* framing = cam->object().getComponent<FloorFraming>();
        if (!framing) {
            if (!on) continue;
            framing = &cam->object().addComponent<FloorFraming>();
        }
        if (on && area) {
            framing->floorY = area->bounds().min.y;
            framing->groundShare = groundShare;
        }
        framing->setEnabled(on);
    }
}

void StartTrigger::onTriggerEnter2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    // Like a centre zone it hands the picture back to the main camera: a frog that fell from
    // a side camera's part of the tower (the lift's) is framed on the floor again.
    ZoneCameras::showCenter();
    ++_inside;
    _frame(true);
}

void StartTrigger::onTriggerExit2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    _inside = _inside > 0 ? _inside - 1 : 0;
    _frame(false);
}

void StartTrigger::fixedUpdate(float) {
    // A frog that hops off the lift (or drops out of its area) onto the floor.
    const bool inLift = DynamicGameData::InLiftArea;
    if (_inside > 0 && _wasInLift && !inLift) ZoneCameras::showCenter();
    _wasInLift = inLift;
}

void StartTrigger::onDisable() {
    _inside = 0;
    _frame(false);
}

} // namespace hopspire
