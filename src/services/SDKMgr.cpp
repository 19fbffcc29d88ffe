/*
 * Init picks the services by the root's channel, loads their settings, hands the ad slots to
 * AdSlots, then builds each wrapper, publishes its raw pointer and starts it. The unique_ptr
 * members own the wrappers, and the public pointers only mirror them, staying null on each early
 * return.
 */
#include "services/SDKMgr.h"

#include "core/Game.h"
#include "core/RootRefs.h"
#include "core/AdSlots.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/ServiceSettings.h"
#include "services/CSJHelper.h"
#include "services/TapTapHelper.h"
#include "services/YMHelper.h"

namespace hopspire {

SDKMgr::SDKMgr() = default;
SDKMgr::~SDKMgr() = default;

std::filesystem::path SDKMgr::resolveSettingsFile(const engine::Engine& engine) {
    if (!settingsFile.empty()) return settingsFile;
    // An explicit settingsFile has already won here; without an asset loader the fallback path is
    // relative to the working directory.
    if (auto* loader = engine.system<engine::AssetLoader>())
        return loader->catalog().root() / "settings" / "services.json";
    return "assets/settings/services.json";
}

void SDKMgr::Init() {
    if (!Game::root) {
        engine::Log::error("SDKMgr: no root in the registry; no service is started");
        return;
    }
    if (Game::root->SDKChannel != PublishChannel::Android) return;
    // CsjHelper is the first pointer set, so it marks a finished or running start; going on would
    // destroy wrappers that others still point to. A start that failed on its settings leaves it
    // null and can be repeated.
    if (CsjHelper) {
        engine::Log::error("SDKMgr: the services are already started");
        return;
    }
    engine::Engine& engine = Game::root->engine();

    // Without its settings no service is started, as on a channel without services: the
    // game plays on, and no ad is served for slots nobody configured.
    auto settings = engine::ServiceSettings::load(resolveSettingsFile(engine));
    if (!settings) {
        AdSlots::set("", "");
        engine::Log::error("SDKMgr: without the service settings the outside services are off");
        return;
    }
    AdSlots::set(settings->adSlots.lift, settings->adSlots.quickBack);

    _csj = std::make_unique<CSJHelper>(engine);
    CsjHelper = _csj.get();
    CsjHelper->Init();

    // The type is qualified because the member TapTapHelper hides the class name in here.
    _tapTap = std::make_unique<hopspire::TapTapHelper>(
        engine, hopspire::TapTapHelper::Settings{settings->clientId, settings->clientToken, settings->serverUrl});
    TapTapHelper = _tapTap.get();
    TapTapHelper->Init();

    _ym = std::make_unique<hopspire::YMHelper>(engine, settings->analyticsKey, settings->analyticsChannel);
    YMHelper = _ym.get();
    YMHelper->Init();
}

} // namespace hopspire
