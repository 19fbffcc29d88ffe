#include "platform/render/PixelBlit.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using engine::PixelBlit;

namespace {

// A software renderer onto a screen of the given layout, with a picture of random opaque
// pixels as a texture of it: what SDL draws there is the reference for PixelBlit.
struct Screen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* picture = nullptr;
    // `translucent`: every alpha, with clear and opaque runs as a drawn picture has them.
    Screen(Uint32 format, int w, int h, int pw, int ph, unsigned seed, bool translucent = false) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        renderer = SDL_CreateSoftwareRenderer(surface);
        picture = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
        std::mt19937 random(seed);
        for (int y = 0; y < ph; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < pw; ++x) {
                Uint32 alpha = 0xff;
                if (translucent) {
                    const Uint32 kind = random() % 4;
                    alpha = kind == 0 ? 0 : kind == 1 ? 0xff : random() & 0xff;
                }
                row[x] = (alpha << 24) | (random() & 0xffffffu);
            }
        }
        texture = SDL_CreateTextureFromSurface(renderer, picture);
        SDL_SetTextureBlendMode(texture, translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    ~Screen() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(picture);
        SDL_FreeSurface(surface);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // A grey screen with a mark in every pixel, so a pixel left alone shows; `varied`: every
    // colour and alpha under a blend.
    void fill(bool varied = false) {
        std::mt19937 random(5);
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                row[x] = varied ? static_cast<Uint32>(random()) : 0xff404040u + static_cast<Uint32>(x * 7 + y);
                if (surface->format->Amask == 0) row[x] &= 0xffffffu; // as SDL leaves such a screen
            }
        }
    }
    std::vector<Uint8> bytes() const {
        const auto* p = static_cast<const Uint8*>(surface->pixels);
        return {p, p + surface->pitch * surface->h};
    }
    PixelBlit::Pixels source() const { return {picture->pixels, picture->pitch}; }
    PixelBlit::Target target() const {
        return {surface->pixels, surface->pitch, surface->w, surface->h, surface->format->Amask != 0};
    }
};

// Where two screens first differ, as "x,y: ours 0x.. SDL 0x..", or empty.
std::string firstDifference(const std::vector<Uint8>& ours, const std::vector<Uint8>& sdl, int pitch) {
    for (std::size_t i = 0; i + 3 < ours.size(); i += 4) {
        Uint32 a = 0, b = 0;
        std::memcpy(&a, &ours[i], 4);
        std::memcpy(&b, &sdl[i], 4);
        if (a != b) {
            char text[96];
            std::snprintf(text, sizeof text, "%d,%d: ours %08x SDL %08x", static_cast<int>(i % pitch) / 4,
                          static_cast<int>(i / pitch), a, b);
            return text;
        }
    }
    return {};
}

const Uint32 Layouts[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888};

// Nearest-pixel stretches of every kind a zoom draws: smaller and larger by odd factors, a
// part of the picture, onto a corner of the screen, one pixel, far larger: each byte of the
// screen is the one SDL's software renderer writes (on a screen with alpha and on one without),
// eight pixels at a time as one at a time.
TEST(PixelBlitTest, AStretchIsSdlsNearestPixelByteForByte) {
    struct Case {
        const char* what;
        PixelBlit::Rect from, onto;
    };
    const Case cases[] = {
        {"a tenth smaller", {0, 0, 90, 60}, {5, 7, 81, 54}},
        {"a fifth smaller, odd sizes", {3, 2, 87, 57}, {0, 0, 70, 46}},
        {"slightly larger", {0, 0, 90, 60}, {1, 1, 97, 65}},
        {"twice as large", {10, 10, 40, 30}, {0, 0, 80, 60}},
        {"seven times as large", {20, 20, 9, 7}, {30, 20, 63, 49}},
        {"narrower only", {0, 0, 90, 60}, {2, 3, 77, 60}},
        {"to the screen's last pixel", {1, 1, 88, 58}, {19, 25, 101, 75}},
        {"one pixel", {40, 30, 13, 11}, {60, 50, 1, 1}},
        {"a single column taller", {44, 0, 1, 60}, {5, 0, 1, 100}},
        {"to half", {0, 0, 90, 60}, {10, 10, 45, 30}},
        {"to a third", {0, 0, 90, 60}, {10, 10, 30, 20}},
    };
    for (Uint32 layout : Layouts)
    for (bool wide : {true, false}) {
        Screen sdl(layout, 120, 100, 90, 60, 7), ours(layout, 120, 100, 90, 60, 7);
        PixelBlit blit(wide);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " onto " + SDL_GetPixelFormatName(layout) + (wide ? ", wide" : ""));
            sdl.fill();
            ours.fill();
            const SDL_Rect src{c.from.x, c.from.y, c.from.w, c.from.h}, dst{c.onto.x, c.onto.y, c.onto.w, c.onto.h};
            SDL_RenderCopy(sdl.renderer, sdl.texture, &src, &dst);
            SDL_RenderFlush(sdl.renderer);
            ASSERT_TRUE(blit.stretch(ours.source(), c.from, ours.target(), c.onto));
            EXPECT_EQ(firstDifference(ours.bytes(), sdl.bytes(), sdl.surface->pitch), "");
        }
    }
}

