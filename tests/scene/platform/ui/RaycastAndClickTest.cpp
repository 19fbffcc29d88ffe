#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiMessageReceiver.h"

using engine::Vec2;
using Names = std::vector<std::string>;

namespace uitest {

TEST_F(UiFixture, RaycastHitsTargetsTopmostFirstAndIgnoresTheRest) {
    image("back", canvasObject, 0, 0, 1080, 1200);
    auto& a = image("a", canvasObject, 100, 100, 300, 300);
    image("icon", a.object(), 150, 150, 50, 50);                      // child: drawn over its parent
    a.object().addComponent<engine::ui::Text>().text = "label";       // text: not a target by default
    image("b", canvasObject, 300, 300, 300, 300);                     // later sibling over a
    image("hidden", canvasObject, 100, 100, 100, 100).object().setActive(false);
    image("off", canvasObject, 100, 100, 100, 100).setEnabled(false);
    image("deaf", canvasObject, 100, 100, 100, 100).raycastTarget = false;

    EXPECT_EQ(hitsAt({350, 350}), (Names{"b", "a", "back"}));
    EXPECT_EQ(hitsAt({160, 160}), (Names{"icon", "a", "back"}));
    EXPECT_EQ(hitsAt({120, 120}), (Names{"a", "back"})); // hidden, disabled and deaf ones ignored
    EXPECT_EQ(hitsAt({500, 2000}), Names{});              // below the backdrop: nothing
    EXPECT_EQ(hitsAt({1080, 100}), Names{});              // right edge is outside

    // A hidden parent hides its children from the pointer too.
    a.object().setActive(false);
    EXPECT_EQ(hitsAt({160, 160}), (Names{"back"}));

    // The raycaster alone sees only its own canvas; a higher canvas is hit first overall.
    auto& top = makeCanvas("Overlay", 5);
    image("curtain", top, 0, 0, 1080, 2400);
    std::vector<engine::ui::RaycastResult> own;
    engine::ui::PointerEventData at;
    at.position = {350, 350};
    canvasObject.getComponent<engine::ui::GraphicRaycaster>()->raycast(at, own);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].object->name, "b");
    EXPECT_GT(own[0].depth, own[1].depth);
    EXPECT_EQ(hitsAt({350, 350}), (Names{"curtain", "b", "back"}));
    top.getComponent<engine::ui::GraphicRaycaster>()->setEnabled(false);
    EXPECT_EQ(hitsAt({350, 350}), (Names{"b", "back"}));
}

TEST_F(UiFixture, ReleaseOverThePressedButtonClicksAndAnywhereElseDoesNot) {
    auto& ok = button("ok", canvasObject, 100, 100, 200, 100);
    auto& other = button("other", canvasObject, 100, 500, 200, 100);
    int okClicks = 0, otherClicks = 0;
    ok.addListener(this, [&] { ++okClicks; });
    other.addListener(this, [&] { ++otherClicks; });

    tap({150, 150}); // down and up in one frame, like a scripted click
    EXPECT_EQ(okClicks, 1);

    // Press, drag off, release elsewhere: no click, and the pressed look comes and goes.
    auto* look = ok.object().getComponent<engine::ui::Image>();
    touch.press({150, 150});
    frame();
    EXPECT_TRUE(ok.isPressed());
    EXPECT_EQ(look->stateTint, ok.pressedColor);
    EXPECT_EQ(events.pointer().pointerPress.get(), &ok.object());
    touch.move({150, 550});
    touch.release();
    frame();
    EXPECT_FALSE(ok.isPressed());
    EXPECT_EQ(look->stateTint, ok.normalColor);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 0); // released over it, but it was not the one pressed
    EXPECT_EQ(events.pointer().pressPosition, (Vec2{150, 150}));

    // Press on empty screen, release over a button: nothing either.
    touch.press({900, 2000});
    touch.move({150, 150});
    touch.release();
    frame();
    EXPECT_EQ(okClicks, 1);
}

