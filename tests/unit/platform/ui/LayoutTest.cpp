/*
 * Checks how anchors, pivot, offsets and scale turn into a rectangle in screen pixels. Layout
 * values have y pointing up from the parent's lower edge, while the resulting rectangles have y
 * pointing down from the top of the screen. The tests build small object trees under a canvas, set
 * the layout fields and then ask for the screen rectangle, which has to reflect the parent chain
 * and the canvas scale. The engine's default screen is expected to be 1080 x 2400, equal to the
 * design size.
 */
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using engine::RectF;
using engine::Vec2;
using engine::ui::Canvas;
using engine::ui::RectTransform;

namespace {

// The position and size fields are in design units with y up; expected has y down. For the inset
// case the size is 1080-40 by 2400-60, the centre moves to (530, 1190), and the upper edge at
// 1190+1170=2360 becomes y 40.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    float scale;
    RectF expected; // screen pixels on a 1080 x 2400 screen
};

// Compares within a thousandth of a pixel, since the scaling is done in floating point. The label
// tells which case of a table failed.
void expectRect(const RectF& got, const RectF& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

// Provides an engine and a canvas root that also has its own rect transform. root is set in SetUp
// and points to an object made by eng.
struct CanvasFixture : ::testing::Test {
    engine::Engine eng;
    engine::SceneObject* root = nullptr;
    void SetUp() override {
        root = &eng.createObject("Canvas");
        root->addComponent<Canvas>();
        root->addComponent<RectTransform>();
    }
    // Makes an object with a rect transform below the given parent; null means the canvas root.
    // Fields left untouched keep their defaults, which the tests rely on for centred anchors and
    // pivot.
    RectTransform& child(const char* name, engine::SceneObject* parent = nullptr) {
        auto& o = eng.createObject(name, parent ? parent : root);
        return o.addComponent<RectTransform>();
    }
};

} // namespace

TEST_F(CanvasFixture, AnchorsPivotsAndStretchPlaceTheRectangle) {
    const LayoutCase cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, 1, {440, 1150, 200, 100}},
        {"top-left corner, pivot on it", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, 1, {10, 20, 100, 50}},
        {"lower-right corner", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100}, 1, {980, 2300, 100, 100}},
        {"full stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, 1, {0, 0, 1080, 2400}},
        {"stretch inset by offsets", {0, 0}, {1, 1}, {.5f, .5f}, {-10, -10}, {-40, -60}, 1, {10, 40, 1040, 2340}},
        {"bottom bar stretched across", {0, 0}, {1, 0}, {.5f, 0}, {0, 50}, {0, 300}, 1, {0, 2050, 1080, 300}},
        {"scaled about a centre pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, 2, {440, 1100, 200, 200}},
        {"scaled about a corner pivot", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, 2, {0, 2200, 200, 200}},
    };
    for (const auto& c : cases) {
        // Earlier cases stay in the tree as siblings, which must not influence this one's
        // rectangle.
        RectTransform& rt = child(c.name);
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.anchoredPosition;
        rt.sizeDelta = c.sizeDelta;
        // Scale is applied about the pivot: 100 x 100 at scale 2 grows on all sides from a centre
        // pivot, but only up and to the right from a lower-left one.
        rt.transform().setLocalScale({c.scale, c.scale, 1});
        expectRect(rt.screenRect(), c.expected, c.name);
    }
}

TEST_F(CanvasFixture, ChildFollowsScaledParentAndPlainObjectsPassThrough) {
    RectTransform& panel = child("panel");
    panel.sizeDelta = {400, 400};
    // Halves the 400 x 400 panel to 200 x 200 around the screen centre (540, 1200), giving a
    // corner at (440, 1100).
    panel.transform().setLocalScale({0.5f, 0.5f, 1});
    RectTransform& corner = child("corner", &panel.object());
    // Pins the child's upper right corner to the panel's. Its 100 units shrink to 50 pixels with
    // the parent, so x is 640-50=590.
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.sizeDelta = {100, 100};
    expectRect(panel.screenRect(), {440, 1100, 200, 200}, "panel");
    expectRect(corner.screenRect(), {590, 1100, 50, 50}, "corner of the scaled panel");

    // An object without a rect transform covers its parent, so its children lay out in it.
    auto& group = eng.createObject("group", &panel.object());
    RectTransform& inner = child("inner", &group);
    inner.anchorMin = {0, 0};
    inner.anchorMax = {1, 1};
    inner.sizeDelta = {0, 0};
    expectRect(inner.screenRect(), {440, 1100, 200, 200}, "through a plain object");

    // Moving through the transform shifts from the anchored place (design units, y up).
    corner.transform().setLocalPosition({-20, -40, 0});
    // The parent's scale applies to the move as well: -20 and -40 units become 10 pixels left and
    // 20 pixels down, from (590, 1100) to (580, 1120).
    expectRect(corner.screenRect(), {580, 1120, 50, 50}, "moved by its transform");
}

