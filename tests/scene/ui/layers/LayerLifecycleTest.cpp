#include "LayersFixture.h"

#include "platform/ui/Text.h"

#include <nlohmann/json.hpp>

namespace layerstest {

using Hooks = std::vector<std::string>;

TEST_F(LayersFixture, OpenAndCloseRunTheHooksInOrder) {
    addLayer("SetLayer");
    Payload payload(7);
    ui.openLayer("SetLayer", 1, &payload);
    EXPECT_EQ(journalOf("SetLayer"),
              (Hooks{"onCreate", "onOpenStart", "addListener", "updateLayer", "openAni", "onOpenEnd"}));
    EXPECT_EQ(JournalLayer::lastPayload, &payload);
    auto* l = layer("SetLayer");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->layerTag, "SetLayer");
    EXPECT_EQ(l->object().parent(), uiRoot);
    EXPECT_TRUE(l->object().activeSelf());

    // Closing keeps the layer and its widgets for the next opening.
    auto& label = l->object().addComponent<engine::ui::Text>();
    label.text = "kept";
    JournalLayer::journal.clear();
    ui.closeLayer("SetLayer");
    EXPECT_EQ(journalOf("SetLayer"), (Hooks{"onCloseStart", "removeListener", "onCloseEnd", "onRemove"}));
    EXPECT_FALSE(l->object().activeSelf());
    EXPECT_EQ(ui.getLayer("SetLayer"), l);

    JournalLayer::journal.clear();
    ui.openLayer("SetLayer", 1);
    EXPECT_EQ(journalOf("SetLayer"), (Hooks{"onOpenStart", "addListener", "updateLayer", "openAni", "onOpenEnd"}))
        << "created once";
    EXPECT_EQ(l->object().getComponent<engine::ui::Text>()->text, "kept");
    EXPECT_EQ(JournalLayer::lastPayload, nullptr);
}

TEST_F(LayersFixture, AnimatedOpeningEndsWhenTheClipDoes) {
    addLayer("PassLayer", 540, 1200, /*holdOpen*/ true);
    ui.openLayer("PassLayer", 3);
    EXPECT_EQ(journalOf("PassLayer"), (Hooks{"onCreate", "onOpenStart", "addListener", "updateLayer", "openAni"}));
    layer("PassLayer")->onOpenEnd(); // the clip's end event
    EXPECT_EQ(journalOf("PassLayer").back(), "onOpenEnd");
}

// A second offer while the ad layer is on top only redraws it with the new payload.
TEST_F(LayersFixture, OpeningTheTopLayerAgainOnlyUpdatesIt) {
    addGameLayers();
    ui.openLayer("MainSceneLayer", 0);
    Payload first(1), second(2);
    ui.openLayer("AdsLayer", 4, &first);
    JournalLayer::journal.clear();
    ui.openLayer("AdsLayer", 4, &second);
    EXPECT_EQ(journalOf("AdsLayer"), (Hooks{"updateLayer"}));
    EXPECT_EQ(JournalLayer::lastPayload, &second);
    // Even with a depth that would otherwise be refused.
    JournalLayer::journal.clear();
    ui.openLayer("AdsLayer", 0, &first);
    EXPECT_EQ(journalOf("AdsLayer"), (Hooks{"updateLayer"}));
    EXPECT_EQ(JournalLayer::lastPayload, &first);
}

TEST_F(LayersFixture, ClosingByTagOrLayer) {
    addGameLayers();
    // Never opened: nothing happens, nothing is created.
    ui.closeLayer("GuideLayer");
    EXPECT_TRUE(JournalLayer::journal.empty());
    EXPECT_EQ(ui.getLayer("GuideLayer"), nullptr);
    ui.closeLayer(static_cast<hopspire::BaseLayer*>(nullptr));

    // Closing a closed layer runs the closing steps again (the guide records itself as done there).
    ui.openLayer("GuideLayer", 1);
    ui.closeLayer("GuideLayer");
    JournalLayer::journal.clear();
    ui.closeLayer("GuideLayer");
    EXPECT_EQ(journalOf("GuideLayer"), (Hooks{"onCloseStart", "removeListener", "onCloseEnd", "onRemove"}));

    ui.openLayer("GuideLayer", 1);
    JournalLayer::journal.clear();
    ui.closeLayer(ui.getLayer("GuideLayer"));
    EXPECT_EQ(journalOf("GuideLayer"), (Hooks{"onCloseStart", "removeListener", "onCloseEnd", "onRemove"}));
}

