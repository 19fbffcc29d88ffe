/*
 * Asks the current engine for its platform, then creates and runs the matching hook; without an
 * engine nothing is picked.
 */
#include "boot/PlatMgr.h"

#include "boot/AndroidPlat.h"
#include "boot/IosPlat.h"
#include "platform/core/Engine.h"

namespace hopspire {

void PlatMgr::init() {
    if (!engine::Engine::exists()) return;
    switch (engine::Engine::current().platform()) {
    case engine::RuntimePlatform::IPhonePlayer: plat = std::make_unique<IosPlat>(); break;
    case engine::RuntimePlatform::Android: plat = std::make_unique<AndroidPlat>(); break;
    // Returning here keeps the init call below from going through an empty pointer.
    default: return;
    }
    plat->init();
}

} // namespace hopspire
