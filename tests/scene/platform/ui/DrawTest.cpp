/*
 * Checks what the UI asks a renderer to draw by handing a RecordingRenderer to the drawing code
 * and comparing the calls it stores. The first three tests walk the render context's ordered
 * passes themselves, so they need no frame and no renderer on the context. The immediate-mode
 * label is drawn from onGUI, so its test has to run whole frames with ctx.renderer set. The
 * recorder only appends, which is why its calls are cleared before a second drawing is judged.
 */
#include "RecordingRenderer.h"
#include "UiFixture.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Log.h"
#include "platform/ui/GUI.h"

using engine::RectF;

namespace uitest {

namespace {
// Shortens a recording to strings that compare easily: a text call becomes its text, anything else
// its kind and the whole-number x of its rectangle, such as "fill@10". Objects are told apart by x
// alone, so the test gives every image its own x.
std::vector<std::string> drawn(const RecordingRenderer& r) {
    std::vector<std::string> out;
    for (auto& c : r.calls) out.push_back(c.kind == "text" ? c.text : c.kind + "@" + std::to_string(int(c.rect.x)));
    return out;
}
void drawAll(engine::RenderContext& ctx, RecordingRenderer& r) {
    for (auto* pass : ctx.orderedPasses()) pass->drawScreen(r);
}
} // namespace

TEST_F(UiFixture, ParentsDrawBeforeChildrenAndLaterSiblingsOverEarlierOnes) {
    auto& panel = image("panel", canvasObject, 10, 0, 500, 500);
    image("first", panel.object(), 20, 0, 50, 50);
    auto& label = box("label", panel.object(), 30, 0, 50, 50).addComponent<engine::ui::Text>();
    label.text = "hello";
    image("second", canvasObject, 40, 0, 50, 50);
    image("hidden", canvasObject, 50, 0, 50, 50).object().setActive(false);
    image("off", canvasObject, 60, 0, 50, 50).setEnabled(false);
    // Zero alpha leaves the image active and enabled, yet no "fill@70" may appear: a fully
    // transparent image costs no draw call.
    image("clear", canvasObject, 70, 0, 50, 50).color.a = 0;

    auto& overlay = makeCanvas("Overlay", 3);
    image("curtain", overlay, 80, 0, 50, 50);
    // Drawn before the main canvas although created later: lower sorting order.
    auto& under = makeCanvas("Under", -1);
    image("sky", under, 90, 0, 50, 50);

    RecordingRenderer r;
    drawAll(ctx, r);
    EXPECT_EQ(drawn(r), (std::vector<std::string>{"fill@90", "fill@10", "fill@20", "hello", "fill@40", "fill@80"}));

    // Reordering siblings changes the drawing order; a disabled canvas draws nothing.
    panel.object().transform().setAsLastSibling();
    // The two ways to silence a canvas are both covered: disabling the Canvas component here, and
    // deactivating the whole object on the next line.
    overlay.getComponent<engine::ui::Canvas>()->setEnabled(false);
    under.setActive(false);
    r.calls.clear();
    drawAll(ctx, r);
    // The panel takes its children along when it moves behind "second" in the sibling list, so 40
    // now comes before 10, 20 and the label.
    EXPECT_EQ(drawn(r), (std::vector<std::string>{"fill@40", "fill@10", "fill@20", "hello"}));
}

// The screen is half of 1080 x 2400 in both directions, so design units shrink by 0.5: the 400
// wide button is drawn 200 wide and the font size 60 becomes 30.
TEST(UiDraw, TextSizeAndTintFollowTheCanvasScaleAndTheButtonState) {
    engine::EngineConfig cfg;
    cfg.screenWidth = 540;
    cfg.screenHeight = 1200;
    engine::Engine eng(cfg);
    auto& ctx = eng.addSystem<engine::RenderContext>();
    auto& root = eng.createObject("Canvas");
    root.addComponent<engine::ui::Canvas>();
    auto& o = eng.createObject("btn", &root);
    auto& rt = o.addComponent<engine::ui::RectTransform>();
    rt.sizeDelta = {400, 200};
    auto& img = o.addComponent<engine::ui::Image>();
    img.color = {1, 0.5f, 1, 0.8f};
    auto& btn = o.addComponent<engine::ui::Button>();
    // The label's object is given no RectTransform here; the last check expects its text to be
    // drawn across the button's own rectangle.
    auto& txt = eng.createObject("txt", &o).addComponent<engine::ui::Text>();
    txt.text = "开始";
    txt.fontSize = 60;
    txt.alignment = engine::TextAnchor::MiddleCenter;

    btn.setPressed(true);
    RecordingRenderer r;
    for (auto* p : ctx.orderedPasses()) p->drawScreen(r);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].kind, "fill");
    EXPECT_FLOAT_EQ(r.calls[0].rect.w, 200);
    // The pressed colour is multiplied into the image's colour channel by channel. Alpha staying
    // at 0.8 also requires a pressed colour with alpha 1.
    EXPECT_FLOAT_EQ(r.calls[0].color.g, 0.5f * btn.pressedColor.g);
    EXPECT_FLOAT_EQ(r.calls[0].color.a, 0.8f);
    EXPECT_FLOAT_EQ(img.color.r, 1.0f); // the look never changes the colour itself
    EXPECT_EQ(r.calls[1].text, "开始");
    EXPECT_FLOAT_EQ(r.calls[1].style.fontSize, 30);
    EXPECT_EQ(r.calls[1].style.alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_TRUE(r.calls[1].rect.x == r.calls[0].rect.x && r.calls[1].rect.w == r.calls[0].rect.w);
}

