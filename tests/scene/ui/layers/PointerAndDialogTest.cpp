#include "LayersFixture.h"

#include "core/Tui.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/Dialog.h"

namespace layerstest {

// The pointer test reads where the touch screen's primary touch is, as the jump controller
// asks on touch start and end.
TEST_F(LayersFixture, PointerOverAnOpenLayersButtonIsOverTheUi) {
    addLayer("MainSceneLayer", 900, 300); // button spans x 700..1100, y 200..400
    ui.openLayer("MainSceneLayer", 0);
    const auto center = engine::ui::screenCenterOf(*ui.getLayer("MainSceneLayer")->object().find("btn"));
    ASSERT_TRUE(center);
    EXPECT_NEAR(center->x, 900, 0.5);
    EXPECT_NEAR(center->y, 300, 0.5);

    const struct {
        const char* name;
        engine::Vec2 at;
        bool over;
    } cases[] = {
        {"on the button", *center, true},
        {"just inside its corner", {702, 202}, true},
        {"beside it", {690, 300}, false},
        {"open playfield", {300, 1600}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        touch.press(c.at);
        frame();
        EXPECT_EQ(ui.IsMouseOverUI(), c.over);
        touch.release();
        frame();
        // On touch end the position is where the finger left.
        EXPECT_EQ(ui.IsMouseOverUI(), c.over);
    }

    // A closed layer's button is no longer in the way.
    ui.closeLayer("MainSceneLayer");
    touch.press(*center);
    frame();
    EXPECT_FALSE(ui.IsMouseOverUI());
    touch.release();
    frame();
}

TEST_F(LayersFixture, SpeechBubbleAppearsThenTypesItsText) {
    std::string error;
    auto bubble = engine::TemplateAsset::parseFile(std::string(HOPSPIRE_ASSETS_DIR) + "/templates/Dialog.json", error);
    ASSERT_TRUE(bubble) << error;
    resMgr.templateDic[hopspire::Tui::Dialog] = bubble;

    ui.hideDialog(); // nothing to hide yet
    EXPECT_FALSE(ui.isDialogActive());

    const std::string line = "跳不上去了吧？";
    ui.showDialog(line, {120, 340, 0});
    auto* d = ui.dialog.get();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->wordTex.get(), nullptr);
    EXPECT_EQ(d->object().parent(), uiRoot);
    EXPECT_EQ(d->transform().localPosition(), (engine::Vec3{120, 340, 0}));
    EXPECT_TRUE(ui.isDialogActive());
    EXPECT_EQ(d->wordTex->text, "");
    EXPECT_EQ(d->text, line);

    // Nothing is typed while the bubble pops up; then the line types over one second.
    frames(static_cast<int>(d->appearDuration * 60) - 2);
    EXPECT_TRUE(d->isAppearing());
    EXPECT_EQ(d->wordTex->text, "");
    frames(4);
    EXPECT_FALSE(d->isAppearing());
    EXPECT_TRUE(d->isTyping());
    frames(30);
    const std::string half = d->wordTex->text;
    EXPECT_FALSE(half.empty());
    EXPECT_NE(half, line);
    EXPECT_EQ(line.rfind(half, 0), 0u) << "a prefix of the line: " << half;
    frames(40);
    EXPECT_EQ(d->wordTex->text, line);
    EXPECT_FALSE(d->isTyping());
    EXPECT_EQ(d->transform().localScale(), (engine::Vec3{1, 1, 1}));

    // Shown again mid-typing: the old line stops and the bubble starts over, same object.
    ui.showDialog("first", {0, 0, 0});
    frames(30);
    ui.showDialog("second", {10, 20, 0});
    EXPECT_EQ(ui.dialog.get(), d);
    EXPECT_EQ(d->wordTex->text, "");
    frames(90);
    EXPECT_EQ(d->wordTex->text, "second");
    EXPECT_EQ(uiRoot->children().size(), 1u) << "one bubble";

    // Hiding is immediate and stops any typing.
    ui.showDialog("gone", {0, 0, 0});
    frames(30);
    ui.hideDialog();
    EXPECT_FALSE(ui.isDialogActive());
    const std::string atHide = d->wordTex->text;
    frames(90);
    EXPECT_EQ(d->wordTex->text, atHide);
}

TEST_F(LayersFixture, BubbleIsNotATouchTarget) {
    std::string error;
    resMgr.templateDic[hopspire::Tui::Dialog] =
        engine::TemplateAsset::parseFile(std::string(HOPSPIRE_ASSETS_DIR) + "/templates/Dialog.json", error);
    ASSERT_TRUE(resMgr.templateDic[hopspire::Tui::Dialog]) << error;
    ui.showDialog("hi", {0, 0, 0});
    frames(90);
    const auto center = engine::ui::screenCenterOf(ui.dialog->object());
    ASSERT_TRUE(center);
    touch.press(*center);
    frame();
    EXPECT_FALSE(ui.IsMouseOverUI()) << "a taunt must not swallow a jump";
    touch.release();
    frame();
}

} // namespace layerstest
