#include "app/App.h"

#include "app/GameSnapshot.h"
#include "app/Autoplay.h"
#include "level/RouteCache.h"
#include "app/DesktopControls.h"
#include "app/FrameTimes.h"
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
#include "platform/host/Host.h"
#include "platform/core/ResidentMemory.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiComponents.h"
#include "boot/Root.h"
#include "core/Game.h"
#include "core/TLayer.h"
#include "core/TScene.h"
#include "data/ClimbRecords.h"
#include "data/InputRecording.h"
#include "gameplay/tower/TowerMap.h"
#include "scenes/BaseScene.h"
#include "scenes/SceneMgr.h"
#include "scenes/WarmUp.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "ui/FPSDisplay.h"

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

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

// Play with no settings open: the screen belongs to the fingers charging jumps.
bool playFillsTheScreen() {
    if (!Game::sceneMgr || !Game::sceneMgr->nowScene) return false;
    if (Game::sceneMgr->nowScene->getSceneTag() != TScene::GameScene) return false;
    BaseLayer* settings = Game::uiMgr ? Game::uiMgr->getLayer(TLayer::SetLayer) : nullptr;
    return !(settings && settings->object().activeInHierarchy());
}

// The top open layer's active close button, pressed and let go at its centre on the screen.
bool pressTopCloseButton(engine::Touchscreen& touch) {
    BaseLayer* top = Game::uiMgr ? Game::uiMgr->getTopLayer() : nullptr;
    if (!top) return false;
    std::function<engine::SceneObject*(engine::SceneObject&)> closeButton = [&](engine::SceneObject& o) {
        for (const auto& child : o.children()) {
            if (!child->activeInHierarchy()) continue;
            if (child->name == "closeBtn") return child.get();
            if (engine::SceneObject* found = closeButton(*child)) return found;
        }
        return static_cast<engine::SceneObject*>(nullptr);
    };
    engine::SceneObject* button = closeButton(top->object());
    std::optional<engine::Vec2> at = button ? engine::ui::screenCenterOf(*button) : std::nullopt;
    if (!at) return false;
    engine::Log::info("back key: the close button of " + top->object().name);
    touch.press(*at);
    touch.release();
    return true;
}