// The canvas factor is the smaller of width/1080 and height/2400, so the design area always fits.
// At 1080 x 1920 that is min(1, 0.8)=0.8; the area becomes 864 wide and leaves (1080-864)/2=108
// pixels at each side.
TEST(CanvasScaling, DesignAreaFitsEveryScreenAndStretchFollowsTheEdges) {
    struct ScreenCase {
        int w, h;
        float factor;
        RectF centredDesignArea; // a 1080 x 2400 child at the centre
        RectF topLeftBox;        // 100 x 100 at the top-left corner
    };
    const ScreenCase cases[] = {
        {1080, 2400, 1.0f, {0, 0, 1080, 2400}, {0, 0, 100, 100}},
        {540, 1200, 0.5f, {0, 0, 540, 1200}, {0, 0, 50, 50}},
        {1080, 1920, 0.8f, {108, 0, 864, 1920}, {0, 0, 80, 80}},   // wider than the design: grows sideways
        {1080, 2880, 1.0f, {0, 240, 1080, 2400}, {0, 0, 100, 100}}, // taller: grows upward and downward
    };
    for (const auto& c : cases) {
        engine::EngineConfig cfg;
        cfg.screenWidth = c.w;
        cfg.screenHeight = c.h;
        // The screen size is passed in at construction, so each case needs its own engine.
        engine::Engine eng(cfg);
        auto& root = eng.createObject("Canvas");
        auto& canvas = root.addComponent<Canvas>();
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(canvas.scaleFactor(), c.factor, 1e-6) << what;

        auto& area = eng.createObject("area", &root).addComponent<RectTransform>();
        area.sizeDelta = {1080, 2400};
        expectRect(area.screenRect(), c.centredDesignArea, what + " design area");

        auto& box = eng.createObject("box", &root).addComponent<RectTransform>();
        // Anchored to the screen's edge and not to the design area, so the box stays at (0, 0)
        // even where the centred area is moved inwards.
        box.anchorMin = box.anchorMax = box.pivot = {0, 1};
        box.sizeDelta = {100, 100};
        expectRect(box.screenRect(), c.topLeftBox, what + " top-left box");

        auto& full = eng.createObject("full", &root).addComponent<RectTransform>();
        // Stretching follows the real screen, including the margins outside the design area.
        full.stretchToParent();
        expectRect(full.screenRect(), {0, 0, float(c.w), float(c.h)}, what + " stretched");
    }
}

TEST(RectOffsets, SettingOneCornerKeepsTheOther) {
    engine::Engine eng;
    auto& root = eng.createObject("Canvas");
    root.addComponent<Canvas>();
    auto& rt = eng.createObject("r", &root).addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    // An off-centre pivot that differs in x and y exposes a setter that changes the size without
    // correcting the position.
    rt.pivot = {0.25f, 0.75f};
    rt.anchoredPosition = {7, -3};
    rt.sizeDelta = {-100, -60};
    // Taken before the setter runs, as moving the lower-left corner must leave this one where it
    // was.
    const Vec2 max = rt.offsetMax();
    rt.setOffsetMin({15, 25});
    EXPECT_EQ(rt.offsetMin(), (Vec2{15, 25}));
    EXPECT_NEAR(rt.offsetMax().x, max.x, 1e-4);
    EXPECT_NEAR(rt.offsetMax().y, max.y, 1e-4);
    rt.setOffsetMax({-5, -35});
    EXPECT_NEAR(rt.offsetMin().x, 15, 1e-4);
    EXPECT_NEAR(rt.offsetMin().y, 25, 1e-4);
    // The offsets are measured from the parent's corners: width 1080-15-5=1060, height
    // 2400-25-35=2340, and the upper edge lies 35 below the top.
    expectRect(rt.screenRect(), {15, 35, 1060, 2340}, "offset rectangle");

    // The layer's "stretch over the whole parent" step.
    rt.stretchToParent();
    // Both offsets must be exactly zero, whatever pivot, position and size were set before.
    EXPECT_EQ(rt.offsetMin(), (Vec2{0, 0}));
    EXPECT_EQ(rt.offsetMax(), (Vec2{0, 0}));
    expectRect(rt.screenRect(), {0, 0, 1080, 2400}, "stretched");
}