TEST_F(UiFixture, TheTopmostHitDecidesWhichControlIsClicked) {
    auto& ok = button("ok", canvasObject, 100, 100, 200, 100);
    int clicks = 0;
    ok.addListener(this, [&] { ++clicks; });
    // A label and an icon on the button: the label is no target, the icon hands the press up.
    auto& label = box("label", ok.object(), 100, 100, 200, 100).addComponent<engine::ui::Text>();
    label.text = "OK";
    image("icon", ok.object(), 110, 110, 40, 40);
    tap({200, 150});
    tap({120, 120});
    EXPECT_EQ(clicks, 2);

    // A panel drawn over the button swallows the press.
    auto& cover = image("cover", canvasObject, 0, 0, 1080, 400);
    tap({200, 150});
    EXPECT_EQ(clicks, 2);
    cover.raycastTarget = false;
    tap({200, 150});
    EXPECT_EQ(clicks, 3);

    // Not interactable: no click, disabled look.
    ok.setInteractable(false);
    tap({200, 150});
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(ok.object().getComponent<engine::ui::Image>()->stateTint, ok.disabledColor);
    ok.setInteractable(true);
    // Hidden between press and release: the release does not click it.
    touch.press({200, 150});
    frame();
    ok.object().setActive(false);
    touch.release();
    frame();
    ok.object().setActive(true);
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiFixture, ButtonListenersAreAddedAndRemovedByOwner) {
    auto& b = button("b", canvasObject, 0, 0, 100, 100);
    std::vector<std::string> calls;
    int layer = 0, hud = 0;
    b.addListener(&layer, [&] { calls.push_back("layer"); });
    b.addListener(&hud, [&] { calls.push_back("hud"); });
    b.addListener(&layer, [&] { calls.push_back("layer2"); });
    tap({50, 50});
    EXPECT_EQ(calls, (Names{"layer", "hud", "layer2"}));
    b.removeListener(&layer);
    b.removeListener(&calls); // never added: ignored
    calls.clear();
    tap({50, 50});
    EXPECT_EQ(calls, Names{"hud"});
    b.removeAllListeners();
    calls.clear();
    tap({50, 50});
    EXPECT_TRUE(calls.empty());
}

namespace {
struct Handler : engine::Component, engine::ui::UiMessageReceiver {
    std::vector<std::string>* log = nullptr;
    bool onUiMessage(std::string_view m) override {
        if (m != "OnCloseBtnListener") return false;
        log->push_back("message");
        return true;
    }
};
} // namespace

TEST_F(UiFixture, TemplateWiredMessageRunsBeforeCodeListenersAndAnUnknownOneIsReported) {
    auto& b = button("close", canvasObject, 0, 0, 100, 100);
    std::vector<std::string> log;
    auto& layer = eng.createObject("layer");
    layer.addComponent<Handler>().log = &log;
    b.onClickTarget = &layer;
    b.onClickMessage = "OnCloseBtnListener";
    b.addListener(this, [&] { log.push_back("listener"); });
    tap({50, 50});
    EXPECT_EQ(log, (Names{"message", "listener"}));

    engine::Log::setConsole(false);
    engine::LogCapture cap;
    b.onClickMessage = "Nope";
    tap({50, 50});
    engine::Log::setConsole(true);
    EXPECT_TRUE(cap.contains("\"Nope\""));
    EXPECT_EQ(log.back(), "listener"); // the code listeners still run
}

TEST_F(UiFixture, ToggleFlipsOnClickAndNotifiesOnlyRealChanges) {
    auto& o = box("music", canvasObject, 0, 0, 200, 100);
    o.addComponent<engine::ui::Image>();
    auto& check = image("check", o, 10, 10, 50, 50);
    auto& t = o.addComponent<engine::ui::Toggle>();
    t.graphic = &check;
    t.setIsOnWithoutNotify(true);
    std::vector<bool> seen;
    int layer = 0;
    t.addListener(&layer, [&](bool on) { seen.push_back(on); });

    tap({100, 80}); // off
    tap({100, 80}); // on again
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(t.isOn());

    t.setIsOn(true); // no change, no event
    t.setIsOnWithoutNotify(false);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(t.isOn());
    EXPECT_EQ(check.stateTint.a, 0.0f); // checkmark hidden while off
    t.setIsOn(true);
    EXPECT_EQ(check.stateTint.a, 1.0f);
    EXPECT_EQ(seen.back(), true);

    t.removeListener(&layer);
    tap({100, 80});
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(t.isOn());
}

TEST_F(UiFixture, ScreenCentreIsWhereAScriptedClickLands) {
    auto& b = button("setBtn", canvasObject, 800, 40, 200, 120);
    auto c = engine::ui::screenCenterOf(b.object());
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, (Vec2{900, 100}));
    EXPECT_FALSE(engine::ui::screenCenterOf(eng.createObject("plain")).has_value());

    int clicks = 0;
    b.addListener(this, [&] { ++clicks; });
    tap(*c);
    EXPECT_EQ(clicks, 1);
}

TEST(UiRegistration, TemplatesCanNameTheTypesAndTheirFields) {
    engine::ComponentRegistry reg;
    engine::ui::registerUiComponents(reg);
    const std::pair<const char*, std::vector<const char*>> expected[] = {
        {"Canvas", {"sortingOrder", "referenceResolution"}},
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}},
        {"Text", {"text", "fontSize", "color", "alignment", "wrap", "richText", "raycastTarget"}},
        {"Image", {"sprite", "color", "raycastTarget", "preserveAspect"}},
        {"Button", {"interactable", "targetGraphic", "onClickTarget", "onClickMessage"}},
        {"Toggle", {"isOn", "interactable", "graphic"}},
        {"GraphicRaycaster", {}},
    };
    for (const auto& [type, fields] : expected) {
        const engine::ComponentType* t = reg.find(type);
        ASSERT_NE(t, nullptr) << type;
        for (const char* f : fields) EXPECT_NE(t->field(f), nullptr) << type << "." << f;
    }
}

} // namespace uitest
