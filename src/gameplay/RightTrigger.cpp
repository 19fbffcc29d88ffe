/*
 * Passes the body object behind an entering "Player" collider to ZoneCameras::showSide; colliders
 * with other tags change nothing.
 */
#include "gameplay/RightTrigger.h"

#include "gameplay/ZoneCameras.h"
#include "platform/physics/Collider2D.h"

namespace hopspire {

void RightTrigger::onTriggerEnter2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    ZoneCameras::showSide(ZoneCameras::Side::Right, ZoneCameras::bodyObject(other));
}

} // namespace hopspire
