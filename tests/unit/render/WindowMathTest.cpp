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
