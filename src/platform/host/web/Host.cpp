#include "platform/host/Host.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/PictureWorker.h"
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <memory>
#include <string>

// The page's side of the host is host.js; these are the calls between the two.
extern "C" {
void hopspire_host_attach();
void hopspire_host_after_frame();
void hopspire_host_download(const char* name, const char* bytes, int length, const char* type);
void hopspire_host_immersive(int on);
// Hands an SVG picture to the page's picture worker; the answer comes to hopspire_raster_done.
void hopspire_raster_post(unsigned job, const char* svg, int length, int w, int h);
}

namespace engine {

namespace {
std::unique_ptr<Host::FrameLoop> running;
Engine* attachedEngine = nullptr;
Window* attachedWindow = nullptr;
std::function<std::string()> stateReader;
std::string stateText;
bool storageReported = false;
// How long the last frames' own work took (ms), for the page's benchmark: a ring.
constexpr int WorkRing = 4096;
double frameWork[WorkRing];
int frameWorkCount = 0;

void oneFrame() {
    if (!running) return;
    const double start = emscripten_get_now();
    const bool more = running->frame();
    // The page's end of the frame (pictures sent to the worker, the saves' write-out started)
    // is the frame's work too.
    hopspire_host_after_frame();
    frameWork[frameWorkCount++ % WorkRing] = emscripten_get_now() - start;
    if (more) return;
    emscripten_cancel_main_loop();
    const int code = running->finish();
    hopspire_host_after_frame();
    hopspire_host_immersive(0); // a run that ended gives the page its controls back
    attachedEngine = nullptr;
    Log::info("the run ended (exit code " + std::to_string(code) + ")");
}
} // namespace

bool Host::displayAvailable() { return true; }

int Host::runFrames(FrameLoop loop) {
    running = std::make_unique<FrameLoop>(std::move(loop));
    // The browser's frame callback paces the frames; nothing waits in between.
    emscripten_set_main_loop(oneFrame, 0, 0);
    return 0;
}

void Host::attach(Engine& engine, Window* window, std::function<std::string()> state) {
    // SVG pictures are made in a worker of the page, off the frames.
    PictureWorker::install([](std::uint32_t job, std::string_view svg, int w, int h) {
        hopspire_raster_post(job, svg.data(), static_cast<int>(svg.size()), w, h);
    });
    attachedEngine = &engine;
    attachedWindow = window;
    stateReader = std::move(state);
    hopspire_host_attach();
}

void Host::immersive(bool on) { hopspire_host_immersive(on ? 1 : 0); }

void Host::offerDownload(const std::string& name, const std::string& bytes, const std::string& type) {
    hopspire_host_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size()), type.c_str());
}

} // namespace engine

extern "C" {

// 0: the page went hidden (application pause), 1: shown again (resume), 2: closing (quit).
EMSCRIPTEN_KEEPALIVE void hopspire_page_event(int what) {
    engine::Engine* e = engine::attachedEngine;
    if (!e) return;
    if (what == 0) e->notifyApplicationPause(true);
    else if (what == 1) e->notifyApplicationPause(false);
    else if (what == 2) e->notifyApplicationQuit();
    engine::Log::flush();
}

EMSCRIPTEN_KEEPALIVE const char* hopspire_state() {
    engine::stateText = engine::stateReader ? engine::stateReader() : std::string("null");
    return engine::stateText.c_str();
}

// The game screen inside the canvas's drawing buffer: the address of x, y, w, h.
EMSCRIPTEN_KEEPALIVE const int* hopspire_viewport() {
    static int out[4];
    engine::Viewport v = engine::attachedWindow ? engine::attachedWindow->viewport() : engine::Viewport{};
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.w;
    out[3] = v.h;
    return out;
}

// The frame work ring: its address; hopspire_frame_work_count() frames were measured so far.
EMSCRIPTEN_KEEPALIVE const double* hopspire_frame_work() { return engine::frameWork; }
EMSCRIPTEN_KEEPALIVE int hopspire_frame_work_count() { return engine::frameWorkCount; }

// A picture back from the worker: the page writes its rows into a surface made here, then
// hands it over (null: the worker could not make it, it is made on the main thread instead).
// Every row is written over, so the pixels are not cleared first (for the biggest picture that
// was some 25 ms of the copy); the surface owns them as a surface SDL made would.
EMSCRIPTEN_KEEPALIVE SDL_Surface* hopspire_raster_surface(int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    const int pitch = w * 4;
    void* pixels = SDL_SIMDAlloc(static_cast<size_t>(pitch) * static_cast<size_t>(h));
    if (!pixels) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        SDL_SIMDFree(pixels);
        return nullptr;
    }
    s->flags = (s->flags & ~SDL_PREALLOC) | SDL_SIMD_ALIGNED;
    return s;
}
EMSCRIPTEN_KEEPALIVE void* hopspire_raster_pixels(SDL_Surface* s) { return s->pixels; }
EMSCRIPTEN_KEEPALIVE int hopspire_raster_pitch(SDL_Surface* s) { return s->pitch; }
EMSCRIPTEN_KEEPALIVE void hopspire_raster_done(unsigned job, SDL_Surface* s, int opaqueTop, int opaqueBottom) {
    engine::PictureWorker::finished(job, s, opaqueTop, opaqueBottom);
}

// The browser refused to keep the save (no IndexedDB, quota): said once, play goes on.
EMSCRIPTEN_KEEPALIVE void hopspire_storage_failed(const char* why) {
    if (engine::storageReported) return;
    engine::storageReported = true;
    engine::Log::error(std::string("storage: the browser does not keep this game's data (") + why +
                       "); playing on without saving");
    engine::Log::flush();
}
}
