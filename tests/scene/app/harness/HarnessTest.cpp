/*
 * Feeds scripted input to a small UI scene and checks what reaches the buttons, the touch screen
 * and a pause listener. The fixture parses JSON lines into an InputScript and builds a Harness on
 * it; run() then applies the entries for each frame before the engine runs that frame. A click
 * names an object, which a callback turns into a screen point, so the press has to find its target
 * by raycast like a real finger.
 */
#include "app/Harness.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"

#include <gtest/gtest.h>

using namespace engine;
using hopspire::app::Harness;
using hopspire::app::InputScript;

namespace {

// Keeps the callbacks in order, so a test can compare the whole sequence and notice a repeated or
// extra call.
struct PauseListener : Component {
    std::vector<std::string> heard;
    void onApplicationPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
};

struct HarnessFixture : ::testing::Test {
    Engine eng;
    Touchscreen& touch = eng.addSystem<Touchscreen>();
    RenderContext& ctx = eng.addSystem<RenderContext>();
    ui::EventSystem& events = eng.addSystem<ui::EventSystem>(&touch);
    SceneObject& root = eng.createObject("Root");
    // Members initialise in declaration order, so this must stay below eng and root, which
    // makeCanvas() uses.
    SceneObject& canvas = makeCanvas();

    SceneObject& makeCanvas() {
        auto& o = eng.createObject("UIRoot", &root);
        o.addComponent<ui::RectTransform>();
        o.addComponent<ui::Canvas>();
        o.addComponent<ui::GraphicRaycaster>();
        return o;
    }
    ui::Button& button(const char* name, SceneObject& parent, Vec2 centre) {
        auto& o = eng.createObject(name, &parent);
        auto& rt = o.addComponent<ui::RectTransform>();
        // Anchored to the parent's top left corner with y negated below, so centre counts right
        // and down from that corner: {540, 300} becomes {540, -300}.
        rt.anchorMin = rt.anchorMax = {0, 1};
        rt.pivot = {0.5f, 0.5f};
        rt.anchoredPosition = {centre.x, -centre.y};
        rt.sizeDelta = {200, 100};
        o.addComponent<ui::Image>();
        return o.addComponent<ui::Button>();
    }
    Harness harness(const std::string& script) {
        std::string error;
        auto s = InputScript::parse("t.jsonl", script, error);
        EXPECT_TRUE(s) << error;
        return Harness(eng, touch, std::move(*s), [](SceneObject& o) { return ui::screenCenterOf(o); });
    }
    void run(Harness& h, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The count is read before runFrame, so an entry for frame N is in place when frame N
            // runs.
            h.applyFrame(eng.frameCount());
            eng.runFrame(1.0f / 60);
        }
    }
};

} // namespace

TEST_F(HarnessFixture, ClickPressesAndReleasesAtTheNamedObjectThroughTheRaycaster) {
    auto& layer = eng.createObject("SetLayer", &canvas);
    layer.addComponent<ui::RectTransform>();
    int close = 0, other = 0;
    button("closeBtn", layer, {540, 300}).addListener(this, [&] { ++close; });
    button("otherBtn", layer, {540, 900}).addListener(this, [&] { ++other; });
    auto h = harness("{\"frame\": 2, \"click\": \"SetLayer/closeBtn\"}\n");
    // Frames 0 to 3 run, which leaves the click of frame 2 one more frame to finish in; the finger
    // must be up by then.
    run(h, 4);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(touch.isPressed());
    EXPECT_EQ(h.missedClicks(), 0);
}

TEST_F(HarnessFixture, ACoveredButtonIsNotClickedBecauseTheFingerLandsOnTheCover) {
    int clicks = 0;
    button("loginBtn", canvas, {540, 1200}).addListener(this, [&] { ++clicks; });
    auto& cover = eng.createObject("cover", &canvas); // a later sibling draws and is hit on top
    cover.addComponent<ui::RectTransform>();
    cover.addComponent<ui::Image>();
    // The script names the button, yet only its position matters: a harness that called the button
    // directly would give one click here.
    auto h = harness("{\"frame\": 1, \"click\": \"loginBtn\"}\n");
    run(h, 3);
    EXPECT_EQ(clicks, 0);
}

// Each miss is counted: the run fails at its end (a replay that went astray is no success).
TEST_F(HarnessFixture, MissingOrInactiveClickTargetsAreLoggedCountedAndTheRunGoesOn) {
    auto& b = button("setBtn", canvas, {100, 100});
    // An inactive object is a miss just like an absent one, so this button and "nowhere" together
    // make the two errors and two missed clicks below.
    b.object().setActive(false);
    Log::setConsole(false);
    LogCapture cap;
    auto h = harness("{\"frame\": 1, \"click\": \"setBtn\"}\n{\"frame\": 2, \"click\": \"nowhere\"}\n"
                     "{\"frame\": 3, \"touch\": \"down\", \"x\": 10, \"y\": 20}\n");
    run(h, 5);
    Log::setConsole(true);
    EXPECT_EQ(cap.errorCount(), 2);
    EXPECT_TRUE(cap.contains("input line 1: frame 1: no active object \"setBtn\""));
    EXPECT_TRUE(cap.contains("\"nowhere\""));
    EXPECT_TRUE(touch.isPressed()); // later lines still ran
    EXPECT_EQ(touch.primaryPosition(), (Vec2{10, 20}));
    EXPECT_EQ(h.missedClicks(), 2);
}

TEST_F(HarnessFixture, AppActionsBecomePauseResumeAndQuit) {
    auto& l = root.addComponent<PauseListener>();
    auto h = harness("{\"frame\": 1, \"app\": \"pause\"}\n{\"frame\": 2, \"app\": \"resume\"}\n"
                     "{\"frame\": 3, \"app\": \"quit\"}\n");
    // Frames 0 to 2 take in the pause and resume lines only; the quit of frame 3 waits for the one
    // further frame below.
    run(h, 3);
    EXPECT_EQ(l.heard, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FALSE(eng.quitRequested());
    run(h, 1);
    EXPECT_TRUE(eng.quitRequested());
}
