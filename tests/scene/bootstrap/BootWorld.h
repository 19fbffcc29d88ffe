#pragma once
#include "app/Wiring.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Physics2D.h"
#include "audio/AudioMgr.h"
#include "core/DynamicGameData.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/GameComponents.h"
#include "core/GameMgr.h"
#include "core/PlatMgr.h"
#include "core/Root.h"
#include "data/DataMgr.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/UiComponents.h"
#include "resources/ResMgr.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"
#include "ui/UIMgr.h"
#include "units/UnitMgr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The game as the app boots it, headless: the real catalog and root template, the loader,
// tweens and silent audio, the save database in a fresh folder. Tears the registry down
// again (the game itself never does) so every test starts from an empty one.
struct BootWorld {
    explicit BootWorld(engine::EngineConfig config = {}) {
        dataDir = std::filesystem::temp_directory_path() /
                  ("hopspire-boot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(dataDir);
        hopspire::Root::dataDir = dataDir;
        // No outside services unless a test asks for a channel: this world has no stand-ins.
        hopspire::Root::channelOverride = hopspire::SDKMgr::PublishChannel::None;
        // Templates other rooms have not delivered yet fail to preload; that is expected here.
        engine::Log::setConsole(false);
        eng = std::make_unique<engine::Engine>(config);
        std::string error;
        auto catalog = engine::AssetCatalog::load(HOPSPIRE_ASSETS_DIR, error);
        if (!catalog) {
            ADD_FAILURE() << error;
            return;
        }
        loader = &eng->addSystem<engine::AssetLoader>(std::move(*catalog), true);
        engine::registerAudioAssets(*loader);
        eng->addSystem<engine::TweenSystem>();
        // The play scene's frog and tower need the touch screen, input and physics.
        auto& touch = eng->addSystem<engine::Touchscreen>();
        eng->addSystem<engine::InputSystem>(touch);
        eng->addSystem<engine::Physics2D>();
        engine::AudioSystem::create(*eng, true);
        // Every type the game's templates name, as the app registers them.
        hopspire::app::registerComponents(eng->registry());
    }

    // Builds the root template; its Root starts (and builds the registry) in the next frame.
    engine::SceneObject* bootRoot() {
        auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow("Root"));
        if (!asset) return nullptr;
        rootObj = engine::instantiate(*eng, *asset);
        return rootObj;
    }

    ~BootWorld() {
        using hopspire::Game;
        Game::shutdown();
        eng.reset();
        engine::Log::setConsole(true);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng->runFrame(1.0f / 60);
    }
    bool runUntilShown(const std::string& tag, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            eng->runFrame(1.0f / 60);
            auto* mgr = hopspire::Game::sceneMgr;
            if (mgr && !mgr->isSwitching() && mgr->snapshot() == tag) return true;
        }
        return false;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> eng;
    engine::AssetLoader* loader = nullptr;
    engine::SceneObject* rootObj = nullptr;
};
