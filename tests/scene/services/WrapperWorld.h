#pragma once
#include "core/GameState.h"
#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "boot/GameEngine.h"
#include "scene/CatalogOptions.h"
#include "core/EventMgr.h"
#include "boot/Root.h"
#include "core/AdSlots.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalAnalytics.h"
#include "platform/services/LocalComplianceKit.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiComponents.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace wrappers_test {

// A private data folder per test, removed afterwards.
inline std::filesystem::path freshDir() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (auto& c : name)
        if (c == '/') c = '_';
    auto p = std::filesystem::temp_directory_path() / ("hopspire_wrappers_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An engine with the local services (no overlays: tests press the players' buttons through
// the stand-ins), the real asset catalog, and a disabled Root with a curtain so a scene
// manager can run. The registry holds the root, the scene manager and, once made, the SDK
// manager; all is torn down again so every test starts from an empty registry.
struct WrapperWorld {
    // The registry and the run's flags of this test alone.
    hopspire::GameStateScope gameState;
    explicit WrapperWorld(hopspire::SDKMgr::PublishChannel channel = hopspire::SDKMgr::PublishChannel::Android,
                          engine::EngineConfig config = {}, std::filesystem::path dir = {})
        : ownsDir(dir.empty()), dataDir(ownsDir ? freshDir() : std::move(dir)) {
        engine::Log::setConsole(false);
        eng = std::make_unique<engine::Engine>(config);
        hopspire::GameEngineOptions setup = optionsWithCatalog(HOPSPIRE_ASSETS_DIR);
        setup.servicesDir = dataDir;
        setup.serviceOverlays = false;
        hopspire::GameEngine assembled = hopspire::assembleGameEngine(*eng, std::move(setup));
        loader = assembled.loader;
        services = assembled.services;

        rootObj = &eng->createObject("Root");
        root = &rootObj->addComponent<hopspire::Root>();
        root->setEnabled(false);
        root->SDKChannel = channel;
        auto& curtainObj = eng->createObject("curtain", rootObj);
        curtainObj.addComponent<engine::ui::Image>().color.a = 1;
        root->curtain = &curtainObj;
        hopspire::Game::root = root;
        hopspire::Game::evnetMgr = &events;
        events.init();
        hopspire::Game::sceneMgr = &scenes;
        scenes.init();
    }
    ~WrapperWorld() {
        delete hopspire::Game::sdkMgr;
        gameState.restore();
        eng.reset();
        engine::Log::setConsole(true);
        if (ownsDir) {
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
        }
    }

    // The SDK manager as start-up makes it.
    hopspire::SDKMgr& startSdk() {
        hopspire::Game::sdkMgr = new hopspire::SDKMgr();
        hopspire::Game::sdkMgr->Init();
        return *hopspire::Game::sdkMgr;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->runFrame(1.0f / 60);
    }
    // Runs frames until `done` holds (checked after each frame); false if it never did.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            eng->runFrame(1.0f / 60);
            if (done()) return true;
        }
        return false;
    }

    bool ownsDir; // a folder given by the test outlives the world
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> eng;
    engine::AssetLoader* loader = nullptr;
    engine::LocalServices services;
    engine::SceneObject* rootObj = nullptr;
    hopspire::Root* root = nullptr;
    hopspire::EventMgr events;
    hopspire::SceneMgr scenes;
};

} // namespace wrappers_test
