#include "platform/core/Log.h"
#include "platform/render/SdlImage.h"
#include "platform/render/SdlRenderer.h"
#include "support/SurfacePixel.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include "support/ScratchPath.h"

using namespace engine;

namespace {

const std::string Data = std::string(HOPSPIRE_TEST_DATA) + "/render/";
constexpr Color White{1, 1, 1, 1};

using surface::Rgb;
using surface::pixel;

bool near(Rgb p, Rgb q, int tol = 40) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
}

// Bounding box of every pixel that differs from white.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
Box inked(SDL_Surface* s, int fromX = 0, int fromY = 0, int toX = -1, int toY = -1) {
    if (toX < 0) toX = s->w;
    if (toY < 0) toY = s->h;
    Box b;
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x)
            if (!near(pixel(s, x, y), {255, 255, 255}, 60)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        r = SdlRenderer::createHeadless(600, 400);
        ASSERT_NE(r, nullptr);
        r->clear(White);
    }
    // Copies of halves.svg under the given names in a scratch folder of the test's own: a file
    // is decoded once, so each name is a picture of its own.
    std::vector<std::shared_ptr<Image>> copiesOfHalves(const char* folder, const std::vector<std::string>& names) {
        const auto& dir = scratch_.emplace_back(scratch::path(folder)).path();
        std::filesystem::create_directories(dir);
        std::vector<std::shared_ptr<Image>> images;
        for (const auto& name : names) {
            std::filesystem::copy_file(Data + "halves.svg", dir / name);
            images.push_back(r->loadImage((dir / name).string()));
        }
        return images;
    }
    std::deque<scratch::Owned> scratch_; // goes after the renderer
    std::unique_ptr<SdlRenderer> r;
};

TEST_F(SdlRendererTest, SvgIsRasterisedAtTheDrawnSizeWithFlipsRotationAndTint) {
    auto img = r->loadImage(Data + "halves.svg"); // left red, right blue, 200x100
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->naturalWidth(), 200);
    EXPECT_EQ(img->naturalHeight(), 100);
    EXPECT_EQ(r->loadImage(Data + "halves.svg"), img) << "decoded once per file";

    // drawn at three times its natural size: sharp edge between the halves at x = 300
    r->drawImage(*img, {0, 0, 600, 300}, White);
    SDL_Surface* s = r->surface();
    EXPECT_TRUE(near(pixel(s, 296, 150), {224, 32, 32}, 10));
    EXPECT_TRUE(near(pixel(s, 304, 150), {32, 64, 224}, 10));
    EXPECT_TRUE(near(pixel(s, 300, 350), {255, 255, 255}, 0)) << "nothing below the image";

    struct Case {
        const char* what;
        float rotation;
        bool flipX;
        Rgb left, right, top, bottom; // probes 40 px from the centre of a 200x200 draw
    };
    const Rgb red{224, 32, 32}, blue{32, 64, 224};
    const Case cases[] = {
        {"plain", 0, false, red, blue, {}, {}},
        {"flipped", 0, true, blue, red, {}, {}},
        {"quarter turn clockwise", 90, false, {}, {}, red, blue},
    };
    for (const auto& c : cases) {
        r->clear(White);
        r->drawImage(*img, {200, 100, 200, 200}, White, c.rotation, c.flipX);
        s = r->surface();
        if (c.rotation == 0) {
            EXPECT_TRUE(near(pixel(s, 260, 200), c.left, 10)) << c.what;
            EXPECT_TRUE(near(pixel(s, 340, 200), c.right, 10)) << c.what;
        } else {
            EXPECT_TRUE(near(pixel(s, 300, 160), c.top, 10)) << c.what;
            EXPECT_TRUE(near(pixel(s, 300, 240), c.bottom, 10)) << c.what;
        }
    }

    // half-transparent black tint over white gives mid grey-red
    r->clear(White);
    r->drawImage(*img, {0, 0, 200, 100}, {0, 0, 0, 0.5f});
    Rgb grey = pixel(r->surface(), 50, 50);
    EXPECT_TRUE(near(grey, {128, 128, 128}, 12)) << grey.r << "," << grey.g << "," << grey.b;
}

