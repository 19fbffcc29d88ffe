#include "UiFixture.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiMessageReceiver.h"

namespace uitest {

namespace {
struct ClickProbe : engine::Component, engine::ui::UiMessageReceiver {
    int closes = 0;
    bool onUiMessage(std::string_view m) override { return m == "Close" && ++closes; }
};
} // namespace

// A panel built from a template: fields, references and the awake order must leave the
// controls ready to click exactly as a hand-built panel would be.
TEST_F(UiFixture, PanelFromATemplateIsLaidOutWiredAndClickable) {
    std::string error;
    auto catalog = engine::AssetCatalog::load(HOPSPIRE_TEST_DATA "/ui", error);
    ASSERT_TRUE(catalog) << error;
    auto& loader = eng.addSystem<engine::AssetLoader>(std::move(*catalog), true);
    engine::ui::registerUiComponents(eng.registry());
    eng.registry().add<ClickProbe>("ClickProbe");
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(loader.loadNow("ui/panel", error));
    ASSERT_TRUE(asset) << error;
    engine::SceneObject* panel = engine::instantiate(eng, *asset, nullptr, &error);
    ASSERT_NE(panel, nullptr) << error;

    auto* close = panel->find("closeBtn");
    auto* button = close->getComponent<engine::ui::Button>();
    EXPECT_EQ(button->targetGraphic.get(), close->getComponent<engine::ui::Image>());
    auto centre = engine::ui::screenCenterOf(*close);
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, (engine::Vec2{200, 150}));
    auto* label = panel->find("closeBtn/label")->getComponent<engine::ui::Text>();
    EXPECT_EQ(label->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FALSE(label->raycastTarget);

    int listened = 0;
    button->addListener(this, [&] { ++listened; });
    tap(*centre);
    EXPECT_EQ(panel->find("logic")->getComponent<ClickProbe>()->closes, 1);
    EXPECT_EQ(listened, 1);

    // The toggle starts off as written, its knob hidden, and flips on a click.
    auto* music = panel->find("music");
    auto* toggle = music->getComponent<engine::ui::Toggle>();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(panel->find("music/knob")->getComponent<engine::ui::Image>()->stateTint.a, 0.0f);
    bool lastValue = false;
    toggle->addListener(this, [&](bool on) { lastValue = on; });
    tap(*engine::ui::screenCenterOf(*music) + engine::Vec2{80, 0}); // beside the knob
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(lastValue);
}

} // namespace uitest
