#include "app/App.h"

#include "app/GameSnapshot.h"
#include "app/Autoplay.h"
#include "app/DesktopControls.h"
#include "app/Harness.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/Preflight.h"
#include "app/Session.h"
#include "app/SessionRecorder.h"
#include "app/StateSnapshot.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/ResidentMemory.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiComponents.h"
#include "core/Root.h"
#include "core/Game.h"
#include "core/TLayer.h"
#include "core/TScene.h"
#include "data/InputRecording.h"
#include "scenes/BaseScene.h"
#include "scenes/SceneMgr.h"
#include "ui/UIMgr.h"
#include "ui/FPSDisplay.h"

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>

namespace hopspire::app {

namespace {
// The address of the template that holds the root scene object.
constexpr const char* RootTemplate = "Root";
constexpr float HeadlessFrame = 1.0f / 60;
// Called with the index of each frame once it has run.
using AfterFrame = std::function<void(int)>;

std::atomic<bool> quitSignal{false};
// Until the frames run, nothing of the player's is open for writing: a signal then ends the
// process at once, however long a file takes to read or a route to plan. From the first
// frame on it asks for the normal quit, which saves.
std::atomic<bool> framesRunning{false};
extern "C" void onQuitSignal(int signal) {
    if (!framesRunning) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    quitSignal = true;
}

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

engine::SceneObject* bootRoot(engine::Engine& engine) {
    auto* loader = engine.system<engine::AssetLoader>();
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader->loadNow(RootTemplate));
    if (!asset) {
        engine::Log::error(std::string("the root scene template \"") + RootTemplate + "\" cannot be loaded");
        return nullptr;
    }
    return engine::instantiate(engine, *asset);
}

// Window, mouse and touch events of one frame: the mouse's left button and real fingers
// both act as the touch screen; losing the window is an application pause.
// Escape opens the settings where the HUD's settings button would: only during play.
void openSettingsFromKeyboard() {
    if (!Game::uiMgr || !Game::sceneMgr || !Game::sceneMgr->nowScene) return;
    if (Game::sceneMgr->nowScene->getSceneTag() != TScene::GameScene) return;
    Game::uiMgr->openLayer(TLayer::SetLayer, 1);
}

void pumpEvents(Session& s, DesktopControls& keys, SessionRecorder& recorder) {
    engine::Engine& e = *s.engine;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (s.window->handleEvent(ev)) {
            auto vp = s.window->viewport();
            e.setScreenSize(vp.w, vp.h);
            continue;
        }
        if (s.input->feedSdlEvent(ev)) continue;
        if (keys.handleEvent(ev, e.screenWidth(), e.screenHeight())) continue;
        switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(ev.cdevice.which); break;
        case SDL_QUIT:
            recorder.app("quit");
            e.quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            recorder.app("pause");
            e.notifyApplicationPause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            recorder.app("resume");
            e.notifyApplicationPause(false);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                recorder.app("pause");
                e.notifyApplicationPause(true);
            } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                       ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                recorder.app("resume");
                e.notifyApplicationPause(false);
            }
            break;
        default: break;
        }
    }
}

int runWindowed(Session& s, Harness& harness, SessionRecorder& recorder, Autoplay* autoplay,
                const Options& options, const AfterFrame& after) {
    engine::Engine& e = *s.engine;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::Log::info(std::string("no game controllers: ") + SDL_GetError());
    // Escape is the settings button's click, and is recorded as one.
    DesktopControls keys(*s.touch, [&recorder] {
        if (!Game::sceneMgr || !Game::sceneMgr->nowScene ||
            Game::sceneMgr->nowScene->getSceneTag() != TScene::GameScene)
            return;
        recorder.clickStarts("MainSceneLayer/setBtn");
        openSettingsFromKeyboard();
        recorder.clickEnds();
    });
    // How smooth the run was, for the log at the end: the longest frame and the hitches.
    constexpr double HitchSeconds = 0.05;
    double longest = 0;
    int hitches = 0;
    while (!e.quitRequested()) {
        if (quitSignal && !e.quitRequested()) {
            recorder.app("quit");
            e.quit();
        }
        pumpEvents(s, keys, recorder);
        harness.applyFrame(e.frameCount());
        if (autoplay) autoplay->beforeFrame(e.frameCount());
        Uint64 now = SDL_GetPerformanceCounter();
        const double frameSeconds = static_cast<double>(now - last) / frequency;
        if (e.frameCount() > 0) {
            longest = std::max(longest, frameSeconds);
            if (frameSeconds > HitchSeconds) ++hitches;
        }
        float dt = static_cast<float>(frameSeconds);
        // The autoplay looks at every physics step; a slow frame is cut to one step.
        if (autoplay) dt = std::min(dt, autoplay->longestFrame());
        last = now;
        e.runFrame(dt);
        after(e.frameCount() - 1);
        if (options.frames && e.frameCount() >= *options.frames) e.quit();
        // Hold the target frame rate when vsync does not.
        if (int fps = e.targetFrameRate(); fps > 0) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            double budget = 1.0 / fps;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    engine::Log::info(fmt::format("window: {} frames, longest {:.1f} ms, {} over {:.0f} ms", e.frameCount(),
                                  longest * 1000, hitches, HitchSeconds * 1000));
    return e.frameCount() - 1;
}

int runHeadless(Session& s, Harness& harness, Autoplay* autoplay, const Options& options, const AfterFrame& after) {
    engine::Engine& e = *s.engine;
    const int frames = options.frames.value_or(0);
    for (int i = 0; i < frames && !e.quitRequested(); ++i) {
        if (quitSignal) break;
        harness.applyFrame(e.frameCount());
        if (autoplay) autoplay->beforeFrame(e.frameCount());
        e.runFrame(HeadlessFrame);
        after(e.frameCount() - 1);
    }
    return e.frameCount() - 1;
}
} // namespace