// A picture with clear rows on top, opaque rows in the middle and half-clear rows below, drawn
// at a fractional place and size: it lands on the whole pixels below them (as SDL places any
// copy), each band as it should look over the screen.
TEST_F(SdlRendererTest, OpaqueRowsAreCopiedAndTheRestBlendedInPlace) {
    auto img = r->loadImage(Data + "bands.svg");
    ASSERT_NE(img, nullptr);
    for (int frame = 0; frame < 40; ++frame) { // settled, so its own size is drawn
        r->clear(White);
        r->drawImage(*img, {10.6f, 20.3f, 80.7f, 80.9f}, White);
    }
    SDL_Surface* s = r->surface();
    const Rgb white{255, 255, 255}, red{224, 32, 32}, paleBlue{144, 160, 240};
    struct Probe {
        int x, y;
        Rgb want;
        const char* what;
    };
    const Probe probes[] = {
        {50, 25, white, "clear rows show the screen"},      {50, 39, white, "last clear row"},
        {50, 41, red, "first opaque row"},                  {50, 79, red, "last opaque row"},
        {10, 60, red, "first column"},                      {89, 60, red, "last column"},
        {9, 60, white, "left of the picture"},              {90, 60, white, "right of the picture"},
        {50, 81, paleBlue, "half-clear rows are blended"}, {50, 99, paleBlue, "last row"},
        {50, 100, white, "below the picture"},
    };
    for (const auto& p : probes) {
        Rgb got = pixel(s, p.x, p.y);
        EXPECT_TRUE(near(got, p.want, 24)) << p.what << " at " << p.x << "," << p.y << ": " << got.r << ","
                                           << got.g << "," << got.b;
    }
    // Half transparent as a whole: everything blends, the opaque rows too.
    r->clear(White);
    r->drawImage(*img, {10.6f, 20.3f, 80.7f, 80.9f}, {1, 1, 1, 0.5f});
    EXPECT_TRUE(near(pixel(r->surface(), 50, 60), {240, 144, 144}, 16));
    EXPECT_TRUE(near(pixel(r->surface(), 50, 25), white, 0));
}

// Mid-zoom a near picture is drawn scaled; over the screen's edge only the visible part is
// scaled, its opaque rows apart from the rest: the picture still ends where asked, with no
// row missing between its bands.
TEST_F(SdlRendererTest, AScaledPictureOverTheEdgeKeepsItsPlaceAndEveryRow) {
    auto img = r->loadImage(Data + "bands.svg");
    ASSERT_NE(img, nullptr);
    for (int frame = 0; frame < 40; ++frame) r->drawImage(*img, {0, 0, 140, 140}, White); // settled at 140
    const long long before = r->rasterisations();
    r->clear(White);
    r->drawImage(*img, {-40.5f, 10.2f, 128.4f, 128.4f}, White); // a tenth smaller: scaled from 140
    EXPECT_EQ(r->rasterisations(), before) << "not drawn from the near picture";
    SDL_Surface* s = r->surface();
    const Rgb white{255, 255, 255}, red{224, 32, 32}, paleBlue{144, 160, 240};
    // rows: clear to 42.3, opaque red to 106.5, half-clear blue to 138.6
    EXPECT_TRUE(near(pixel(s, 0, 70), red, 24)) << "nothing at the screen's edge";
    EXPECT_TRUE(near(pixel(s, 86, 70), red, 24)) << "the right edge moved in";
    EXPECT_TRUE(near(pixel(s, 89, 70), white, 0)) << "the right edge moved out";
    EXPECT_TRUE(near(pixel(s, 30, 30), white, 0));
    EXPECT_TRUE(near(pixel(s, 30, 120), paleBlue, 24));
    EXPECT_TRUE(near(pixel(s, 30, 141), white, 0)) << "drawn below the picture";
    for (int y = 45; y < 136; ++y) {
        Rgb p = pixel(s, 30, y);
        ASSERT_FALSE(near(p, white, 30)) << "row " << y << " left out between the bands";
    }
}

