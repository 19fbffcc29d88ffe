#include "scene/gameplay/frog/FrogScene.h"

#include "platform/ui/Button.h"
#include "ui/BaseLayer.h"

namespace frogtest {
namespace {

// A layer over the play scene whose button closes it, as the guide's and the offers' do.
class TapOnLayer : public FrogScene {
public:
    static constexpr Vec2 kOnClose{540, 1200};
    SceneObject* layer = nullptr;
    int closes = 0;

    void SetUp() override {
        FrogScene::SetUp();
        std::string error;
        res.templateDic["TapLayer"] =
            TemplateAsset::parse("TapLayer", R"({"name": "TapLayer", "components": [{"type": "BaseLayer"}]})", error);
        layers.openLayer("TapLayer", 1);
        BaseLayer* l = layers.getLayer("TapLayer");
        ASSERT_NE(l, nullptr) << error;
        layer = &l->object();
        SceneObject& btn = engine.createObject("closeBtn", layer);
        auto& rt = btn.addComponent<ui::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
        rt.sizeDelta = {400, 200};
        btn.addComponent<ui::Image>();
        btn.addComponent<ui::Button>().addListener(this, [this] {
            ++closes;
            layers.closeLayer("TapLayer");
        });
        inputOnly();
    }
};

TEST_F(TapOnLayer, ATapOnAButtonCountsNoJumpEvenWhenItsClickClosesTheLayer) {
    struct Case {
        const char* name;
        bool sameFrame; // press and release land within one frame
    };
    for (const Case& c : {Case{"one frame", true}, Case{"two frames", false}}) {
        SCOPED_TRACE(c.name);
        layer->setActive(true);
        const int closesBefore = closes;
        touch.press(kOnClose);
        if (!c.sameFrame) inputOnly();
        touch.release();
        inputOnly();
        EXPECT_EQ(closes, closesBefore + 1);
        EXPECT_FALSE(layer->activeSelf());
        EXPECT_FALSE(pc->IsHold());
        EXPECT_TRUE(effectPlaying()); // the click
        EXPECT_EQ(effectClip(), "");  // and no charge sound
        steps(10);
        EXPECT_EQ(save().JumpTimes(), 0);
        EXPECT_NEAR(rb->velocity().y, 0, 1e-3f);
    }
    // The next tap away from the interface is a jump again.
    press(kRightSide);
    release();
    EXPECT_EQ(save().JumpTimes(), 1);
    EXPECT_GT(rb->velocity().y, 1);
}

} // namespace
} // namespace frogtest
