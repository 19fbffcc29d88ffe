#include "app/Session.h"

#include "app/Wiring.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/assets/AssetLoader.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Window.h"
#include "platform/save/SaveStore.h"
#include "platform/services/LocalServices.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/EventSystem.h"

namespace hopspire::app {

namespace {

// The store's sign-in card drawn with the game's own panel and buttons, in the brown of the
// layers' titles, so it reads as part of the game rather than a bare box.
engine::SignInStyle gameSignInStyle() {
    engine::SignInStyle s;
    s.dim = {0, 0, 0, 160 / 255.0f};
    s.title = {0x4a / 255.0f, 0x32 / 255.0f, 0x22 / 255.0f, 1};
    s.panelSprite = "ui/panel_small";
    s.confirmSprite = "ui/btn_green";
    s.cancelSprite = "ui/btn_grey";
    return s;
}

} // namespace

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
    config.localStart = options.nowGiven || options.headless ? options.now : engine::LocalDateTime::systemNow();
    if (options.headless) {
        config.screenWidth = options.screenWidth;
        config.screenHeight = options.screenHeight;
        renderer = engine::SdlRenderer::createHeadless(config.screenWidth, config.screenHeight);
    } else {
        std::filesystem::path icon = assets / "sprites/icon.svg";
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
    // Order matters within a frame: input first; physics writes its interpolated poses
    // before the renderer draws them.
    session->touch = &e.addSystem<engine::Touchscreen>();
    session->input = &e.addSystem<engine::InputSystem>(*session->touch);
    if (engine::Window* w = session->window.get())
        session->input->setWindowToScreen([w](engine::Vec2 p) { return w->toScreen(p); });
    e.addSystem<engine::ui::EventSystem>(session->touch);
    auto& loader = e.addSystem<engine::AssetLoader>(std::move(*catalog), options.headless);
    engine::registerAudioAssets(loader);
    engine::registerAnimationAssets(loader);
    e.addSystem<engine::Physics2D>();
    engine::AudioSystem::create(e, options.headless);
    e.addSystem<engine::TweenSystem>();
    e.addSystem<engine::RenderContext>();
    session->render = &e.addSystem<engine::RenderSystem>(std::move(renderer), session->window.get());
    session->render->setSpriteResolver([&loader](std::string_view address) -> std::optional<std::string> {
        const engine::CatalogEntry* entry = loader.catalog().find(address);
        if (!entry) return std::nullopt;
        return entry->file.string();
    });
    engine::addLocalServices(e, session->dataDir, true, nullptr, gameSignInStyle());
    registerComponents(e.registry());
    return session;
}

} // namespace hopspire::app
