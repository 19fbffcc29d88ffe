#pragma once
// The real game booted in this process the way `hopspire --headless` boots it: the same
// session, the root template, the scripted harness. Benchmarks drive it frame by frame.
#include "app/Harness.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/Session.h"
#include "app/Wiring.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiComponents.h"
#include <nlohmann/json.hpp>

#include "audio/AudioMgr.h"
#include "core/DynamicGameData.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "boot/GameMgr.h"
#include "boot/PlatMgr.h"
#include "boot/Root.h"
#include "data/DataMgr.h"
#include "resources/ResMgr.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"
#include "ui/UIMgr.h"
#include "units/UnitMgr.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

constexpr float HeadlessFrame = 1.0f / 60;

// A fresh, private data folder per run, so no run sees another's save.
inline std::filesystem::path freshDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hopspire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data folder");
    return pattern;
}

// Presses the login button once the title shows, then waits in the play scene.
inline std::string loginScript(int frame = 200) {
    return "{\"frame\": " + std::to_string(frame) + ", \"click\": \"MainScene/loginBtn\"}\n";
}

struct PlayRun {
    hopspire::app::Options options;
    std::unique_ptr<hopspire::app::Session> session;
    std::unique_ptr<hopspire::app::Harness> harness;
    engine::LogCapture log;
    engine::SceneObject* root = nullptr;

    engine::Engine& engine() { return *session->engine; }

    // Boots the game with the given input script; throws when a part of it cannot be had.
    explicit PlayRun(const std::string& script) {
        engine::Log::setConsole(false);
        options.headless = true;
        options.dataDir = freshDataDir();
        options.channel = "none";
        session = hopspire::app::createSession(options, HOPSPIRE_ASSETS_DIR);
        if (!session) throw std::runtime_error("no session");
        hopspire::Root::dataDir = session->dataDir;
        hopspire::Root::channelOverride = hopspire::SDKMgr::PublishChannel::None;
        auto* loader = engine().system<engine::AssetLoader>();
        auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow("Root"));
        if (!asset) throw std::runtime_error("no root template");
        root = engine::instantiate(engine(), *asset);
        if (!root) throw std::runtime_error("root template failed");
        std::string error;
        auto parsed = hopspire::app::InputScript::parse("bench.jsonl", script, error);
        if (!parsed) throw std::runtime_error(error);
        harness = std::make_unique<hopspire::app::Harness>(
            engine(), *session->touch, std::move(*parsed),
            [](engine::SceneObject& o) { return engine::ui::screenCenterOf(o); });
    }
    // The game never tears its registry down; a benchmark boots it many times in one process.
    ~PlayRun() {
        using hopspire::Game;
        Game::shutdown();
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(options.dataDir, ec);
    }

    void frame(float dt = HeadlessFrame) {
        harness->applyFrame(engine().frameCount());
        engine().runFrame(dt);
    }
    bool shown(const char* scene) const {
        auto* mgr = hopspire::Game::sceneMgr;
        return mgr && !mgr->isSwitching() && mgr->snapshot() == scene;
    }
    // Runs frames until the play scene shows and the frog stands in it (then a second more
    // so the camera and the HUD settle).
    void toPlay(int maxFrames = 2000) {
        while (!shown("GameScene") || !hopspire::DynamicGameData::frog) {
            if (engine().frameCount() > maxFrames) {
                std::string last;
                for (const auto& l : log.lines()) last += "\n  " + l.text;
                throw std::runtime_error("the play scene never showed; the log:" + last);
            }
            frame();
        }
        for (int i = 0; i < 60; ++i) frame();
    }
};

} // namespace bench
