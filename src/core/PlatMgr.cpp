/*
 * Picks the platform object that matches the running engine and initialises it; without an engine,
 * or on any other platform, `plat` stays untouched.
 */
#include "core/PlatMgr.h"

#include "core/AndroidPlat.h"
#include "core/IosPlat.h"
#include "platform/core/Engine.h"

namespace hopspire {

void PlatMgr::init() {
    if (!engine::Engine::exists()) return;
    switch (engine::Engine::current().platform()) {
    case engine::RuntimePlatform::IPhonePlayer: plat = std::make_unique<IosPlat>(); break;
    case engine::RuntimePlatform::Android: plat = std::make_unique<AndroidPlat>(); break;
    default: return;
    }
    plat->init();
}

} // namespace hopspire
