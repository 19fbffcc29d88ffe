/*
 * Turns a tagged player's entry into a switch to the left side view; leaving the zone undoes
 * nothing here.
 */
#include "gameplay/LeftTrigger.h"

#include "gameplay/ZoneCameras.h"
#include "platform/physics/Collider2D.h"

namespace hopspire {

void LeftTrigger::onTriggerEnter2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    ZoneCameras::showSide(ZoneCameras::Side::Left, ZoneCameras::bodyObject(other));
}

} // namespace hopspire
