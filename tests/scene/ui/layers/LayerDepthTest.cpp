/*
 * Drives the layer manager through a table of opening histories and checks which depth requests it
 * accepts and where the layers end up. Each case starts on a new UI root, replays its history,
 * makes one probing open, and compares the hooks, child index, open layers, top layer and active
 * count with the table. The order of the root's children is the state these checks turn on. A
 * second test covers the manager while no layer is open.
 */
#include "LayersFixture.h"

namespace layerstest {

namespace {

// One move in a case's history. The replay reads z for Open steps alone, so close() just fills in
// 0.
struct Step {
    enum Kind { Open, Close } kind;
    std::string tag;
    int z = 0;
};
Step open(std::string tag, int z) { return {Step::Open, std::move(tag), z}; }
Step close(std::string tag) { return {Step::Close, std::move(tag), 0}; }

// index and openTags describe the state after the probe even when it is refused: a layer that
// already existed keeps its place, as SetLayer stays at 1 when asked to go to 2.
struct DepthCase {
    const char* name;
    std::vector<Step> history;
    Step probe;
    bool opens;
    int index;                         // child position of the probed layer afterwards; -1: not created
    std::vector<std::string> openTags; // every open layer afterwards
};

} // namespace

// Depths are child positions of the UI root, counting closed layers too; a layer never
// opens beneath or at the slot of an open one.
TEST_F(LayersFixture, DepthRules) {
    // Example of a move, from the case "a closed layer is moved back into its slot": SetLayer sits
    // at 1 and is closed, UseChessLayer opens at 1 and pushes it to 2, and after UseChessLayer
    // closes, the probe brings SetLayer back to 1.
    const DepthCase cases[] = {
        {"settings opens over the HUD", {open("MainSceneLayer", 0)}, open("SetLayer", 1), true, 1,
         {"MainSceneLayer", "SetLayer"}},
        {"token layer opens over open settings",
         {open("MainSceneLayer", 0), open("SetLayer", 1)}, open("UseChessLayer", 2), true, 2,
         {"MainSceneLayer", "SetLayer", "UseChessLayer"}},
        {"depth 1 refused while settings is open",
         {open("MainSceneLayer", 0), open("SetLayer", 1)}, open("GuideLayer", 1), false, -1,
         {"MainSceneLayer", "SetLayer"}},
        {"depth 0 refused while settings is open",
         {open("MainSceneLayer", 0), open("SetLayer", 1)}, open("PassLayer", 0), false, -1,
         {"MainSceneLayer", "SetLayer"}},
        // The guide was opened and closed: it keeps slot 1, so the result layer lands at 2.
        {"token layer refused under the result layer",
         {open("MainSceneLayer", 0), open("GuideLayer", 1), close("GuideLayer"), open("PassLayer", 3)},
         open("UseChessLayer", 2), false, -1, {"MainSceneLayer", "PassLayer"}},
        {"settings refused under the result layer",
         {open("MainSceneLayer", 0), open("GuideLayer", 1), close("GuideLayer"), open("PassLayer", 3)},
         open("SetLayer", 1), false, -1, {"MainSceneLayer", "PassLayer"}},
        {"ad offer opens over the result layer",
         {open("MainSceneLayer", 0), open("GuideLayer", 1), close("GuideLayer"), open("PassLayer", 3)},
         open("AdsLayer", 4), true, 3, {"MainSceneLayer", "PassLayer", "AdsLayer"}},
        {"a depth past the last child is clamped to it", {open("MainSceneLayer", 0)}, open("PassLayer", 3), true,
         1, {"MainSceneLayer", "PassLayer"}},
        {"a closed layer is moved back into its slot",
         {open("MainSceneLayer", 0), open("SetLayer", 1), close("SetLayer"), open("UseChessLayer", 1),
          close("UseChessLayer")},
         open("SetLayer", 1), true, 1, {"MainSceneLayer", "SetLayer"}},
        {"a closed layer counts as a slot, not as a blocker",
         {open("MainSceneLayer", 0), open("GuideLayer", 1), close("GuideLayer")}, open("SetLayer", 1), true, 1,
         {"MainSceneLayer", "SetLayer"}},
        {"an open layer below the top is not reopened or moved",
         {open("MainSceneLayer", 0), open("SetLayer", 1), open("UseChessLayer", 2)}, open("SetLayer", 2), false,
         1, {"MainSceneLayer", "SetLayer", "UseChessLayer"}},
        {"nothing opens at the HUD's slot", {open("MainSceneLayer", 0)}, open("GuideLayer", 0), false, -1,
         {"MainSceneLayer"}},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework calls TearDown once more after the last case, so gameState.restore()
        // has to bear repeated calls. It runs before the wiring below, which repeats what SetUp
        // did for the first root.
        LayersFixture::TearDown();
        // A fresh UI root and manager per case.
        uiRoot->setActive(false);
        eng.destroy(*uiRoot);
        frame();
        uiRoot = &eng.createObject("UIRoot");
        uiRoot->addComponent<engine::ui::RectTransform>();
        uiRoot->addComponent<engine::ui::Canvas>();
        uiRoot->addComponent<engine::ui::GraphicRaycaster>();
        hopspire::Game::resMgr = &resMgr;
        ui.init(uiRoot);
        addGameLayers();

        for (const Step& s : c.history) {
            if (s.kind == Step::Open) ui.openLayer(s.tag, s.z);
            else ui.closeLayer(s.tag);
        }
        // Some probed layers exist from the history, so a refusal is checked as "no change" and
        // not as "no layer".
        const bool wasCreated = ui.getLayer(c.probe.tag) != nullptr;
        JournalLayer::journal.clear();
        ui.openLayer(c.probe.tag, c.probe.z);

        const auto hooks = journalOf(c.probe.tag);
        // The hook tells a new opening from a layer that was open all along; isOpen() would report
        // true for both. The journal was cleared just before the probe, so hooks from the history
        // do not count.
        const bool opened = std::find(hooks.begin(), hooks.end(), "onOpenStart") != hooks.end();
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(indexOf(c.probe.tag), c.index);
        if (!c.opens) {
            EXPECT_EQ(ui.getLayer(c.probe.tag) != nullptr, wasCreated) << "a refused open creates nothing";
        }
        std::vector<std::string> openNow;
        for (auto& [tag, ref] : ui.layerDic)
            if (isOpen(tag)) openNow.push_back(tag);
        auto expected = c.openTags;
        // openNow is left in the order layerDic is walked, and the comparison relies on that being
        // ascending by tag; the table lists tags by depth, so they are sorted first.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(openNow, expected);
        // The top layer is the open one furthest down the UI root's children.
        auto* top = ui.getTopLayer();
        ASSERT_NE(top, nullptr);
        for (auto& tag : openNow) EXPECT_LE(indexOf(tag), top->transform().siblingIndex());
        EXPECT_EQ(ui.getActiveLayerCount(), static_cast<int>(expected.size()));
    }
}

// Both queries go by active layers, not by registered ones: after the two closings layerDic still
// holds two entries, yet there is no top layer and the count is 0.
TEST_F(LayersFixture, NoActiveLayerMeansNoTopAndCountZero) {
    EXPECT_EQ(ui.getTopLayer(), nullptr);
    EXPECT_EQ(ui.getActiveLayerCount(), 0);
    addGameLayers();
    ui.openLayer("MainSceneLayer", 0);
    ui.openLayer("SetLayer", 1);
    EXPECT_EQ(ui.getTopLayer(), ui.getLayer("SetLayer"));
    ui.closeLayer("SetLayer");
    ui.closeLayer("MainSceneLayer");
    EXPECT_EQ(ui.getTopLayer(), nullptr);
    EXPECT_EQ(ui.getActiveLayerCount(), 0);
    EXPECT_EQ(ui.layerDic.size(), 2u) << "closed layers stay registered";
}

} // namespace layerstest
