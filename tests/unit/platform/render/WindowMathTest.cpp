#include "platform/render/Window.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(WindowLetterbox, KeepsTheDesignAspectAndCentres) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    const Case cases[] = {
        {1080, 2400, {0, 0, 1080, 2400}},   // the design size itself
        {540, 1200, {0, 0, 540, 1200}},     // same aspect, smaller
        {2160, 2400, {540, 0, 1080, 2400}}, // too wide: bars left and right
        {1080, 4800, {0, 1200, 1080, 2400}}, // too tall: bars top and bottom
        {1000, 1000, {275, 0, 450, 1000}},  // square desktop window
        {0, 900, {0, 0, 0, 0}},              // minimised
    };
    for (const auto& c : cases)
        EXPECT_EQ(Window::letterbox(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(WindowFirstSize, NinetyPercentOfTheDisplayHeightInThePortraitAspect) {
    struct Case {
        int usableW, usableH;
        Window::Size expected;
    };
    const Case cases[] = {
        {1920, 1080, {437, 972}},   // a common desktop: 90 % of the height
        {3840, 2160, {874, 1944}},  // a large one grows with it instead of staying at 900
        {1280, 1024, {414, 921}},
        {300, 1600, {270, 600}},    // a display too narrow: 90 % of the width, aspect kept
        {0, 0, {405, 900}},         // no display size known
        {100, 150, {90, 200}},      // never below the window's smallest size
    };
    for (const auto& c : cases)
        EXPECT_EQ(Window::firstSize(c.usableW, c.usableH), c.expected) << c.usableW << "x" << c.usableH;
}

TEST(WindowMapping, WindowPointsBecomeScreenPixelsInsideTheViewportOnly) {
    // a high-DPI window: 500x1000 window units, 1000x2000 drawable pixels, bars of 50 px
    const Vec2 window{500, 1000}, drawable{1000, 2000};
    const Viewport vp = Window::letterbox(1000, 2000);
    ASSERT_EQ(vp, (Viewport{50, 0, 900, 2000}));

    auto centre = Window::mapToScreen({250, 500}, window, drawable, vp);
    ASSERT_TRUE(centre.has_value());
    EXPECT_FLOAT_EQ(centre->x, 450);
    EXPECT_FLOAT_EQ(centre->y, 1000);

    auto corner = Window::mapToScreen({25, 0}, window, drawable, vp);
    ASSERT_TRUE(corner.has_value());
    EXPECT_FLOAT_EQ(corner->x, 0);

    EXPECT_FALSE(Window::mapToScreen({10, 500}, window, drawable, vp)) << "left bar";
    EXPECT_FALSE(Window::mapToScreen({490, 500}, window, drawable, vp)) << "right bar";
    EXPECT_FALSE(Window::mapToScreen({250, 1000}, window, drawable, vp)) << "below the window";
    EXPECT_FALSE(Window::mapToScreen({250, 500}, {0, 0}, drawable, vp)) << "no window size";
}

#include "platform/render/SdlRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "support/ScratchPath.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// The GL drivers behind an offscreen window keep allocations past their unloading, where the
// leak checker can no longer tell whose they are; they are not the game's to free.
#define IGNORE_DRIVER_LEAKS __lsan::ScopedDisabler driverAllocations
#else
#define IGNORE_DRIVER_LEAKS
#endif

// A real window on SDL's offscreen driver: the window renderer draws into the letterboxed
// viewport, and a screenshot is the game screen only.
TEST(WindowOffscreen, ScreenshotIsTheViewportOfTheWindow) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    IGNORE_DRIVER_LEAKS;
    auto window = Window::open("hopspire", 480);
    if (!window) GTEST_SKIP() << "no offscreen video driver here";
    SDL_SetWindowSize(window->sdl(), 600, 480); // wider than the design: bars left and right
    auto renderer = SdlRenderer::createForWindow(window->sdl(), false);
    ASSERT_NE(renderer, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer->sdl(), &ow, &oh);
    Viewport vp = Window::letterbox(ow, oh);
    ASSERT_GT(vp.x, 0);
    renderer->setViewport(vp.x, vp.y, vp.w, vp.h);
    EXPECT_EQ(renderer->width(), vp.w);
    renderer->clear({0, 1, 0, 1});
    renderer->fillRect({0, 0, 10, 10}, {1, 0, 0, 1});

    const scratch::Owned shotFile{scratch::path("hopspire_window_shot").replace_extension(".png")};
    const auto& file = shotFile.path();
    ASSERT_TRUE(renderer->writePng(file));
    SDL_Surface* shot = IMG_Load(file.string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, vp.w);
    EXPECT_EQ(shot->h, vp.h);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    auto at = [&](int x, int y) { return static_cast<Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(2, 2), 0xFF0000u) << "the red corner is the viewport's corner, not the bar's";
    EXPECT_EQ(at(vp.w / 2, vp.h / 2), 0x00FF00u);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(shot);
    renderer->present();
}

#include <string>
#include <vector>

// In a letterboxed window the renderer writes the rows of a picture into the window's screen
// itself, the opaque ones copied and, mid-zoom, every band stretched: the window shows what
// SDL draws, byte for byte, bars and all.
TEST(WindowOffscreen, RowsWrittenByTheRendererAreSdlsInAWindow) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    IGNORE_DRIVER_LEAKS;
    auto window = Window::open("hopspire", 480);
    if (!window) GTEST_SKIP() << "no offscreen video driver here";
    SDL_SetWindowSize(window->sdl(), 600, 480);
    const std::string bands = std::string(HOPSPIRE_TEST_DATA) + "/render/bands.svg";
    auto frames = [&](bool direct, long long& copies, long long& stretches) {
        auto renderer = SdlRenderer::createForWindow(window->sdl(), false);
        std::vector<std::vector<Uint32>> shots;
        if (!renderer) return shots;
        renderer->rasteriseInBackground(false); // every run makes the same pictures
        renderer->setDirectBlits(direct);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer->sdl(), &ow, &oh);
        const Viewport vp = Window::letterbox(ow, oh);
        renderer->setViewport(vp.x, vp.y, vp.w, vp.h);
        auto img = renderer->loadImage(bands);
        if (!img) return shots;
        // settled at one size, then three frames of a zoom: a new size each
        std::vector<float> sizes(32, 150.7f);
        sizes.insert(sizes.end(), {138.2f, 131.9f, 127.5f});
        for (float size : sizes) {
            renderer->clear({1, 1, 1, 1});
            renderer->drawImage(*img, {-30.4f, 40.6f, size, size}, {1, 1, 1, 1});
            renderer->drawImage(*img, {60.2f, 200.3f, size, size}, {1, 1, 1, 1});
            std::vector<Uint32> shot(static_cast<std::size_t>(ow) * oh);
            SDL_RenderReadPixels(renderer->sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot.data(), ow * 4);
            shots.push_back(std::move(shot));
            renderer->present();
        }
        copies = renderer->directCopies();
        stretches = renderer->directStretches();
        return shots;
    };
    long long copies = 0, stretches = 0, sdlCopies = 0, sdlStretches = 0;
    const auto a = frames(true, copies, stretches);
    const auto b = frames(false, sdlCopies, sdlStretches);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(copies, 0) << "nothing was copied directly (not the software renderer?)";
    EXPECT_EQ(stretches, 18) << "three bands of two sprites over three zoom frames";
    EXPECT_EQ(sdlCopies + sdlStretches, 0);
    for (std::size_t f = 0; f < a.size(); ++f) EXPECT_TRUE(a[f] == b[f]) << "frame " << f << " differs";
}
