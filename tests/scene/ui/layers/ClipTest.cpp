/*
 * Checks that an animation clip can take the place of a built-in opening, for a layer and for the
 * speech bubble. Each clip carries a named event at its very end, and the opening counts as
 * finished once playback reaches it. The tests step the engine by fixed numbers of 1/60 s frames
 * and look shortly before and after that moment. Clips are attached to objects that already exist,
 * so each test opens and closes once before it measures.
 */
#include "LayersFixture.h"

#include "core/Tui.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/ui/Text.h"
#include "ui/Dialog.h"

#include <memory>

namespace layerstest {

namespace {

// A layer that animates its opening the way the game's layers do.
class ClipLayer : public JournalLayer {
public:
    // playOpenClip returns false when there is no "open" clip to play; the base call then ends the
    // opening, which would otherwise wait for an event that cannot come.
    void openAni() override {
        note("openAni");
        if (!playOpenClip()) BaseLayer::openAni();
    }
};

std::shared_ptr<engine::AnimationClip> clipEndingIn(const char* name, float length, const char* event) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->name = name;
    c->length = length;
    c->events.push_back({length, event});
    return c;
}

} // namespace

TEST_F(LayersFixture, OpenClipEndsTheOpeningThroughItsEvent) {
    eng.registry().add<ClipLayer>("ClipLayer");
    addTemplate("PassLayer", R"({"name": "PassLayer", "components": [
        {"type": "RectTransform"}, {"type": "ClipLayer"}, {"type": "Animation"}]})");
    // Without an "open" clip the opening ends at once.
    ui.openLayer("PassLayer", 3);
    EXPECT_EQ(journalOf("PassLayer").back(), "onOpenEnd");
    ui.closeLayer("PassLayer");

    auto* anim = ui.getLayer("PassLayer")->object().getComponent<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    anim->addClip(clipEndingIn("open", 0.3f, "onOpenEnd"));
    JournalLayer::journal.clear();
    ui.openLayer("PassLayer", 3);
    EXPECT_EQ(journalOf("PassLayer").back(), "openAni");
    // 10 frames are about 0.17 s, inside the 0.3 s clip; the 12 after them bring it to about 0.37
    // s, past the event.
    frames(10);
    EXPECT_EQ(journalOf("PassLayer").back(), "openAni") << "clip still playing";
    frames(12);
    EXPECT_EQ(journalOf("PassLayer").back(), "onOpenEnd");
    EXPECT_EQ(std::count(JournalLayer::journal.begin(), JournalLayer::journal.end(), "PassLayer:onOpenEnd"), 1);
}

TEST_F(LayersFixture, BubbleWithAnAppearingClipTypesWhenTheClipEnds) {
    std::string error;
    resMgr.templateDic[hopspire::Tui::Dialog] =
        engine::TemplateAsset::parseFile(std::string(HOPSPIRE_ASSETS_DIR) + "/templates/Dialog.json", error);
    ASSERT_TRUE(resMgr.templateDic[hopspire::Tui::Dialog]) << error;
    // This first showing creates the bubble, so the clip can be attached before the showing under
    // test.
    ui.showDialog("", {0, 0, 0});
    ui.hideDialog();
    auto* d = ui.dialog.get();
    ASSERT_NE(d, nullptr);
    auto& anim = d->object().addComponent<engine::Animation>();
    anim.clip = "appear";
    anim.playAutomatically = false;
    anim.addClip(clipEndingIn("appear", 0.5f, "onShowAniFinish"));

    ui.showDialog("hello", {0, 0, 0});
    EXPECT_TRUE(anim.IsPlaying("appear"));
    EXPECT_FALSE(d->isAppearing()) << "the clip replaces the built-in pop";
    // 25 frames are about 0.42 s of the 0.5 s clip; 10 more reach about 0.58 s.
    frames(25);
    EXPECT_FALSE(d->isTyping());
    EXPECT_EQ(d->wordTex->text, "");
    frames(10);
    EXPECT_TRUE(d->isTyping());
    frames(70);
    EXPECT_EQ(d->wordTex->text, "hello");

    // Hidden mid-clip: the clip stops, so no typing starts later.
    ui.showDialog("again", {0, 0, 0});
    frames(10);
    ui.hideDialog();
    EXPECT_FALSE(anim.isPlaying());
    // Activating the object directly, without showDialog, lets any leftover playback show itself:
    // about 0.33 s of the clip remained, and 60 frames outlast it.
    ui.dialog->object().setActive(true);
    frames(60);
    EXPECT_EQ(d->wordTex->text, "");
}

} // namespace layerstest