void pumpEvents(Session& s, DesktopControls& keys, SessionRecorder& recorder) {
    engine::Engine& e = *s.engine;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (s.window->handleEvent(ev)) {
            auto vp = s.window->viewport();
            if (vp.w != e.screenWidth() || vp.h != e.screenHeight())
                engine::Log::info(fmt::format("window: the game screen is {}x{}{}", vp.w, vp.h,
                                              s.window->fullscreen() ? " (full screen)" : ""));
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

// What a run keeps between frames: a page's frames come as callbacks, after run() returned.
struct Run {
    Options options;
    std::unique_ptr<Session> session;
    std::optional<Harness> harness;
    std::optional<SessionRecorder> recorder;
    std::optional<Autoplay> autoplay;
    StateSnapshot snapshot;
    bool outputsWritten = true;
    std::ofstream memoryLog;
    AfterFrame after;
};

// --frames, the window's close button and SIGINT/SIGTERM all end the same way.
int finishRun(Run& run, int lastFrame) {
    engine::Engine& e = *run.session->engine;
    e.notifyApplicationQuit();
    if (run.autoplay) std::cout << run.autoplay->report() << "\n";
    // A headless climb is a check: one that stops short of the goal failed.
    const bool climbFailed = run.autoplay && run.options.headless && !run.autoplay->finished();
    // The rest of a script whose click missed plays a different game from the one it was
    // written for: the run goes on to its end (its outputs show where it went) but fails.
    const int missed = run.harness ? run.harness->missedClicks() : 0;
    if (missed > 0)
        engine::Log::error(fmt::format("--input: {} scripted click{} found nothing to click; the run failed", missed,
                                       missed == 1 ? "" : "s"));
    int exitCode = SceneMgr::hasFatalError() || !run.outputsWritten || run.session->render->failedScreenshots() > 0 ||
                           climbFailed || missed > 0
                       ? 1
                       : 0;
    run.recorder->finish(lastFrame);
    if (!run.options.recordFile.empty() && !run.recorder->write(run.options.recordFile)) exitCode = 1;
    if (!run.options.stateFile.empty() && !run.snapshot.write(run.options.stateFile, e, lastFrame)) exitCode = 1;
    engine::Log::flush();
    return exitCode;
}

int runWindowed(std::shared_ptr<Run> run) {
    Session& s = *run->session;
    engine::Engine& e = *s.engine;
    SessionRecorder& recorder = *run->recorder;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::Log::info(std::string("no game controllers: ") + SDL_GetError());
    struct Frames {
        DesktopControls keys;
        double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        // How smooth the run was, for the log at the end: each frame's wall and CPU time by part.
        FrameTimes times{FrameTimes::threadClocks(), [] {
                             std::string scene = Game::sceneMgr && Game::sceneMgr->nowScene
                                                     ? Game::sceneMgr->nowScene->getSceneTag()
                                                     : std::string("no scene");
                             if (Game::sceneMgr && Game::sceneMgr->isSwitching())
                                 scene += ", switching to " + Game::sceneMgr->toTag;
                             return scene;
                         }};
        std::optional<bool> immersive; // as last told to the host
    };
    // Escape is the back key: it presses the close button of the top layer, where a finger
    // would (its touches are recorded as any other). With none open it is the settings
    // button's click during play, and is recorded as one.
    auto frames = std::make_shared<Frames>(Frames{DesktopControls(*s.touch, [&recorder, touch = s.touch] {
        if (pressTopCloseButton(*touch)) return;
        if (!Game::sceneMgr || !Game::sceneMgr->nowScene ||
            Game::sceneMgr->nowScene->getSceneTag() != TScene::GameScene)
            return;
        engine::Log::info("back key: the settings");
        recorder.clickStarts("MainSceneLayer/setBtn");
        openSettingsFromKeyboard();
        recorder.clickEnds();
    })});
    engine::Host::attach(e, s.window.get(), [run] {
        const engine::Engine& engine = *run->session->engine;
        return run->snapshot.build(engine, engine.frameCount() - 1).dump();
    });
    // HOPSPIRE_FRAME_LOG_MS=N: a log line for every frame over N ms of CPU as well, to look closer.
    if (const char* v = std::getenv("HOPSPIRE_FRAME_LOG_MS"); v && std::atof(v) > 0)
        frames->times.logFramesOver(std::atof(v) / 1000);
    e.setFramePartListener(&frames->times);
    engine::Host::FrameLoop loop;
    loop.frame = [run, frames, &e, &s, &recorder] {
        Autoplay* autoplay = run->autoplay ? &*run->autoplay : nullptr;
        FrameTimes& times = frames->times;
        times.startFrame(e.frameCount());
        times.enterHostPart("events");
        if (quitSignal && !e.quitRequested()) {
            recorder.app("quit");
            e.quit();
        }
        pumpEvents(s, frames->keys, recorder);
        times.enterHostPart("script");
        run->harness->applyFrame(e.frameCount());
        if (autoplay) autoplay->beforeFrame(e.frameCount());
        Uint64 now = SDL_GetPerformanceCounter();
        const double frameSeconds = static_cast<double>(now - frames->last) / frames->frequency;
        float dt = static_cast<float>(frameSeconds);
        // The autoplay looks at every physics step; a slow frame is cut to one step.
        if (autoplay) dt = std::min(dt, autoplay->longestFrame());
        frames->last = now;
        e.runFrame(dt);
        if (const bool fills = playFillsTheScreen(); frames->immersive != fills) {
            frames->immersive = fills;
            engine::Host::immersive(fills);
        }
        times.enterHostPart("outputs");
        run->after(e.frameCount() - 1);
        if (run->options.frames && e.frameCount() >= *run->options.frames) e.quit();
        // Till the next frame: the host holding the frame rate, or the process waiting for a CPU.
        times.enterHostPart("wait");
        return !e.quitRequested();
    };
    loop.targetRate = [&e] { return e.targetFrameRate(); };
    loop.finish = [run, frames, &e] {
        e.setFramePartListener(nullptr);
        frames->times.finish();
        engine::Log::info(frames->times.summary());
        return finishRun(*run, e.frameCount() - 1);
    };
    return engine::Host::runFrames(std::move(loop));
}

// Milliseconds of wall time each headless frame takes at least, from HOPSPIRE_HEADLESS_FRAME_MS
// (unset: none). The frames stay exactly the same, only spread out in time, for tests of what
// goes on between frames at a player's pace (the background writer against a kill).
std::chrono::microseconds headlessPace() {
    const char* v = std::getenv("HOPSPIRE_HEADLESS_FRAME_MS");
    if (!v || !*v) return std::chrono::microseconds(0);
    char* end = nullptr;
    const double ms = std::strtod(v, &end);
    if (*end || !(ms > 0) || ms > 1000) return std::chrono::microseconds(0);
    return std::chrono::microseconds(static_cast<long>(ms * 1000));
}

int runHeadless(Run& run) {
    engine::Engine& e = *run.session->engine;
    Autoplay* autoplay = run.autoplay ? &*run.autoplay : nullptr;
    const int frames = run.options.frames.value_or(0);
    const auto pace = headlessPace();
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !e.quitRequested(); ++i) {
        if (quitSignal) break;
        run.harness->applyFrame(e.frameCount());
        if (autoplay) autoplay->beforeFrame(e.frameCount());
        e.runFrame(HeadlessFrame);
        run.after(e.frameCount() - 1);
        if (pace.count() > 0) std::this_thread::sleep_until(next += pace);
    }
    return finishRun(run, e.frameCount() - 1);
}
} // namespace

