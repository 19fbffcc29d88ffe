#pragma once
#include "audio/AudioMgr.h"
#include "core/GameState.h"
#include "core/DynamicGameData.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "boot/Root.h"
#include "core/TLayer.h"
#include "data/DataMgr.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/anim/AnimationComponents.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiComponents.h"
#include "resources/ResMgr.h"
#include "services/AdService.h"
#include "ui/BaseLayer.h"
#include "boot/GameEngine.h"
#include "scene/CatalogOptions.h"
#include "ui/UIMgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace screenstest {

namespace fs = std::filesystem;

// The part of a launch the screens live in, started in the game's order: root with its UI
// root, event bus, audio manager, save record from `dataDir`, the real layer templates and
// clips from assets/, then the layer manager. Screen 1080 x 2400 headless.
struct ScreensWorld {
    // The registry and the run's flags of this test alone.
    hopspire::GameStateScope gameState;
    std::unique_ptr<engine::Engine> eng;
    engine::Touchscreen* touch = nullptr;
    engine::SceneObject* rootObj = nullptr;
    engine::SceneObject* uiRoot = nullptr;
    hopspire::Root* root = nullptr;
    hopspire::EventMgr bus;
    hopspire::ResMgr resMgr;
    hopspire::AudioMgr audio;
    std::unique_ptr<hopspire::DataMgr> data;
    hopspire::UIMgr ui;
    // Every event id sent on the bus since the start, in order.
    std::vector<hopspire::EEvent> sent;

    explicit ScreensWorld(const fs::path& dataDir) {
        eng = std::make_unique<engine::Engine>();
        touch = hopspire::assembleGameEngine(*eng, optionsWithCatalog(HOPSPIRE_ASSETS_DIR)).touch;

        rootObj = &eng->createObject("Root");
        root = &rootObj->addComponent<hopspire::Root>();
        root->setEnabled(false);
        root->SDKChannel = hopspire::SDKMgr::PublishChannel::Android;
        uiRoot = &eng->createObject("UIRoot", rootObj);
        uiRoot->addComponent<engine::ui::RectTransform>();
        uiRoot->addComponent<engine::ui::Canvas>();
        uiRoot->addComponent<engine::ui::GraphicRaycaster>();
        root->UIRoot = uiRoot;

        hopspire::Game::root = root;
        hopspire::Game::evnetMgr = &bus;
        bus.init();
        hopspire::Game::resMgr = &resMgr;
        audio.init();
        hopspire::Game::audioMgr = &audio;
        data = std::make_unique<hopspire::DataMgr>(dataDir);
        data->Init();
        hopspire::Game::dataMgr = data.get();
        for (const std::string* tag : {&hopspire::TLayer::MainSceneLayer, &hopspire::TLayer::SetLayer,
                                       &hopspire::TLayer::AdsLayer, &hopspire::TLayer::GuideLayer,
                                       &hopspire::TLayer::EnsureLayer, &hopspire::TLayer::PassLayer,
                                       &hopspire::TLayer::UseChessLayer, &hopspire::TLayer::PrivacyLayer}) {
            std::string error;
            auto t = engine::TemplateAsset::parseFile(std::string(HOPSPIRE_ASSETS_DIR) + "/templates/" + *tag + ".json",
                                                      error);
            if (!t) ADD_FAILURE() << error;
            resMgr.templateDic[*tag] = t;
        }
        hopspire::Game::uiMgr = &ui;
        ui.init();
        // Listens last, so it sees every event the others answer to.
        for (int e = 0; e <= static_cast<int>(hopspire::EEvent::ChessChange); ++e)
            bus.addListener(static_cast<hopspire::EEvent>(e), &sent,
                            [this, e](hopspire::BaseData*) { sent.push_back(static_cast<hopspire::EEvent>(e)); });
    }
    ~ScreensWorld() {
        // Objects first: a layer's destructor may still reach the managers.
        eng.reset();
        gameState.restore();
    }

    hopspire::SaveData& record() { return data->SaveData(); }
    hopspire::GlobalSetting& setting() { return record().GlobalSetting(); }

    template <class T>
    T* layer(const std::string& tag) {
        return dynamic_cast<T*>(ui.getLayer(tag));
    }
    bool isOpen(const std::string& tag) {
        auto* l = ui.getLayer(tag);
        return l && l->object().activeSelf();
    }
    engine::SceneObject* find(const std::string& suffix) { return eng->findByPathSuffix(suffix); }
    std::string textOf(const std::string& suffix) {
        auto* o = find(suffix);
        auto* t = o ? o->getComponentInChildren<engine::ui::Text>(true) : nullptr;
        return t ? t->text : "<no text at " + suffix + ">";
    }
    // A finger press and release at the centre of the named object, through the raycaster.
    void click(const std::string& suffix) {
        auto* o = find(suffix);
        ASSERT_NE(o, nullptr) << "no active object " << suffix;
        auto at = engine::ui::screenCenterOf(*o);
        ASSERT_TRUE(at) << suffix << " has no rectangle";
        touch->press(*at);
        frame();
        touch->release();
        frame();
    }
    int count(hopspire::EEvent e) const { return static_cast<int>(std::count(sent.begin(), sent.end(), e)); }
    void frame() { eng->runFrame(1.0f / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Opens the HUD the way entering the play scene does.
    void openHud() { ui.openLayer(hopspire::TLayer::MainSceneLayer, 0); }
};

// A fresh save folder per test, removed afterwards.
struct ScreensTest : ::testing::Test {
    fs::path dir;
    std::unique_ptr<ScreensWorld> world;
    engine::LogCapture log;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id too: builds of other checkouts may run the same test at the same time.
        dir = fs::temp_directory_path() / ("hopspire-screens-" + std::string(info->test_suite_name()) + "-" +
                                           info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        launch();
    }
    void TearDown() override {
        world.reset();
        fs::remove_all(dir);
    }
    // Ends the running world (saving first when asked) and starts the next launch.
    void launch() {
        world.reset();
        world = std::make_unique<ScreensWorld>(dir);
    }
    void relaunchAfterSave() {
        ASSERT_TRUE(world->data->Save());
        launch();
    }
    ScreensWorld& w() { return *world; }
};

} // namespace screenstest