// A size new this frame while the picture was drawn at another the frame before (a zooming
// camera) takes the nearest pixel; the frame after, the same size is filtered again. The two
// pictures differ only at the band edges.
TEST_F(SdlRendererTest, AZoomFrameTakesTheNearestPixelCloseToTheFilteredPicture) {
    auto img = r->loadImage(Data + "bands.svg");
    ASSERT_NE(img, nullptr);
    auto frame = [&](float size) {
        r->clear(White);
        r->drawImage(*img, {20.3f, 10.2f, size, size}, White);
        SDL_Surface* s = r->surface();
        const auto* bytes = static_cast<const std::uint8_t*>(s->pixels);
        return std::vector<std::uint8_t>(bytes, bytes + s->pitch * s->h);
    };
    for (int i = 0; i < 40; ++i) frame(140); // settled at 140
    const std::vector<std::uint8_t> zooming = frame(128.4f);
    const std::vector<std::uint8_t> filtered = frame(128.4f);
    EXPECT_NE(zooming, filtered) << "the frame after the new size was not filtered";
    long long difference = 0;
    for (std::size_t i = 0; i < zooming.size(); ++i) difference += std::abs(zooming[i] - filtered[i]);
    EXPECT_LT(static_cast<double>(difference) / static_cast<double>(zooming.size()), 1.0)
        << "more than a level of difference on average";

    // Two sprites of the picture at a size new this frame (a backdrop and its twin above it)
    // are drawn alike: the second is not filtered because the first asked for the size.
    for (int i = 0; i < 40; ++i) frame(140);
    r->clear(White);
    r->drawImage(*img, {20, 10, 120.6f, 120.6f}, White);
    r->drawImage(*img, {320, 10, 120.6f, 120.6f}, White);
    SDL_Surface* s = r->surface();
    for (int y = 10; y < 131; ++y)
        for (int x = 20; x < 141; ++x) {
            const Rgb a = pixel(s, x, y), b = pixel(s, x + 300, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "the twins differ at " << x << "," << y;
        }
}

TEST_F(SdlRendererTest, AZoomReusesNearPicturesAndASettledSizeGetsItsExactOne) {
    auto img = r->loadImage(Data + "halves.svg");
    ASSERT_NE(img, nullptr);
    const long long before = r->rasterisations();
    // A camera zooming in then out over two seconds: the drawn size changes every frame.
    float w = 200;
    for (int frame = 0; frame < 120; ++frame) {
        w *= frame < 60 ? 1.004f : 1 / 1.004f;
        r->clear(White);
        r->drawImage(*img, {0, 0, w, w / 2}, White);
    }
    const long long zooming = r->rasterisations() - before;
    EXPECT_GE(zooming, 2);
    EXPECT_LE(zooming, 12) << "rasterised again nearly every frame";
    // Still drawn where asked: the edge between the halves is in the middle.
    SDL_Surface* s = r->surface();
    const int mid = static_cast<int>(w / 2);
    EXPECT_TRUE(near(pixel(s, mid - 4, 20), {224, 32, 32}, 16));
    EXPECT_TRUE(near(pixel(s, mid + 4, 20), {32, 64, 224}, 16));
    EXPECT_TRUE(near(pixel(s, static_cast<int>(w) + 3, 20), {255, 255, 255}, 0)) << "nothing right of the image";

    // Once the zoom stops, the size it rests at is rasterised once more, exactly, and kept.
    for (int frame = 0; frame < 60; ++frame) r->drawImage(*img, {0, 0, 300, 150}, White);
    const long long settled = r->rasterisations() - before - zooming;
    EXPECT_LE(settled, 2);
    for (int frame = 0; frame < 60; ++frame) r->drawImage(*img, {0, 0, 300, 150}, White);
    EXPECT_EQ(r->rasterisations() - before - zooming, settled) << "the settled size is kept";
    r->clear(White);
    r->drawImage(*img, {0, 0, 300, 150}, White);
    s = r->surface();
    EXPECT_TRUE(near(pixel(s, 148, 75), {224, 32, 32}, 10)) << "a sharp edge at the exact size";
    EXPECT_TRUE(near(pixel(s, 152, 75), {32, 64, 224}, 10));

    // Two sprites of the picture at two sizes, every frame: each size settles and is kept.
    auto twoSizes = [&] {
        r->clear(White);
        r->drawImage(*img, {0, 0, 300, 150}, White);
        r->drawImage(*img, {0, 200, 260, 130}, White);
    };
    for (int frame = 0; frame < 40; ++frame) twoSizes();
    const long long both = r->rasterisations();
    for (int frame = 0; frame < 40; ++frame) twoSizes();
    EXPECT_EQ(r->rasterisations(), both) << "one of two sizes drawn every frame never settled";
    s = r->surface();
    EXPECT_TRUE(near(pixel(s, 128, 260), {224, 32, 32}, 10)) << "the smaller one sharp too";
    EXPECT_TRUE(near(pixel(s, 132, 260), {32, 64, 224}, 10));
}

// Pictures of floors passed and of sizes a zoom went through are dropped once they pass the
// budget, and made again when they come back.
// A particle shrinks from a dozen pixels to one at every burst: its pictures are made in the
// first burst and kept at every size, down to the one pixel drawn from the two-pixel picture.
TEST_F(SdlRendererTest, AShrinkingParticleKeepsItsPicturesAtEverySize) {
    auto img = r->loadImage(Data + "halves.svg");
    ASSERT_NE(img, nullptr);
    auto burst = [&] {
        for (int side = 12; side >= 1; --side) {
            r->clear(White);
            r->drawImage(*img, {20, 20, static_cast<float>(side), static_cast<float>(side)}, White);
        }
    };
    const long long before = r->rasterisations();
    burst();
    const long long first = r->rasterisations() - before;
    EXPECT_GE(first, 5);
    for (int i = 0; i < 3; ++i) burst();
    EXPECT_EQ(r->rasterisations() - before, first) << "pictures made again at later bursts";
}

TEST_F(SdlRendererTest, PicturesNotDrawnLatelyAreDroppedPastTheBudget) {
    const auto floors = copiesOfHalves("hopspire_render_budget", {"floor0.svg", "floor1.svg", "floor2.svg", "floor3.svg"});
    for (const auto& floor : floors) ASSERT_NE(floor, nullptr);
    // four 2000x1500 pictures: 48 MB, twice the smallest budget
    for (int frame = 0; frame < 3; ++frame) {
        r->clear(White);
        for (auto& f : floors) r->drawImage(*f, {0, 0, 2000, 1500}, White);
    }
    EXPECT_GE(r->pictureBytes(), std::size_t{40} << 20);
    // then only the last floor is in view, for a few seconds of frames
    for (int frame = 0; frame < 120; ++frame) {
        r->clear(White);
        r->drawImage(*floors.back(), {0, 0, 2000, 1500}, White);
    }
    EXPECT_LE(r->pictureBytes(), std::size_t{24} << 20) << "pictures out of view are kept past the budget";
    EXPECT_GE(r->pictureBytes(), std::size_t{10} << 20) << "the picture in view was dropped";
    const long long before = r->rasterisations();
    r->clear(White);
    r->drawImage(*floors.front(), {0, 0, 600, 400}, White);
    EXPECT_EQ(r->rasterisations(), before + 1);
    EXPECT_TRUE(near(pixel(r->surface(), 100, 100), {224, 32, 32}, 10)) << "a dropped picture draws again";
}

// A camera that zooms from one size it rests at to another and back: the picture keeps the
// sizes it rested at, lets go of those it passed through, and coming back makes nothing again
// (a backdrop once held six sizes of itself after a zoom, 27 MB).
TEST_F(SdlRendererTest, AZoomKeepsTheSizesItRestsAtAndDropsThoseItPassedThrough) {
    auto img = r->loadImage(Data + "halves.svg");
    ASSERT_NE(img, nullptr);
    const auto& sizes = static_cast<const SdlImage&>(*img).sized;
    auto draw = [&](float w) {
        r->clear(White);
        r->drawImage(*img, {0, 0, w, w / 2}, White);
    };
    auto rest = [&](float w) {
        for (int frame = 0; frame < 40; ++frame) draw(w);
    };
    auto zoom = [&](float from, float to) {
        for (int frame = 1; frame <= 40; ++frame) draw(from + (to - from) * frame / 40);
    };
    auto widths = [&] {
        std::vector<int> w;
        for (const auto& s : sizes) w.push_back(s.picture.w);
        std::sort(w.begin(), w.end());
        return w;
    };
    rest(300);
    zoom(300, 420);
    const long long made = r->rasterisations();
    rest(420);
    EXPECT_GT(r->rasterisations(), made) << "the size rested at was not made exactly";
    EXPECT_EQ(widths(), (std::vector<int>{300, 420})) << "not just the two sizes rested at";
    zoom(420, 300);
    const long long back = r->rasterisations();
    rest(300);
    EXPECT_EQ(r->rasterisations(), back) << "the size rested at before the zoom was made again";
    EXPECT_EQ(widths(), (std::vector<int>{300, 420}));
}

// Past the budget the pictures unused the longest go first, and only as many as it takes; the
// budget holds from the frame after it is passed.
TEST_F(SdlRendererTest, PastTheBudgetTheLongestUnusedPicturesGoFirstAndOnlyAsManyAsItTakes) {
    const auto floors = copiesOfHalves("hopspire_render_budget_order", {"floor0.svg", "floor1.svg", "floor2.svg", "floor3.svg"});
    for (const auto& floor : floors) ASSERT_NE(floor, nullptr);
    constexpr std::size_t Budget = std::size_t{24} << 20;
    const RectF big{0, 0, 1800, 900}; // 6.5 MB: three fit the budget, four do not
    for (auto& f : floors) // floor 0 drawn first, floor 3 last, each for a few frames
        for (int frame = 0; frame < 5; ++frame) {
            r->clear(White);
            r->drawImage(*f, big, White);
        }
    r->clear(White);
    EXPECT_LE(r->pictureBytes(), Budget) << "past the budget a frame later";
    const long long before = r->rasterisations();
    for (int i : {1, 2, 3}) r->drawImage(*floors[i], big, White);
    EXPECT_EQ(r->rasterisations(), before) << "more was dropped than the budget asked for";
    r->drawImage(*floors[0], big, White);
    EXPECT_EQ(r->rasterisations(), before + 1) << "the floor unused the longest was kept";
}

TEST_F(SdlRendererTest, InTheBackgroundANewSizeDrawsTheNearestPictureUntilItsOwnIsMade) {
    r->rasteriseInBackground(true);
    auto img = r->loadImage(Data + "halves.svg");
    ASSERT_NE(img, nullptr);
    const long long before = r->rasterisations();
    r->drawImage(*img, {0, 0, 100, 50}, White); // the first picture is made in place
    EXPECT_EQ(r->rasterisations(), before + 1);

    // A size far from it: drawn at once from the small picture, scaled up, edge in the middle.
    r->clear(White);
    r->drawImage(*img, {0, 0, 600, 300}, White);
    SDL_Surface* s = r->surface();
    EXPECT_TRUE(near(pixel(s, 250, 150), {224, 32, 32}, 16));
    EXPECT_TRUE(near(pixel(s, 350, 150), {32, 64, 224}, 16));
    EXPECT_TRUE(near(pixel(s, 300, 320), {255, 255, 255}, 0)) << "nothing below the image";

    // Its own picture arrives in a later frame and is then used: a sharp edge.
    for (int frame = 0; frame < 400 && r->rasterisations() == before + 1; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r->clear(White);
        r->drawImage(*img, {0, 0, 600, 300}, White);
    }
    ASSERT_EQ(r->rasterisations(), before + 2) << "the picture was never made";
    r->clear(White);
    r->drawImage(*img, {0, 0, 600, 300}, White);
    s = r->surface();
    EXPECT_TRUE(near(pixel(s, 296, 150), {224, 32, 32}, 10));
    EXPECT_TRUE(near(pixel(s, 304, 150), {32, 64, 224}, 10));

    // Switched off with a picture still in the making: nothing is lost or left waiting.
    r->drawImage(*img, {0, 0, 500, 250}, White);
    r->rasteriseInBackground(false);
    const long long now = r->rasterisations();
    r->drawImage(*img, {0, 0, 500, 250}, White);
    r->drawImage(*img, {0, 0, 400, 200}, White);
    EXPECT_GE(r->rasterisations(), now + 1) << "in place again once switched off";
}

// A window never stalls a frame on a big new picture: one asked for ahead is ready when it
// first shows, and one that is not is drawn from the frame it is ready, small ones at once.
TEST_F(SdlRendererTest, InTheBackgroundBigPicturesAreMadeAheadOrLeftOutUntilReady) {
    r->rasteriseInBackground(true);
    const auto copies = copiesOfHalves("hopspire_render_ahead", {"ahead.svg", "late.svg"});
    const auto ahead = copies[0], late = copies[1];
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(late, nullptr);
    auto waitFor = [&](long long count) {
        for (int frame = 0; frame < 400 && r->rasterisations() < count; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            r->clear(White);
        }
        return r->rasterisations() >= count;
    };
    const RectF screen{0, 0, 600, 400};

    const long long before = r->rasterisations();
    r->prepareImage(*ahead, 600, 400);
    ASSERT_TRUE(waitFor(before + 1)) << "the picture asked for ahead was never made";
    r->clear(White);
    r->drawImage(*ahead, screen, White);
    EXPECT_EQ(r->rasterisations(), before + 1) << "made again at its first draw";
    EXPECT_TRUE(near(pixel(r->surface(), 296, 200), {224, 32, 32}, 10)) << "not drawn at its exact size";
    EXPECT_TRUE(near(pixel(r->surface(), 304, 200), {32, 64, 224}, 10));

    // Asked for ahead at the sizes a zoom passes through, the picture near them either way
    // stands in: nothing is made until a size is far from it.
    const auto& made = static_cast<const SdlImage&>(*ahead);
    for (float scale : {1.01f, 1.1f, 1.19f, 0.95f, 0.85f}) {
        r->clear(White);
        r->prepareImage(*ahead, 600 * scale, 400 * scale);
        EXPECT_FALSE(made.pending) << "made again ahead at " << scale << " times its size";
    }
    r->prepareImage(*ahead, 900, 600);
    EXPECT_TRUE(made.pending) << "a size far from every picture was not made ahead";
    ASSERT_TRUE(waitFor(before + 2));

    // 240 000 pixels, more than a frame makes in place: left out, then drawn once made
    r->clear(White);
    r->drawImage(*late, screen, White);
    EXPECT_TRUE(near(pixel(r->surface(), 100, 100), {255, 255, 255}, 0)) << "the frame waited for the picture";
    ASSERT_TRUE(waitFor(before + 3)) << "the picture left out was never made";
    r->clear(White);
    r->drawImage(*late, screen, White);
    EXPECT_TRUE(near(pixel(r->surface(), 100, 100), {224, 32, 32}, 10));
}

// Under a curtain nobody sees a picture missing: even a small first one is made in the
// background, and the renderer counts it as in the making until it is ready.
TEST_F(SdlRendererTest, WhileTheScreenIsCoveredEvenASmallFirstPictureIsMadeInTheBackground) {
    r->rasteriseInBackground(true);
    const auto copies = copiesOfHalves("hopspire_render_covered", {"covered.svg", "shown.svg"});
    const auto covered = copies[0], shown = copies[1];
    ASSERT_NE(covered, nullptr);
    ASSERT_NE(shown, nullptr);
    const RectF small{0, 0, 100, 50};
    const long long before = r->rasterisations();

    r->setScreenCovered(true);
    r->drawImage(*covered, small, White);
    EXPECT_EQ(r->rasterisations(), before) << "made in place under the curtain";
    EXPECT_EQ(r->picturesInMaking(), 1);
    for (int frame = 0; frame < 400 && r->picturesInMaking() > 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r->clear(White);
    }
    EXPECT_EQ(r->picturesInMaking(), 0) << "the picture was never made";
    EXPECT_EQ(r->rasterisations(), before + 1);
    r->drawImage(*covered, small, White);
    EXPECT_TRUE(near(pixel(r->surface(), 25, 25), {224, 32, 32}, 10));

    // Uncovered, a small first picture is made in place again, in the frame that draws it.
    r->setScreenCovered(false);
    r->drawImage(*shown, small, White);
    EXPECT_EQ(r->rasterisations(), before + 2);
    EXPECT_EQ(r->picturesInMaking(), 0);
}

TEST_F(SdlRendererTest, ScreenshotRoundTripsThroughPng) {
    r->fillRect({100, 100, 50, 50}, {0, 0, 1, 1});
    const scratch::Owned scratchDir{scratch::path("hopspire_render_unit")};
    const auto& dir = scratchDir.path();
    auto file = dir / "nested" / "shot.png";
    ASSERT_TRUE(r->writePng(file));

    SDL_Surface* back = IMG_Load(file.string().c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 600);
    EXPECT_EQ(back->h, 400);
    SDL_FreeSurface(back);

    // and the PNG loads as an image that draws the same square
    auto img = r->loadImage(file.string());
    ASSERT_NE(img, nullptr);
    r->clear({1, 0, 0, 1});
    r->drawImage(*img, {0, 0, 600, 400}, White);
    EXPECT_TRUE(near(pixel(r->surface(), 120, 120), {0, 0, 255}, 0));
    EXPECT_TRUE(near(pixel(r->surface(), 10, 10), {255, 255, 255}, 0));
}

TEST_F(SdlRendererTest, BadImagesGiveNullAndAnErrorLine) {
    Log::setConsole(false);
    const char* files[] = {"missing.svg", "missing.png", "broken.svg"};
    for (const char* f : files) {
        LogCapture log;
        EXPECT_EQ(r->loadImage(Data + f), nullptr) << f;
        EXPECT_EQ(log.errorCount(), 1) << f;
        EXPECT_TRUE(log.contains(f)) << f;
    }
    LogCapture log;
    EXPECT_FALSE(r->writePng("/proc/no/such/dir/shot.png"));
    EXPECT_EQ(log.errorCount(), 1);
    Log::setConsole(true);
}

// A picture's size is read from its file before anything is made at it: one past the bound, or
// of a size the file does not state, is refused with a line saying so (rasterised at its
// natural size, a 20000 x 20000 px picture took 1.6 GB).
TEST_F(SdlRendererTest, PicturesLargerThanTheBoundOrOfUnstatedSizeAreRefused) {
    const scratch::Owned scratchDir{scratch::path("hopspire_render_sizes")};
    const auto& dir = scratchDir.path();
    std::filesystem::create_directories(dir);
    const std::string rect = R"(<rect width="30000" height="30000" fill="red"/></svg>)";
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0\0\0\0\0", 33);
    struct Case {
        const char* file;
        std::string text;
        const char* fault; // empty: it loads
        int w = 0, h = 0;
    };
    const Case cases[] = {
        {"declared.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000">)" + rect,
         "20000 x 20000 px is larger than the 4096 px a side"},
        {"fraction.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000.0" height="8">)" + rect,
         "20000 x 8 px is larger than the 4096 px a side"},
        {"unsized.svg", R"(<svg xmlns="http://www.w3.org/2000/svg">)" + rect, "states no width and height in pixels"},
        {"units.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="1mm">)" + rect,
         "states no width and height in pixels"},
        {"huge.png", png, "20000 x 20000 px is larger than the 4096 px a side"},
        {"edge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="4096">)" + rect, "", 4096, 4096},
        {"small.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="12.5" height="10">)" + rect, "", 13, 10},
    };
    Log::setConsole(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(dir / c.file, std::ios::binary) << c.text;
        LogCapture log;
        auto img = r->loadImage((dir / c.file).string());
        if (*c.fault) {
            EXPECT_EQ(img, nullptr);
            EXPECT_EQ(log.errorCount(), 1);
            EXPECT_TRUE(log.contains(c.file));
            EXPECT_TRUE(log.contains(c.fault));
        } else {
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->naturalWidth(), c.w);
            EXPECT_EQ(img->naturalHeight(), c.h);
        }
    }
    Log::setConsole(true);
}