int run(int argc, char** argv) {
    auto run = std::make_shared<Run>();
    Options& options = run->options;
    if (auto exitCode = parseOptions(argc, argv, options)) return *exitCode;
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);

    if (!options.logFile.empty() && !engine::Log::toFile(options.logFile.string())) {
        std::cerr << "hopspire: --log: cannot write " << options.logFile.string() << "\n";
        return 2;
    }
    std::string assetsError;
    const std::optional<std::filesystem::path> found = findAssets(options.assetsDir, argv[0], assetsError);
    if (!found) {
        std::cerr << assetsError << "\n";
        return 2;
    }
    const std::filesystem::path& assets = *found;
    InputScript script;
    if (std::string error; !preflight(options, assets, script, error)) {
        engine::Log::error(error);
        engine::Log::flush();
        return 2;
    }
    if (!options.headless && !engine::Host::displayAvailable()) {
        std::cerr << "hopspire: no display found; to run without a window: hopspire --headless --frames 600 "
                     "--data-dir headless-data --state state.json\n";
        return 2;
    }
    if (!applyLevel(options, assets)) return 2;
    // The climber plans its route with an engine of its own, before the game's exists.
    std::optional<level::ClimbRoute> route;
    if (options.autoplay) {
        std::string error;
        route = level::planClimb(assets, "GameScene", error, options.level, level::RouteCache::defaultFolder());
        if (!route) {
            engine::Log::error("autoplay: " + error);
            return 1;
        }
    }
    run->session = createSession(options, assets);
    if (!run->session) return 1;
    Session& session = *run->session;
    engine::Engine& e = *session.engine;
    // The climber goes straight to the play scene: its tower is made on the loader's thread
    // while the game starts.
    if (route) tower::TowerMap::prepare(e, ClimbRecords::kHomeMap);
    for (const auto& shot : options.screenshots) session.render->requestScreenshot(shot.frame, shot.file);

    Root::dataDir = session.dataDir;
    if (options.channel) Root::channelOverride = *options.channel == "android" ? SDKMgr::PublishChannel::Android
                                                                               : SDKMgr::PublishChannel::None;
    FPSDisplay::requested = options.fps;
    engine::SceneObject* root = bootRoot(e);
    if (!root) return 1;
    FPSDisplay::attachIfWanted(*root);
    WarmUp::attachIfWindowed(*root);

    run->harness.emplace(e, *session.touch, std::move(script),
                         [](engine::SceneObject& o) { return engine::ui::screenCenterOf(o); });
    // Every run keeps its input: the layers can save it as a replay.
    InputRecording::session().clear();
    // Where the player cannot open the data folder (a page), a saved replay is also handed to
    // them as a download.
    InputRecording::replaySaved = [](const std::filesystem::path& file, const std::string& text) {
        engine::Host::offerDownload(file.filename().string(), text, "application/jsonl");
    };
    run->recorder.emplace(e, *session.touch, InputRecording::session(), options.headless);
    run->harness->setRecorder(&*run->recorder);
    if (route) run->autoplay.emplace(e, *session.touch, std::move(*route), options.headless);
    addGameSections(run->snapshot, e);

    if (!options.memoryLog.empty()) {
        std::string why;
        if (engine::PrivateFiles::prepare(options.memoryLog, why)) run->memoryLog.open(options.memoryLog, std::ios::trunc);
        if (!run->memoryLog) {
            std::cerr << "--memory-log: cannot write " << options.memoryLog << "\n";
            return 2;
        }
    }
    run->after = [&e, r = run.get()](int frame) {
        for (const auto& at : r->options.statesAt)
            if (at.frame == frame && !r->snapshot.write(at.file, e, frame)) r->outputsWritten = false;
        if (r->memoryLog.is_open() && frame % 60 == 0) {
            nlohmann::json line{{"frame", frame},
                                {"scene", Game::sceneMgr ? Game::sceneMgr->snapshot() : nlohmann::json(nullptr)},
                                {"residentKb", engine::residentMemoryKb().value_or(-1)}};
            r->memoryLog << line.dump() << '\n' << std::flush;
        }
    };

    framesRunning = true;
    return options.headless ? runHeadless(*run) : runWindowed(run);
}

} // namespace hopspire::app
