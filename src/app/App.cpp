#include "app/App.h"

#include "app/Harness.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/StateSnapshot.h"
#include "app/Wiring.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>

namespace hopspire::app {

namespace {
// The address of the template that holds the root scene object.
constexpr const char* RootTemplate = "Root";
constexpr float HeadlessFrame = 1.0f / 60;

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

engine::SceneObject* bootRoot(engine::Engine& engine, engine::AssetLoader& loader) {
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader.loadNow(RootTemplate));
    if (!asset) {
        engine::Log::error(std::string("the root scene template \"") + RootTemplate + "\" cannot be loaded");
        return nullptr;
    }
    return engine::instantiate(engine, *asset);
}
} // namespace

int run(int argc, char** argv) {
    Options options;
    if (auto exitCode = parseOptions(argc, argv, options)) return *exitCode;

    if (!options.logFile.empty() && !engine::Log::toFile(options.logFile.string())) {
        std::cerr << "--log: cannot write " << options.logFile << "\n";
        return 2;
    }
    InputScript script;
    if (!options.inputFile.empty()) {
        std::string error;
        auto loaded = InputScript::load(options.inputFile, error);
        if (!loaded) {
            engine::Log::error(error);
            return 2;
        }
        script = std::move(*loaded);
    }
    if (!options.headless && !displayAvailable()) {
        std::cerr << "hopspire: no display found; to run without a window: hopspire --headless --frames 600 "
                     "--state state.json\n";
        return 2;
    }
    if (!options.headless) {
        std::cerr << "hopspire: the windowed game is not wired in yet; run with --headless --frames N\n";
        return 2;
    }

    std::filesystem::path assets = options.assetsDir.empty() ? findAssets(argv[0]) : options.assetsDir;
    std::string error;
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) {
        engine::Log::error(error);
        return 1;
    }

    engine::EngineConfig config;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.seed = options.seed;
    config.localStart = options.now;
    engine::Engine engine(config);
    auto& touch = engine.addSystem<engine::Touchscreen>();
    auto& loader = engine.addSystem<engine::AssetLoader>(std::move(*catalog), options.headless);
    registerComponents(engine.registry());

    if (!bootRoot(engine, loader)) return 1;

    Harness harness(engine, touch, std::move(script), nullptr);
    StateSnapshot snapshot;
    snapshot.addSection("scene", [] { return nlohmann::json(nullptr); });

    const int frames = options.frames.value_or(0);
    int lastFrame = -1;
    for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
        harness.applyFrame(engine.frameCount());
        lastFrame = engine.frameCount();
        engine.runFrame(HeadlessFrame);
    }
    engine.notifyApplicationQuit();

    int exitCode = 0;
    if (!options.stateFile.empty() && !snapshot.write(options.stateFile, engine, lastFrame)) exitCode = 1;
    engine::Log::flush();
    return exitCode;
}

} // namespace hopspire::app
