/*
 * Builds the engine for one run: it loads the catalog, chooses clock, screen size and renderer by
 * whether the run is headless, and has assembleGameEngine wire the systems. Window and renderer
 * come before the engine because a windowed run takes its screen size from the window's viewport.
 * The session owns the window and the engine, while its touch, input and render pointers are plain
 * ones taken from the assembly.
 */
#include "app/Session.h"

#include "boot/GameEngine.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Window.h"
#include "platform/save/SaveStore.h"

namespace hopspire::app {

std::unique_ptr<Session> createSession(const Options& options, const std::filesystem::path& assets) {
    std::string error;
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) {
        engine::Log::error(error);
        return nullptr;
    }
    auto session = std::make_unique<Session>();
    session->dataDir = options.dataDir.empty() ? engine::SaveStore::defaultDataDir() : options.dataDir;

    std::unique_ptr<engine::SdlRenderer> renderer;
    engine::EngineConfig config;
    config.seed = options.seed;
#ifndef NDEBUG
    config.developmentBuild = true;
#endif
    // A headless run takes options.now even without --now, so its clock starts at the same moment
    // each time. A windowed run does so only when the option was given.
    config.localStart = options.nowGiven || options.headless ? options.now : engine::LocalDateTime::systemNow();
    if (options.headless) {
        config.screenWidth = options.screenWidth;
        config.screenHeight = options.screenHeight;
        renderer = engine::SdlRenderer::createHeadless(config.screenWidth, config.screenHeight);
    } else {
        std::filesystem::path icon = assets / "sprites/icon.svg";
        // A missing icon does not stop the run; the window is then opened with an empty icon path.
        session->window = engine::Window::open("hopspire", 0, std::filesystem::exists(icon) ? icon.string() : "");
        if (!session->window) return nullptr;
        renderer = engine::SdlRenderer::createForWindow(session->window->sdl());
        auto vp = session->window->viewport();
        config.screenWidth = vp.w;
        config.screenHeight = vp.h;
    }
    if (!renderer) return nullptr;

    session->engine = std::make_unique<engine::Engine>(config);
    engine::Engine& e = *session->engine;
    e.setTargetFrameRate(60);
    GameEngineOptions setup;
    setup.headless = options.headless;
    setup.catalog = std::move(*catalog);
    setup.renderer = std::move(renderer);
    // Borrowed from the session, and null when headless. Session declares window before engine, so
    // the engine is destroyed first, while the window still exists.
    setup.window = session->window.get();
    setup.servicesDir = session->dataDir;
    GameEngine assembled = assembleGameEngine(e, std::move(setup));
    session->touch = assembled.touch;
    session->input = assembled.input;
    session->render = assembled.render;
    return session;
}

} // namespace hopspire::app