// The natural size is read from the root's attributes instead of a full rasterisation: it must
// be the size the rasteriser gives every picture the game ships, and anything it cannot be
// sure of is left to the rasteriser.
TEST(SvgDeclaredSize, IsTheRasterisersNaturalSizeForEveryShippedPicture) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(HOPSPIRE_ASSETS_DIR))) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        SDL_Surface* natural = IMG_LoadSVG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_NE(natural, nullptr) << entry.path();
        const auto declared = SdlImage::declaredSize(text);
        ASSERT_TRUE(declared) << entry.path();
        EXPECT_EQ(declared->first, natural->w) << entry.path();
        EXPECT_EQ(declared->second, natural->h) << entry.path();
        SDL_FreeSurface(natural);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(SvgDeclaredSize, ReadsWholePixelsOfTheRootOnly) {
    struct Case {
        const char* svg;
        int w, h; // 0: no size, the rasteriser measures
    };
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect/></svg>)", 120, 80},
        {"<?xml version='1.0'?>\n<svg\n  height='30px'\n  width = '40px'>", 40, 30},
        {R"(<svg stroke-width="3" width="50" height="60">)", 50, 60},
        {R"(<svg viewBox="0 0 10 10"><rect width="5" height="5"/></svg>)", 0, 0},
        {R"(<svg width="12.5" height="10">)", 0, 0},
        {R"(<svg width="2in" height="1in">)", 0, 0},
        {R"(<svg width="50%" height="100">)", 0, 0},
        {R"(<svg width="0" height="10">)", 0, 0},
        {R"(<svg width="100" height="10)", 0, 0},
        {"not a picture", 0, 0},
    };
    for (const Case& c : cases) {
        const auto size = SdlImage::declaredSize(c.svg);
        if (c.w == 0) {
            EXPECT_FALSE(size) << c.svg;
        } else {
            ASSERT_TRUE(size) << c.svg;
            EXPECT_EQ(*size, std::make_pair(c.w, c.h)) << c.svg;
        }
    }
}