// Blended over a screen of every colour, a picture of clear, opaque and half-clear pixels
// stretched to the nearest pixel, untinted and tinted: SDL's blend of the stretch, to the byte.
TEST(PixelBlitTest, ABlendedStretchIsSdlsByteForByte) {
    struct Case {
        const char* what;
        PixelBlit::Rect from, onto;
        Uint32 tint;
    };
    const Case cases[] = {
        {"a tenth smaller", {0, 0, 90, 60}, {5, 7, 81, 54}, 0xffffff},
        {"larger, part of the picture", {3, 2, 40, 30}, {0, 0, 97, 65}, 0xffffff},
        {"one row", {0, 30, 90, 1}, {10, 40, 80, 1}, 0xffffff},
        {"tinted as a ledge", {0, 0, 90, 60}, {5, 7, 81, 54}, 0xe8dcc8},
        {"tinted dark red", {3, 2, 40, 30}, {0, 0, 97, 65}, 0x800a01},
    };
    for (Uint32 layout : Layouts) {
        Screen sdl(layout, 120, 100, 90, 60, 9, true), ours(layout, 120, 100, 90, 60, 9, true);
        PixelBlit blit;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " onto " + SDL_GetPixelFormatName(layout));
            sdl.fill(true);
            ours.fill(true);
            const SDL_Rect src{c.from.x, c.from.y, c.from.w, c.from.h}, dst{c.onto.x, c.onto.y, c.onto.w, c.onto.h};
            SDL_SetTextureColorMod(sdl.texture, (c.tint >> 16) & 0xff, (c.tint >> 8) & 0xff, c.tint & 0xff);
            SDL_RenderCopy(sdl.renderer, sdl.texture, &src, &dst);
            SDL_RenderFlush(sdl.renderer);
            ASSERT_TRUE(blit.stretchBlended(ours.source(), c.from, ours.target(), c.onto, c.tint));
            EXPECT_EQ(firstDifference(ours.bytes(), sdl.bytes(), sdl.surface->pitch), "");
        }
    }
}

TEST(PixelBlitTest, AStretchReachingPastTheScreenWritesNothing) {
    Screen s(SDL_PIXELFORMAT_ARGB8888, 50, 40, 30, 20, 3);
    s.fill();
    const std::vector<Uint8> before = s.bytes();
    PixelBlit blit;
    const PixelBlit::Rect from{0, 0, 30, 20};
    for (PixelBlit::Rect onto : {PixelBlit::Rect{-1, 0, 20, 10}, PixelBlit::Rect{31, 0, 20, 10},
                                 PixelBlit::Rect{0, 31, 20, 10}, PixelBlit::Rect{0, 0, 0, 10}}) {
        EXPECT_FALSE(blit.stretch(s.source(), from, s.target(), onto)) << onto.x << "," << onto.y << " " << onto.w;
        EXPECT_FALSE(blit.stretchBlended(s.source(), from, s.target(), onto)) << onto.x << "," << onto.y;
    }
    EXPECT_EQ(s.bytes(), before);
}

// A copy at the picture's own size clipped by the screen's drawing area on every side, as SDL
// clips it.
TEST(PixelBlitTest, ACopyIsSdlsClippedCopyByteForByte) {
    struct Case {
        const char* what;
        PixelBlit::Rect from;
        int x, y;
    };
    const Case cases[] = {
        {"inside", {0, 10, 90, 40}, 12, 20},
        {"over the left and top edges", {0, 0, 90, 60}, -31, -7},
        {"over the right and bottom edges", {5, 5, 80, 50}, 70, 66},
        {"past the drawing area", {0, 0, 90, 60}, 111, 96},
    };
    const SDL_Rect area{2, 3, 110, 92}; // the game screen inside the window
    for (Uint32 layout : Layouts) {
        Screen sdl(layout, 120, 100, 90, 60, 11), ours(layout, 120, 100, 90, 60, 11);
        SDL_RenderSetViewport(sdl.renderer, &area);
        const SDL_Rect clip{0, 0, area.w, area.h};
        SDL_RenderSetClipRect(sdl.renderer, &clip);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " onto " + SDL_GetPixelFormatName(layout));
            sdl.fill();
            ours.fill();
            const SDL_Rect src{c.from.x, c.from.y, c.from.w, c.from.h}, dst{c.x, c.y, c.from.w, c.from.h};
            SDL_RenderCopy(sdl.renderer, sdl.texture, &src, &dst);
            SDL_RenderFlush(sdl.renderer);
            PixelBlit::copy(ours.source(), c.from, ours.target(), area.x + c.x, area.y + c.y,
                            {area.x, area.y, area.w, area.h});
            EXPECT_EQ(firstDifference(ours.bytes(), sdl.bytes(), sdl.surface->pitch), "");
        }
    }
}

} // namespace
