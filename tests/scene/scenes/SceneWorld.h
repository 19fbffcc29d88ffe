#pragma once
#include "boot/GameEngine.h"
#include "scene/CatalogOptions.h"
#include "core/GameState.h"
#include "core/Game.h"
#include "boot/Root.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiComponents.h"
#include "scenes/BaseScene.h"
#include "scenes/SceneMgr.h"
#include "timing/TimerComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A scene that writes its hooks to a journal. readyAt: "init" calls back inside init,
// "later" on its first update, "never" not at all.
struct JournalScene : hopspire::BaseScene {
    static inline std::vector<std::string> journal;
    // The engine frame of each journal entry.
    static inline std::vector<int> stamps;
    std::string readyAt = "later";
    callback pending;

    void note(const std::string& hook) {
        journal.push_back(getSceneTag() + "." + hook);
        stamps.push_back(engine().frameCount());
    }
    static void clearJournal() {
        journal.clear();
        stamps.clear();
    }
    static int stampOf(const std::string& entry) {
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i] == entry) return stamps[i];
        return -1;
    }
    void init(callback call) override {
        note("init");
        if (readyAt == "init") call();
        else if (readyAt == "later") pending = std::move(call);
        note("init.end");
    }
    void update(float) override {
        if (!pending) return;
        auto call = std::move(pending);
        pending = nullptr;
        call();
    }
    void onEnterStart() override {
        note("onEnterStart");
        BaseScene::onEnterStart();
    }
    void onEnterEnd() override { note("onEnterEnd"); }
    void onExitStart() override {
        note("onExitStart");
        BaseScene::onExitStart();
    }
    void onExitEnd() override {
        note("onExitEnd");
        BaseScene::onExitEnd();
    }
    static void describe(engine::Fields<JournalScene>& f) { f("readyAt", &JournalScene::readyAt); }
};

// An engine with a deterministic loader over `catalogRoot`, tweens, and a root object whose
// Root holds a curtain image (opaque at first). The Root is disabled so it never builds the
// registry; the test sets the registry fields it needs.
struct SceneWorld {
    // The registry and the run's flags of this test alone.
    hopspire::GameStateScope gameState;
    explicit SceneWorld(const std::string& catalogRoot, engine::EngineConfig config = {}) {
        eng = std::make_unique<engine::Engine>(config);
        loader = hopspire::assembleGameEngine(*eng, optionsWithCatalog(catalogRoot)).loader;
        eng->registry().add<JournalScene>("JournalScene");

        rootObj = &eng->createObject("Root");
        root = &rootObj->addComponent<hopspire::Root>();
        root->setEnabled(false);
        auto& curtainObj = eng->createObject("curtain", rootObj);
        curtain = &curtainObj.addComponent<engine::ui::Image>();
        curtain->color.a = 1;
        root->curtain = &curtainObj;

        hopspire::Game::root = root;
        hopspire::Game::timer = rootObj->getComponent<hopspire::TimerComponent>();
        hopspire::Game::sceneMgr = &scenes;
        scenes.init();
        JournalScene::clearJournal();
    }
    ~SceneWorld() { gameState.restore(); }

    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) eng->runFrame(dt);
    }
    // Runs frames until `done` holds (checked after each frame); false if it never did.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            eng->runFrame(1.0f / 60);
            if (done()) return true;
        }
        return false;
    }
    bool runUntilIdle() {
        return runUntil([this] { return !scenes.isSwitching(); });
    }
    std::string shown() const {
        auto* s = scenes.nowScene.get();
        return s ? s->getSceneTag() : "";
    }

    std::unique_ptr<engine::Engine> eng;
    engine::AssetLoader* loader = nullptr;
    engine::SceneObject* rootObj = nullptr;
    hopspire::Root* root = nullptr;
    engine::ui::Image* curtain = nullptr;
    hopspire::SceneMgr scenes;
};