TEST_F(SdlRendererTest, WrapsCjkByCharactersAndLatinAtSpaces) {
    const float line = r->measureText("A", 40, 0).y;
    ASSERT_GT(line, 30);
    struct Case {
        const char* text;
        float wrap;
        int lines;
    };
    const Case cases[] = {
        {"已有612只蛙通过挑战", 0, 1},
        {"已有612只蛙通过挑战", 180, 3},     // about four characters a line
        {"jump higher now", 0, 1},
        {"jump higher now", 150, 3},          // one word a line, never cut inside a word
        {"first\nsecond", 0, 2},
        {"unbreakablewordthatislong", 150, 4}, // too long for the box: cut by characters
        {"", 100, 0},
    };
    for (const auto& c : cases) {
        Vec2 size = r->measureText(c.text, 40, c.wrap);
        EXPECT_EQ(static_cast<int>(size.y / line + 0.5f), c.lines) << c.text << " in " << c.wrap;
        if (c.wrap > 0) {
            EXPECT_LE(size.x, c.wrap) << c.text;
        }
    }
    // a Latin line never starts with the space it broke at
    EXPECT_FLOAT_EQ(r->measureText("jump higher now", 40, 150).x, r->measureText("higher", 40, 0).x);
}

TEST_F(SdlRendererTest, RichTextColoursSpansAndLeavesBadTagsAsText) {
    EXPECT_EQ(r->measureText("<color=#ff0000>ab</color>c", 40, 0).x, r->measureText("abc", 40, 0).x);
    EXPECT_GT(r->measureText("<color=#zz>ab", 40, 0).x, r->measureText("ab", 40, 0).x);

    TextStyle style;
    style.fontSize = 80;
    style.color = {0, 0, 1, 1};
    r->drawText("<color=#ff0000>蛙蛙</color>蛙蛙", {0, 0, 600, 200}, style);
    SDL_Surface* s = r->surface();
    int redLeft = 0, blueLeft = 0, redRight = 0, blueRight = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x) {
            Rgb p = pixel(s, x, y);
            bool red = p.r > 150 && p.b < 100, blue = p.b > 150 && p.r < 100;
            (x < 160 ? redLeft : redRight) += red;
            (x < 160 ? blueLeft : blueRight) += blue;
        }
    EXPECT_GT(redLeft, 100);
    EXPECT_EQ(blueLeft, 0);
    EXPECT_GT(blueRight, 100);
    EXPECT_EQ(redRight, 0);

    style.richText = false;
    r->clear(White);
    r->drawText("<color=#ff0000>x</color>", {0, 0, 600, 200}, style);
    Box b = inked(r->surface());
    EXPECT_GT(b.x1 - b.x0, 300) << "the tags are drawn as text";
}