int run(int argc, char** argv) {
    Options options;
    if (auto exitCode = parseOptions(argc, argv, options)) return *exitCode;
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    // A full disk under a file size limit must fail the save, not end the game.
    std::signal(SIGXFSZ, SIG_IGN);

    if (!options.logFile.empty() && !engine::Log::toFile(options.logFile.string())) {
        std::cerr << "hopspire: --log: cannot write " << options.logFile.string() << "\n";
        return 2;
    }
    const std::filesystem::path assets = options.assetsDir.empty() ? findAssets(argv[0]) : options.assetsDir;
    InputScript script;
    if (std::string error; !preflight(options, assets, script, error)) {
        engine::Log::error(error);
        engine::Log::flush();
        return 2;
    }
    if (!options.headless && !displayAvailable()) {
        std::cerr << "hopspire: no display found; to run without a window: hopspire --headless --frames 600 "
                     "--state state.json\n";
        return 2;
    }
    if (!applyLevel(options, assets)) return 2;
    // The climber plans its route with an engine of its own, before the game's exists.
    std::optional<level::ClimbRoute> route;
    if (options.autoplay) {
        std::string error;
        route = level::planClimb(assets, "GameScene", error, options.level);
        if (!route) {
            engine::Log::error("autoplay: " + error);
            return 1;
        }
    }
    auto session = createSession(options, assets);
    if (!session) return 1;
    engine::Engine& e = *session->engine;
    for (const auto& shot : options.screenshots) session->render->requestScreenshot(shot.frame, shot.file);

    Root::dataDir = session->dataDir;
    if (options.channel) Root::channelOverride = *options.channel == "android" ? SDKMgr::PublishChannel::Android
                                                                               : SDKMgr::PublishChannel::None;
    FPSDisplay::requested = options.fps;
    engine::SceneObject* root = bootRoot(e);
    if (!root) return 1;
    FPSDisplay::attachIfWanted(*root);

    Harness harness(e, *session->touch, std::move(script),
                    [](engine::SceneObject& o) { return engine::ui::screenCenterOf(o); });
    // Every run keeps its input: the layers can save it as a replay.
    InputRecording::session().clear();
    SessionRecorder recorder(e, *session->touch, InputRecording::session(), options.headless);
    harness.setRecorder(&recorder);
    std::optional<Autoplay> autoplay;
    if (route) autoplay.emplace(e, *session->touch, std::move(*route), options.headless);
    StateSnapshot snapshot;
    addGameSections(snapshot, e);

    bool outputsWritten = true;
    std::ofstream memoryLog;
    if (!options.memoryLog.empty()) {
        std::string why;
        if (engine::PrivateFiles::prepare(options.memoryLog, why)) memoryLog.open(options.memoryLog, std::ios::trunc);
        if (!memoryLog) {
            std::cerr << "--memory-log: cannot write " << options.memoryLog << "\n";
            return 2;
        }
    }
    AfterFrame after = [&](int frame) {
        for (const auto& at : options.statesAt)
            if (at.frame == frame && !snapshot.write(at.file, e, frame)) outputsWritten = false;
        if (memoryLog.is_open() && frame % 60 == 0) {
            nlohmann::json line{{"frame", frame},
                                {"scene", Game::sceneMgr ? Game::sceneMgr->snapshot() : nlohmann::json(nullptr)},
                                {"residentKb", engine::residentMemoryKb().value_or(-1)}};
            memoryLog << line.dump() << '\n' << std::flush;
        }
    };

    Autoplay* climber = autoplay ? &*autoplay : nullptr;
    framesRunning = true;
    int lastFrame = options.headless ? runHeadless(*session, harness, climber, options, after)
                                     : runWindowed(*session, harness, recorder, climber, options, after);
    // --frames, the window's close button and SIGINT/SIGTERM all end the same way.
    e.notifyApplicationQuit();

    if (autoplay) std::cout << autoplay->report() << "\n";
    int exitCode = SceneMgr::hasFatalError() || !outputsWritten || session->render->failedScreenshots() > 0 ? 1 : 0;
    recorder.finish(lastFrame);
    if (!options.recordFile.empty() && !recorder.write(options.recordFile)) exitCode = 1;
    if (!options.stateFile.empty() && !snapshot.write(options.stateFile, e, lastFrame)) exitCode = 1;
    engine::Log::flush();
    return exitCode;
}

} // namespace hopspire::app
