#pragma once
#include "boot/GameEngine.h"
#include "boot/GameInit.h"
#include "scene/CatalogOptions.h"
#include "core/GameState.h"
#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "boot/Root.h"
#include "core/TScene.h"
#include "data/DataMgr.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "scenes/GameScene.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include "support/ScratchPath.h"

// The game booted headless as the app does (real catalog, root template, systems and
// component list), without outside services, its save database in a fresh folder. The
// registry is torn down again afterwards (the game never does) so each test starts empty.
struct PlayWorld {
    // The registry and the run's flags of this test alone.
    hopspire::GameStateScope gameState;
    explicit PlayWorld(engine::EngineConfig config = {}) {
        dataDir = scratch::path("hopspire-play-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(dataDir);
        hopspire::Root::dataDir = dataDir;
        hopspire::Root::channelOverride = hopspire::SDKMgr::PublishChannel::None;
        // The small practice tower: its ledges and save points are where the tests expect them.
        hopspire::tower::TowerMap::mapOverride = "levels/demo";
        engine::Log::setConsole(false);
        eng = std::make_unique<engine::Engine>(config);
        hopspire::GameEngineOptions setup = optionsWithCatalog(HOPSPIRE_ASSETS_DIR);
        if (!setup.catalog) return;
        hopspire::GameEngine assembled = hopspire::assembleGameEngine(*eng, std::move(setup));
        touch = assembled.touch;
        loader = assembled.loader;
    }

    ~PlayWorld() {
        hopspire::GameInit::shutdown();
        eng.reset();
        engine::Log::setConsole(true);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->runFrame(1.0f / 60);
    }
    bool runUntilShown(const std::string& tag, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            eng->runFrame(1.0f / 60);
            auto* mgr = hopspire::Game::sceneMgr;
            if (mgr && !mgr->isSwitching() && mgr->snapshot() == tag) return true;
        }
        return false;
    }
    // Builds the root template; its Root starts (and builds the registry) in the next frame.
    engine::SceneObject* bootRoot() {
        auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow("Root"));
        if (!asset) return nullptr;
        rootObj = engine::instantiate(*eng, *asset);
        return rootObj;
    }
    // Boots to the title; `beforePlay` may change the save record; then opens the play scene.
    hopspire::GameScene* play(const std::function<void(hopspire::SaveData&)>& beforePlay = {}) {
        if (!bootRoot() || !runUntilShown(hopspire::TScene::MainScene)) return nullptr;
        if (beforePlay) beforePlay(hopspire::Game::dataMgr->SaveData());
        hopspire::Game::sceneMgr->changeScene(hopspire::TScene::GameScene);
        if (!runUntilShown(hopspire::TScene::GameScene)) return nullptr;
        return dynamic_cast<hopspire::GameScene*>(hopspire::Game::sceneMgr->nowScene.get());
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> eng;
    engine::Touchscreen* touch = nullptr;
    engine::AssetLoader* loader = nullptr;
    engine::SceneObject* rootObj = nullptr;
};