TEST(UiDraw, SpritesComeFromTheCatalogOnceAndFitWhenAspectIsKept) {
    std::string error;
    auto catalog = engine::AssetCatalog::load(HOPSPIRE_TEST_DATA "/ui", error);
    ASSERT_TRUE(catalog) << error;
    // The path is copied out now because the catalog is moved into the loader below. It is also
    // the key under which the recorder must know the file.
    const std::string iconFile = catalog->find("ui/icon")->file.string();

    engine::Engine eng;
    auto& ctx = eng.addSystem<engine::RenderContext>();
    eng.addSystem<engine::AssetLoader>(std::move(*catalog), true);
    auto& root = eng.createObject("Canvas");
    root.addComponent<engine::ui::Canvas>();
    auto& o = eng.createObject("pic", &root);
    o.addComponent<engine::ui::RectTransform>().sizeDelta = {400, 400};
    auto& img = o.addComponent<engine::ui::Image>();
    img.sprite = "ui/icon";
    img.preserveAspect = true;

    RecordingRenderer r;
    r.files[iconFile] = {200, 100};
    for (int i = 0; i < 3; ++i)
        for (auto* p : ctx.orderedPasses()) p->drawScreen(r);
    // Three drawings but one load: the decoded picture has to be kept between frames.
    EXPECT_EQ(r.loads, 1);
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].kind, "image");
    // The width fills the box, so the height is 400 * 100 / 200 = 200. Centring gives x = 540 -
    // 200 = 340 and y = 1200 - 100 = 1100.
    const RectF& d = r.calls[0].rect; // 2:1 picture in a 400 x 400 box centred at (540, 1200)
    EXPECT_FLOAT_EQ(d.x, 340);
    EXPECT_FLOAT_EQ(d.y, 1100);
    EXPECT_FLOAT_EQ(d.w, 400);
    EXPECT_FLOAT_EQ(d.h, 200);

    // Unknown and undecodable sprites: one error each, nothing drawn, no retry every frame.
    engine::Log::setConsole(false);
    engine::LogCapture cap;
    // The recorder decodes only the icon's file and returns null for others, so neither sprite can
    // yield a picture. Drawing three times shows that the failure is remembered, since the error
    // count must stay at one.
    for (const char* bad : {"ui/missing", "ui/broken"}) {
        img.sprite = bad;
        r.calls.clear();
        for (int i = 0; i < 3; ++i)
            for (auto* p : ctx.orderedPasses()) p->drawScreen(r);
        EXPECT_TRUE(r.calls.empty()) << bad;
        EXPECT_EQ(cap.count(bad), 1) << bad;
    }
    engine::Log::setConsole(true);
    EXPECT_EQ(cap.errorCount(), 2);
    // Back to a good sprite: drawn again.
    img.setSprite("ui/icon");
    r.calls.clear();
    for (auto* p : ctx.orderedPasses()) p->drawScreen(r);
    EXPECT_EQ(r.calls.size(), 1u);
}

namespace {
struct FpsLike : engine::Component {
    engine::ui::GUIStyle style;
    // The style is filled once here and reused by onGUI, so start has to run before the first
    // label is drawn.
    void start() override {
        style.fontSize = 40;
        style.alignment = engine::TextAnchor::MiddleCenter;
        style.normal.textColor = {1, 1, 1, 1};
        style.contentOffset = {100, 50};
    }
    void onGUI() override { engine::ui::GUI::Label({10, 10, 100, 50}, "FPS: 60.0", style); }
};
} // namespace

TEST_F(UiFixture, ImmediateLabelDrawsDuringOnGuiOnlyOnDrawnFrames) {
    eng.createObject("fps").addComponent<FpsLike>();
    RecordingRenderer r;
    frame(); // no renderer: nothing, and no crash
    EXPECT_TRUE(r.calls.empty());
    ctx.renderer = &r;
    frame();
    // Taking the renderer away again makes the middle frame the only drawn one. The canvas holds
    // no graphics, so the single recorded call must be the label.
    ctx.renderer = nullptr;
    frame();
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& c = r.calls[0];
    EXPECT_EQ(c.text, "FPS: 60.0");
    // The content offset moves the box: its centre is 100 right of and 50 below the rectangle's.
    EXPECT_EQ(c.rect.center(), (engine::Vec2{60 + 100, 35 + 50}));
    EXPECT_FLOAT_EQ(c.style.fontSize, 40);
    EXPECT_EQ(c.style.alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(c.color, (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(c.style.wrap);
}

} // namespace uitest
