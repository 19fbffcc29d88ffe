// Any bytes as a sprite, rasterised the way the renderer rasterises its pictures (SDL_image's
// SVG reader at the size a sprite is drawn): a surface within that size or nothing, never a crash.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::pair<int, int> sizes[] = {{64, 64}, {7, 130}};
    for (auto [w, h] : sizes) {
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw) return 0;
        SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        if (!surface) continue;
        // The picture keeps its aspect inside the size asked for (a pixel more where it rounds up).
        if (surface->w <= 0 || surface->h <= 0 || surface->w > w + 1 || surface->h > h + 1) __builtin_trap();
        SDL_FreeSurface(surface);
    }
    return 0;
}