// Closing at once deactivates first, then removes the listeners, open or closed alike.
TEST_F(LayersFixture, CloseAllClosesEveryLayerAtOnce) {
    addGameLayers();
    ui.openLayer("MainSceneLayer", 0);
    ui.openLayer("SetLayer", 1);
    ui.closeLayer("SetLayer");
    JournalLayer::journal.clear();
    ui.closeAllLayer();
    for (const char* tag : {"MainSceneLayer", "SetLayer"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(journalOf(tag), (Hooks{"onCloseMoment", "removeListener", "onRemove"}));
        EXPECT_FALSE(isOpen(tag));
    }
    EXPECT_EQ(ui.getActiveLayerCount(), 0);
}

TEST_F(LayersFixture, EveryOpenDropsTheFrogsCharge) {
    addGameLayers();
    int drops = 0;
    engine::SceneObject* dropped = nullptr;
    hopspire::UIMgr::dropFrogCharge = [&](engine::SceneObject& frog) {
        ++drops;
        dropped = &frog;
    };
    ui.openLayer("MainSceneLayer", 0);
    EXPECT_EQ(drops, 0) << "no frog yet";

    auto& frog = eng.createObject("frog");
    hopspire::DynamicGameData::frog = &frog;
    ui.openLayer("SetLayer", 1);      // opens
    ui.openLayer("SetLayer", 1);      // on top: update only
    ui.openLayer("GuideLayer", 1);    // refused by depth
    ui.openLayer("MainSceneLayer", 0); // open but not on top: unchanged
    EXPECT_EQ(drops, 4);
    EXPECT_EQ(dropped, &frog);
    EXPECT_FALSE(isOpen("GuideLayer"));
    EXPECT_EQ(indexOf("MainSceneLayer"), 0);

    // A frog that has gone is no frog.
    frog.setActive(false);
    eng.destroy(frog);
    frame();
    ui.openLayer("SetLayer", 1);
    EXPECT_EQ(drops, 4);
}

TEST_F(LayersFixture, MissingOrWrongTemplatesAreReportedAndNothingOpens) {
    engine::Log::setConsole(false);
    engine::LogCapture log;
    ui.openLayer("PrivacyLayer", 1);
    EXPECT_TRUE(log.contains("PrivacyLayer"));
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_EQ(ui.getLayer("PrivacyLayer"), nullptr);

    // A template whose root has no layer component is not registered and leaves nothing behind.
    addTemplate("EnsureLayer", R"({"name": "EnsureLayer", "components": [{"type": "RectTransform"}]})");
    ui.openLayer("EnsureLayer", 2);
    EXPECT_EQ(ui.getLayer("EnsureLayer"), nullptr);
    EXPECT_EQ(log.errorCount(), 2);
    frame();
    EXPECT_EQ(uiRoot->children().size(), 0u);

    // A manager without a UI root says so instead of crashing.
    hopspire::UIMgr bare;
    bare.init(nullptr);
    addLayer("SetLayer");
    bare.openLayer("SetLayer", 1);
    EXPECT_EQ(bare.getLayer("SetLayer"), nullptr);
    EXPECT_FALSE(bare.IsMouseOverUI());
    bare.showDialog("hi", {});
    EXPECT_FALSE(bare.isDialogActive());
    EXPECT_GE(log.errorCount(), 4);
    engine::Log::setConsole(true);
}

TEST_F(LayersFixture, SnapshotListsEveryCreatedLayer) {
    addGameLayers();
    ui.openLayer("MainSceneLayer", 0);
    ui.openLayer("SetLayer", 1);
    ui.closeLayer("SetLayer");
    const nlohmann::json snap = ui.snapshot();
    ASSERT_EQ(snap.size(), 2u);
    EXPECT_EQ(snap[0]["tag"], "MainSceneLayer");
    EXPECT_EQ(snap[0]["active"], true);
    EXPECT_EQ(snap[0]["siblingIndex"], 0);
    EXPECT_EQ(snap[1]["tag"], "SetLayer");
    EXPECT_EQ(snap[1]["active"], false);
    EXPECT_EQ(snap[1]["siblingIndex"], 1);
    EXPECT_TRUE(snap[1]["fields"].is_object());

    const nlohmann::json btn = hopspire::BaseLayer::widgetState(ui.getLayer("SetLayer")->object().find("btn"));
    EXPECT_EQ(btn["active"], false);
    EXPECT_EQ(btn["interactable"], true);
    EXPECT_TRUE(hopspire::BaseLayer::widgetState(nullptr).is_null());
}

} // namespace layerstest
