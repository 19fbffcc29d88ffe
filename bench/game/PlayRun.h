#pragma once
// The real game booted in this process the way `hopspire --headless` boots it: the same
// session, the root template, the scripted harness. Benchmarks drive it frame by frame.
#include "app/Harness.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/Session.h"
#include "boot/GameInit.h"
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
#include "gameplay/tower/TowerMap.h"
#include "resources/ResMgr.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"
#include "ui/UIMgr.h"
#include "units/UnitMgr.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// How a run boots: headless or in a window (DISPLAY must name a display), and which map and
// assets the play scene uses.
struct Boot {
    bool headless = true;
    std::string level;
    std::filesystem::path assets = HOPSPIRE_ASSETS_DIR;
};

// Jumps left and right in turn from frame `from`, with charges of different lengths, on a
// screen of the given size.
inline std::string jumpingScript(int from, int jumps, int width = 1080, int height = 2400) {
    std::string s = loginScript();
    int f = from;
    for (int i = 0; i < jumps; ++i) {
        int x = i % 2 ? width / 4 : width * 3 / 4;
        s += "{\"frame\": " + std::to_string(f) + ", \"touch\": \"down\", \"x\": " + std::to_string(x) +
             ", \"y\": " + std::to_string(height * 2 / 3) + "}\n";
        f += 12 + (i * 7) % 30;
        s += "{\"frame\": " + std::to_string(f) + ", \"touch\": \"up\"}\n";
        f += 110;
    }
    return s;
}

struct PlayRun {
    hopspire::app::Options options;
    std::unique_ptr<hopspire::app::Session> session;
    std::unique_ptr<hopspire::app::Harness> harness;
    engine::LogCapture log;
    engine::SceneObject* root = nullptr;

    engine::Engine& engine() { return *session->engine; }
    std::string logText() const {
        std::string all;
        for (const auto& l : log.lines()) all += "\n  " + l.text;
        return all;
    }

    // Boots the game with the given input script; throws when a part of it cannot be had.
    explicit PlayRun(const std::string& script, const Boot& boot = {})
        : PlayRun([&script](int, int) { return script; }, boot) {}
    // The script made for the screen the session got (a window's differs from headless).
    PlayRun(const std::function<std::string(int, int)>& scriptFor, const Boot& boot) {
        engine::Log::setConsole(false);
        options.headless = boot.headless;
        options.dataDir = freshDataDir();
        options.channel = "none";
        options.level = boot.level;
        hopspire::tower::TowerMap::mapOverride = boot.level;
        session = hopspire::app::createSession(options, boot.assets);
        if (!session) throw std::runtime_error("no session:" + logText());
        hopspire::Root::dataDir = session->dataDir;
        hopspire::Root::channelOverride = hopspire::SDKMgr::PublishChannel::None;
        auto* loader = engine().system<engine::AssetLoader>();
        auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow("Root"));
        if (!asset) throw std::runtime_error("no root template");
        root = engine::instantiate(engine(), *asset);
        if (!root) throw std::runtime_error("root template failed");
        std::string error;
        auto parsed = hopspire::app::InputScript::parse(
            "bench.jsonl", scriptFor(engine().screenWidth(), engine().screenHeight()), error);
        if (!parsed) throw std::runtime_error(error);
        harness = std::make_unique<hopspire::app::Harness>(
            engine(), *session->touch, std::move(*parsed),
            [](engine::SceneObject& o) { return engine::ui::screenCenterOf(o); });
    }
    // The game never tears its registry down; a benchmark boots it many times in one process.
    ~PlayRun() {
        hopspire::GameInit::shutdown();
        session.reset();
        hopspire::tower::TowerMap::mapOverride.clear();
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
                throw std::runtime_error("the play scene never showed; the log:" + logText());
            }
            frame();
        }
        for (int i = 0; i < 60; ++i) frame();
    }
};

} // namespace bench