TEST_F(SdlRendererTest, NineAlignmentsPlaceTextInTheirCornerOfTheBox) {
    const RectF box{60, 40, 480, 320};
    for (int a = 0; a < 9; ++a) {
        r->clear(White);
        TextStyle style;
        style.fontSize = 48;
        style.alignment = static_cast<TextAnchor>(a);
        r->drawText("蛙", box, style);
        Box b = inked(r->surface());
        ASSERT_FALSE(b.empty()) << a;
        float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
        int col = a % 3, row = a / 3;
        float third = box.w / 3, thirdH = box.h / 3;
        EXPECT_GE(cx, box.x + col * third) << "anchor " << a;
        EXPECT_LT(cx, box.x + (col + 1) * third) << "anchor " << a;
        EXPECT_GE(cy, box.y + row * thirdH) << "anchor " << a;
        EXPECT_LT(cy, box.y + (row + 1) * thirdH) << "anchor " << a;
        EXPECT_GE(b.x0, box.x) << a;
        EXPECT_LE(b.x1, box.x + box.w) << a;
    }
}

TEST_F(SdlRendererTest, EveryWrappedLineIsAlignedOnItsOwn) {
    TextStyle style;
    style.fontSize = 40;
    style.alignment = TextAnchor::UpperRight;
    r->drawText("jump higher now", {0, 0, 150, 400}, style);
    SDL_Surface* s = r->surface();
    float line = r->measureText("A", 40, 0).y;
    for (int row = 0; row < 3; ++row) {
        Box b = inked(s, 0, static_cast<int>(row * line), 600, static_cast<int>((row + 1) * line));
        ASSERT_FALSE(b.empty()) << row;
        EXPECT_GE(b.x1, 140) << "line " << row << " ends at the right edge";
        EXPECT_LT(b.x1, 150);
    }
}

} // namespace
