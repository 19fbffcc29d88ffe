#pragma once
#include "app/Options.h"

#include <memory>

namespace engine {
class Engine;
class Touchscreen;
class InputSystem;
class Window;
class RenderSystem;
} // namespace engine

namespace hopspire::app {

// The engine with its systems wired for this run: headless (software renderer drawing only
// the frames with a screenshot, silent audio) or windowed (window, accelerated renderer,
// audio device when there is one).
struct Session {
    // The folder of the save database and the services' files, resolved once.
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Engine> engine;
    engine::Touchscreen* touch = nullptr;
    engine::InputSystem* input = nullptr;
    engine::RenderSystem* render = nullptr;
};

// Creates the engine and its systems; null with an error line when a needed part (the
// catalog, the window, the renderer) cannot be had.
std::unique_ptr<Session> createSession(const Options& options, const std::filesystem::path& assets);

} // namespace hopspire::app
