#pragma once
#include "core/GameState.h"
#include "core/PublishChannel.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace engine {
class Engine;
struct ServiceSettings;
} // namespace engine

namespace hopspire {

class CSJHelper;
class TapTapHelper;
class YMHelper;

// Brings up the outside services for the build's publishing channel (the root's
// SDKChannel). Everything that reaches for a wrapper skips its call while it is absent.
class SDKMgr {
public:
    using PublishChannel = hopspire::PublishChannel;

    // The services' settings file; empty means settings/services.json under the catalog's
    // asset root.
    static inline std::filesystem::path& settingsFile = GameState::field(std::filesystem::path());

    SDKMgr();
    ~SDKMgr();
    SDKMgr(const SDKMgr&) = delete;
    SDKMgr& operator=(const SDKMgr&) = delete;

    // Reads Game::root->SDKChannel, so the root must be in the registry first. On Android
    // loads the settings and starts the ad, account and analytics wrappers, in that order.
    void Init();

    // Ad, account and analytics wrappers, created only on the Android channel; owned here
    // for the whole run. Null while absent.
    CSJHelper* CsjHelper = nullptr;
    hopspire::TapTapHelper* TapTapHelper = nullptr;
    hopspire::YMHelper* YMHelper = nullptr;

    // The settings file in use: settingsFile, else the one under the engine's asset root.
    static std::filesystem::path resolveSettingsFile(const engine::Engine& engine);

private:
    std::unique_ptr<CSJHelper> _csj;
    std::unique_ptr<hopspire::TapTapHelper> _tapTap;
    std::unique_ptr<hopspire::YMHelper> _ym;
};

} // namespace hopspire
