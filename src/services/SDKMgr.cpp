#include "services/SDKMgr.h"

#include "core/Game.h"
#include "core/Root.h"
#include "core/ServiceSettings.h"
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
    if (CsjHelper) {
        engine::Log::error("SDKMgr: the services are already started");
        return;
    }
    engine::Engine& engine = Game::root->engine();

    // A bad file is reported by load; the wrappers still start (with empty settings) so the
    // game goes on and every service call says what is missing.
    auto settings = engine::ServiceSettings::load(resolveSettingsFile(engine));
    if (!settings) settings.emplace();
    else ServiceSettings::setAdSlots(settings->adSlots.lift, settings->adSlots.quickBack);

    _csj = std::make_unique<CSJHelper>(engine);
    CsjHelper = _csj.get();
    CsjHelper->Init();

    _tapTap = std::make_unique<hopspire::TapTapHelper>(
        engine, hopspire::TapTapHelper::Settings{settings->clientId, settings->clientToken, settings->serverUrl});
    TapTapHelper = _tapTap.get();
    TapTapHelper->Init();

    _ym = std::make_unique<hopspire::YMHelper>(engine, settings->analyticsKey, settings->analyticsChannel);
    YMHelper = _ym.get();
    YMHelper->Init();
}

} // namespace hopspire
