#pragma once
// Reading back what a software renderer drew: one pixel of a 32-bit surface as 8-bit channels.
#include <SDL2/SDL.h>

namespace surface {

struct Rgb {
    int r, g, b;
};

inline Rgb pixel(SDL_Surface* s, int x, int y) {
    Uint32 v = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

} // namespace surface
