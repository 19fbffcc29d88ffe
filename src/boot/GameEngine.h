#pragma once
#include "platform/assets/AssetCatalog.h"
#include "platform/audio/AudioBackend.h"
#include "platform/render/SdlRenderer.h"
#include "platform/services/LocalServices.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace engine {
class AssetLoader;
class Engine;
class InputSystem;
class RenderSystem;
class Touchscreen;
class Window;
} // namespace engine

namespace hopspire {

// What differs between the game's engines: the app's window or headless run, the jump
// simulator's towers and the test fixtures.
struct GameEngineOptions {
    // Headless: the loader completes in a fixed order and the sound is the silent timed one.
    bool headless = true;
    // What the loader reads; without a catalog there is no loader (templates are given by hand).
    std::optional<engine::AssetCatalog> catalog;
    // Draws the frames (a window's renderer, or a headless one for screenshots); without one
    // nothing is drawn.
    std::unique_ptr<engine::SdlRenderer> renderer;
    // The window the renderer draws into; its touches are mapped to the screen.
    engine::Window* window = nullptr;
    // The outside services' local stand-ins keep their files here; none when empty.
    std::filesystem::path servicesDir;
    // The stand-ins draw their own overlays (the ad, the login).
    bool serviceOverlays = true;
    // The sound output in place of the one `headless` picks.
    std::unique_ptr<engine::AudioBackend> audio;
};

// The systems a caller reaches again; the others it finds with Engine::system.
struct GameEngine {
    engine::Touchscreen* touch = nullptr;
    engine::InputSystem* input = nullptr;
    engine::AssetLoader* loader = nullptr;
    engine::RenderSystem* render = nullptr;
    engine::LocalServices services;
};

// Adds the game's systems to `engine`, in the order a frame needs them (input first; physics
// writes its interpolated poses before the renderer draws them), and registers every
// component type a template may name.
GameEngine assembleGameEngine(engine::Engine& engine, GameEngineOptions options);

} // namespace hopspire
