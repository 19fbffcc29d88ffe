/*
 * Provides the common ground for the layer tests: an engine with a UI root, a layer manager, and
 * layers that record the hooks run on them. A test adds JSON templates to the preloader, opens or
 * closes layers through the manager, and reads the hooks back from a shared static journal.
 * Templates have to be added before their layer is opened, and the object name in a template must
 * equal its tag, because the journal is filtered by that name. Time moves only when a test runs
 * frames.
 */
#pragma once
#include "boot/GameEngine.h"
#include "core/GameState.h"
#include "core/BaseData.h"
#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "platform/anim/AnimationComponents.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "resources/ResMgr.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layerstest {

// A layer that writes every hook it runs into one journal as "<object>:<hook>".
class JournalLayer : public hopspire::BaseLayer {
public:
    // Shared by all JournalLayer objects and kept between tests in one process, which is why SetUp
    // empties it.
    static inline std::vector<std::string> journal;
    // Not owned. Tests compare the address with the payload they passed, and an opening without a
    // payload sets it back to null.
    static inline hopspire::BaseData* lastPayload = nullptr;

    // Stands for a layer whose "open" clip is still playing: onOpenEnd waits.
    bool holdOpen = false;

    void note(const char* hook) { journal.push_back(object().name + ":" + hook); }

    void onCreate() override { note("onCreate"); }
    // The note comes before the base call, so hooks that the base step sets off are written after
    // this one. The closing hooks keep the same order.
    void onOpenStart(hopspire::BaseData* data) override {
        note("onOpenStart");
        BaseLayer::onOpenStart(data);
    }
    void onOpenEnd() override { note("onOpenEnd"); }
    void onCloseStart() override {
        note("onCloseStart");
        BaseLayer::onCloseStart();
    }
    void onCloseEnd() override {
        note("onCloseEnd");
        BaseLayer::onCloseEnd();
    }
    void onCloseMoment() override {
        note("onCloseMoment");
        BaseLayer::onCloseMoment();
    }
    // The suffix makes wrong ordering visible: tests expect plain "onRemove", so an object still
    // active at this point fails the comparison. addListener marks the opposite case, an object
    // that is not active yet.
    void onRemove() override { note(object().activeSelf() ? "onRemove(active)" : "onRemove"); }
    void openAni() override {
        note("openAni");
        if (!holdOpen) BaseLayer::openAni();
    }
    void addListener() override { note(object().activeSelf() ? "addListener" : "addListener(inactive)"); }
    void removeListener() override { note("removeListener"); }
    void updateLayer(hopspire::BaseData* data) override {
        note("updateLayer");
        lastPayload = data;
    }

    // Exposes holdOpen as a component field, so the JSON built by addLayer can set it.
    static void describe(engine::Fields<JournalLayer>& f) { f("holdOpen", &JournalLayer::holdOpen); }
};

struct Payload : hopspire::BaseData {
    int value = 0;
    explicit Payload(int v) : value(v) {}
};

// The game's engine without a catalog; a UI root like the game's (canvas and
// raycaster) handed to a fresh layer manager; a preloader holding the layer templates the
// test adds. Screen 1080 x 2400, so design units are pixels.
struct LayersFixture : ::testing::Test {
    // The registry and the run's flags of this test alone.
    hopspire::GameStateScope gameState;
    // Members are built in this order and destroyed in reverse: touch needs eng to exist, and the
    // manager and preloader go before the engine does.
    engine::Engine eng;
    // No catalog: the test hands the preloader its templates.
    engine::Touchscreen& touch = *hopspire::assembleGameEngine(eng, {}).touch;
    engine::SceneObject* uiRoot = nullptr;
    hopspire::ResMgr resMgr;
    hopspire::UIMgr ui;

    void SetUp() override {
        JournalLayer::journal.clear();
        JournalLayer::lastPayload = nullptr;
        // Templates name this type as a string, so it is registered before a layer is created from
        // one.
        eng.registry().add<JournalLayer>("JournalLayer");
        uiRoot = &eng.createObject("UIRoot");
        uiRoot->addComponent<engine::ui::RectTransform>();
        uiRoot->addComponent<engine::ui::Canvas>();
        uiRoot->addComponent<engine::ui::GraphicRaycaster>();
        // ui.init receives just the root; the preloader with the test's templates is published
        // here.
        hopspire::Game::resMgr = &resMgr;
        ui.init(uiRoot);
    }
    void TearDown() override { gameState.restore(); }

    void addTemplate(const std::string& tag, const std::string& json) {
        std::string error;
        auto t = engine::TemplateAsset::parse("test/" + tag, json, error);
        // ASSERT leaves this helper only, not the calling test; after a parse failure the tag
        // keeps whatever entry it had.
        ASSERT_TRUE(t) << error;
        resMgr.templateDic[tag] = t;
    }
    // A full-screen layer with a 400 x 200 button ("btn") centred at (cx, cy) screen pixels.
    void addLayer(const std::string& tag, float cx = 540, float cy = 1200, bool holdOpen = false) {
        // The offset is taken from the screen centre (540, 1200), with y flipped because anchored
        // positions grow upwards: a centre of (900, 300) becomes (360, 900).
        addTemplate(tag, R"({"name": ")" + tag + R"(", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "JournalLayer", "holdOpen": )" + (holdOpen ? "true" : "false") + R"(}],
            "children": [{"name": "btn", "components": [
              {"type": "RectTransform", "sizeDelta": [400, 200], "anchoredPosition": [)" +
                             std::to_string(cx - 540) + ", " + std::to_string(1200 - cy) + R"(]},
              {"type": "Image"}, {"type": "Button"}]}]})");
    }
    // Registers templates only; a layer object appears when its tag is first opened.
    void addGameLayers() {
        for (const char* tag : {"MainSceneLayer", "GuideLayer", "SetLayer", "UseChessLayer", "EnsureLayer",
                                "PassLayer", "AdsLayer"})
            addLayer(tag);
    }

    JournalLayer* layer(const std::string& tag) { return dynamic_cast<JournalLayer*>(ui.getLayer(tag)); }
    // A closed layer stays registered with the manager, so a non-null result alone does not mean
    // open.
    bool isOpen(const std::string& tag) {
        auto* l = ui.getLayer(tag);
        return l && l->object().activeSelf();
    }
    int indexOf(const std::string& tag) {
        auto* l = ui.getLayer(tag);
        return l ? l->transform().siblingIndex() : -1;
    }
    std::vector<std::string> journalOf(const std::string& tag) {
        std::vector<std::string> out;
        // Matching the tag together with its colon at position 0 keeps out a longer name that
        // starts the same way. For "SetLayer", "SetLayer:onCreate" is cut at 9 and gives
        // "onCreate".
        for (auto& e : JournalLayer::journal)
            if (e.rfind(tag + ":", 0) == 0) out.push_back(e.substr(tag.size() + 1));
        return out;
    }
    void frame() { eng.runFrame(1.0f / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

} // namespace layerstest
