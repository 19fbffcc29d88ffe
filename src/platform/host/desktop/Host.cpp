/*
 * Runs the game's frames in a blocking loop on the calling thread and sleeps off what is left of
 * each frame's time; the page-only hooks are empty.
 */
#include "platform/host/Host.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace engine {

bool Host::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

int Host::runFrames(FrameLoop loop) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        const Uint64 start = SDL_GetPerformanceCounter();
        if (!loop.frame()) break;
        // Hold the target frame rate when vsync does not.
        if (int fps = loop.targetRate ? loop.targetRate() : 0; fps > 0) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
            const double budget = 1.0 / fps;
            // At 60 frames a second the budget is 16.67 ms; after 10 ms of work this sleeps 6, as
            // the cast drops the fraction.
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    return loop.finish();
}

void Host::attach(Engine&, Window*, std::function<std::string()>) {}

void Host::immersive(bool) {}

void Host::offerDownload(const std::string&, const std::string&, const std::string&) {}

} // namespace engine
