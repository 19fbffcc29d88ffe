/*
 * Builds an engine's set of systems from one options struct and hands back pointers to those that
 * callers need again. Input comes first, then the optional loader, physics, sound, tweens and
 * rendering, and last the optional local services and the component names. Parts that are left out
 * keep their null pointer in the result, so callers must test loader and render before use.
 */
#include "boot/GameEngine.h"

#include "boot/TemplateComponents.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/assets/AssetLoader.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Window.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/EventSystem.h"

#include <string>

namespace hopspire {

namespace {

// The store's sign-in card drawn with the game's own panel and buttons, in the brown of the
// layers' titles, so it reads as part of the game rather than a bare box.
engine::SignInStyle gameSignInStyle() {
    engine::SignInStyle s;
    // Colour channels run from 0 to 1, so 8-bit values are divided by 255: an alpha of 160 becomes
    // about 0.63, and 0x4a, which is 74, becomes about 0.29.
    s.dim = {0, 0, 0, 160 / 255.0f};
    s.title = {0x4a / 255.0f, 0x32 / 255.0f, 0x22 / 255.0f, 1};
    s.panelSprite = "ui/panel_small";
    s.confirmSprite = "ui/btn_green";
    s.cancelSprite = "ui/btn_grey";
    return s;
}

} // namespace

GameEngine assembleGameEngine(engine::Engine& e, GameEngineOptions options) {
    GameEngine out;
    out.touch = &e.addSystem<engine::Touchscreen>();
    // The touchscreen has to exist before this line, because the input system is constructed with
    // a reference to it.
    out.input = &e.addSystem<engine::InputSystem>(*out.touch);
    // The lambda keeps the raw window pointer, so the window must stay alive for as long as input
    // may map a touch.
    if (engine::Window* w = options.window)
        out.input->setWindowToScreen([w](engine::Vec2 p) { return w->toScreen(p); });
    e.addSystem<engine::ui::EventSystem>(out.touch);
    // The catalog is moved into the loader, and the audio and animation asset types are registered
    // on it before the caller can reach it.
    if (options.catalog) {
        out.loader = &e.addSystem<engine::AssetLoader>(std::move(*options.catalog), options.headless);
        engine::registerAudioAssets(*out.loader);
        engine::registerAnimationAssets(*out.loader);
    }
    e.addSystem<engine::Physics2D>();
    // A backend given by the caller wins over the headless choice, which then no longer affects
    // the sound.
    if (options.audio) e.addSystem<engine::AudioSystem>(std::move(options.audio));
    else engine::AudioSystem::create(e, options.headless);
    e.addSystem<engine::TweenSystem>();
    e.addSystem<engine::RenderContext>();
    if (options.renderer) {
        out.render = &e.addSystem<engine::RenderSystem>(std::move(options.renderer), options.window);
        // Sprite addresses resolve to file paths through the loader's catalog, and an unknown
        // address gives nullopt. Without a loader no resolver is set.
        if (engine::AssetLoader* loader = out.loader)
            out.render->setSpriteResolver([loader](std::string_view address) -> std::optional<std::string> {
                const engine::CatalogEntry* entry = loader->catalog().find(address);
                if (!entry) return std::nullopt;
                return entry->file.string();
            });
    }
    if (!options.servicesDir.empty())
        out.services =
            engine::addLocalServices(e, options.servicesDir, options.serviceOverlays, nullptr, gameSignInStyle());
    // Names are registered before the engine is returned, so callers can build templates straight
    // away.
    registerTemplateComponents(e.registry());
    return out;
}

} // namespace hopspire
