/*
 * Shows the centre camera through ZoneCameras when a collider tagged "Player" enters; other
 * colliders are ignored.
 */
#include "gameplay/CenterTrigger.h"

#include "gameplay/ZoneCameras.h"
#include "platform/physics/Collider2D.h"

namespace hopspire {

void CenterTrigger::onTriggerEnter2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    ZoneCameras::showCenter();
}

} // namespace hopspire
