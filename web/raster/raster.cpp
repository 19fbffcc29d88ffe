// The page's picture worker: the game's own picture making (SdlImage::rasterise) built on its
// own, so pictures are made off the page's main thread pixel for pixel as the game makes them.
#include "platform/render/SdlImage.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <cstdint>
#include <string>

namespace {
SDL_Surface* last = nullptr;
int made[6];
} // namespace

extern "C" {

// The picture of an SVG at exactly w x h: the address of its width, height, pitch, pixels'
// address and the first and past-the-last of its wholly opaque rows, valid until
// raster_release(); null when it cannot be made.
EMSCRIPTEN_KEEPALIVE const int* raster_svg(const char* svg, int length, int w, int h) {
    const engine::RasterPicture picture = engine::SdlImage::rasterise(std::string(svg, length), w, h);
    SDL_Surface* s = picture.surface;
    if (!s) return nullptr;
    last = s;
    made[0] = s->w;
    made[1] = s->h;
    made[2] = s->pitch;
    made[3] = static_cast<int>(reinterpret_cast<std::uintptr_t>(s->pixels));
    made[4] = picture.opaqueTop;
    made[5] = picture.opaqueBottom;
    return made;
}

EMSCRIPTEN_KEEPALIVE void raster_release() {
    if (last) SDL_FreeSurface(last);
    last = nullptr;
}
}
