/*
 * Boots the game headless and checks the way from the root template to the play scene, and what a
 * shutdown clears. bootRoot() only creates the root; the registry of Game pointers is built in the
 * next frame, so tests run at least one frame before they read it. Those pointers, like the hooks
 * and overrides set here, are static and would carry over from one test to the next if shutdown
 * missed them. The camera size and platform hook tests do without that world and use a bare engine
 * or none.
 */
#include "scene/scenes/playscene/PlayWorld.h"

#include "boot/AndroidPlat.h"
#include "audio/AudioMgr.h"
#include "core/DynamicGameData.h"
#include "core/AdSlots.h"
#include "data/InputRecording.h"
#include "data/TableData.h"
#include "gameplay/ZoneCameras.h"
#include "gameplay/tower/TowerMap.h"
#include "services/AdService.h"
#include "ui/FPSDisplay.h"
#include "ui/MainSceneLayer.h"
#include "core/EventMgr.h"
#include "boot/GameInit.h"
#include "boot/GameMgr.h"
#include "boot/PlatMgr.h"
#include "resources/ResMgr.h"
#include "services/SDKMgr.h"
#include "ui/UIMgr.h"
#include "units/UnitMgr.h"
#include "boot/IosPlat.h"
#include "platform/core/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/Button.h"
#include "timing/TimerComponent.h"

#include <vector>

using namespace hopspire;

namespace {

// Returns the start-up messages in log order without their prefix, whose length is the 10 cut off:
// "start-up: SDKMgr ready" becomes "SDKMgr ready".
std::vector<std::string> startupJournal(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.text.starts_with("start-up: ")) out.push_back(line.text.substr(10));
    return out;
}

TEST(Boot, BuildsTheRegistryInOrderThenAsksForTheLogo) {
    PlayWorld w;
    ASSERT_NE(w.bootRoot(), nullptr);
    auto* root = w.rootObj->getComponent<Root>();
    ASSERT_NE(root, nullptr);
    // On creation: the frame rate and one timer component; no registry yet.
    EXPECT_EQ(w.eng->targetFrameRate(), 60);
    // Counting all of them reveals a duplicate, which getComponent would hide.
    EXPECT_EQ(w.rootObj->getComponents<TimerComponent>().size(), 1u);
    EXPECT_EQ(Game::root, nullptr);

    // The capture has to exist before the frame that builds the registry, or the journal would
    // miss its lines.
    engine::LogCapture log;
    w.frames(1);
    // The whole list is compared, so a missing, repeated or reordered manager fails. The order
    // matters because a manager may use those that were ready before it.
    EXPECT_EQ(startupJournal(log), (std::vector<std::string>{"SDKMgr ready", "ResMgr ready", "EventMgr ready",
                                                             "AudioMgr ready", "SceneMgr ready", "UnitMgr ready",
                                                             "DataMgr ready", "GameMgr ready", "PlatMgr ready",
                                                             "UIMgr ready"}));
    EXPECT_EQ(Game::root, root);
    EXPECT_EQ(Game::timer, w.rootObj->getComponent<TimerComponent>());
    // The managers have different types, so their addresses are cast to const void* to fit in one
    // list.
    for (const void* mgr : {(const void*)Game::sdkMgr, (const void*)Game::resMgr, (const void*)Game::evnetMgr,
                            (const void*)Game::audioMgr, (const void*)Game::sceneMgr, (const void*)Game::unitMgr,
                            (const void*)Game::dataMgr, (const void*)Game::gameMgr, (const void*)Game::platMgr,
                            (const void*)Game::uiMgr})
        EXPECT_NE(mgr, nullptr);

    // What each step needed from the earlier ones is in place.
    EXPECT_EQ(Game::resMgr->totalCount, 21);
    // at() throws when nothing has registered for the event, so a missing listener fails the test
    // just as a wrong count does.
    EXPECT_EQ(Game::evnetMgr->eventDic.at(EEvent::MuteMusic).size(), 1u);
    EXPECT_EQ(Game::evnetMgr->eventDic.at(EEvent::MuteSound).size(), 1u);
    EXPECT_GE(Game::evnetMgr->eventDic.at(EEvent::RestartGame).size(), 1u) << "the save record listens";
    EXPECT_NE(Game::sceneMgr->curtainImg.get(), nullptr);
    EXPECT_EQ(Game::uiMgr->uiRoot(), root->UIRoot.get());
    EXPECT_EQ(Game::audioMgr->effect->object().name, "Root");
    EXPECT_EQ(Game::platMgr->plat, nullptr) << "a desktop build has no platform hook";
    EXPECT_EQ(Game::sdkMgr->CsjHelper, nullptr);
    EXPECT_EQ(Game::sdkMgr->TapTapHelper, nullptr);
    EXPECT_EQ(Game::sdkMgr->YMHelper, nullptr);

    // After one frame the switch is requested but not finished, so the target tag and the
    // switching flag are checked instead of the scene shown.
    EXPECT_EQ(Game::sceneMgr->toTag, "LogoScene");
    EXPECT_TRUE(Game::sceneMgr->isSwitching());
    ASSERT_NE(root->virtualCam.get(), nullptr);
    EXPECT_FLOAT_EQ(root->virtualCam->lens.orthographicSize, 26.5f);
    EXPECT_FLOAT_EQ(root->nearCam->lens.orthographicSize, 26.0f);
}

TEST(Boot, ReachesTheTitleWithItsMusicAndOpensPlayFromTheLoginButton) {
    PlayWorld w;
    ASSERT_NE(w.bootRoot(), nullptr);
    ASSERT_TRUE(w.runUntilShown("LogoScene"));
    ASSERT_TRUE(w.runUntilShown("MainScene"));
    EXPECT_TRUE(Game::resMgr->isPreLoadFinish);
    // The same 21 that totalCount holds after the first frame, so the preload has counted up to
    // its full total by the time the title shows.
    EXPECT_EQ(Game::resMgr->loadCount, 21);
    auto audio = Game::audioMgr->snapshot();
    EXPECT_EQ(audio["music"]["loop"], true);
    // Which clip plays is checked only if the clip can be had; the loop flag above is expected
    // either way.
    if (Game::resMgr->GetAudioClip("main")) {
        EXPECT_EQ(audio["music"]["clip"], "main");
        EXPECT_EQ(audio["music"]["playing"], true);
    }

    engine::SceneObject* login = w.eng->findByPathSuffix("MainScene/loginBtn");
    ASSERT_NE(login, nullptr);
    // Calls the button's handler directly, with no touch or raycast, so this test says nothing
    // about whether another layer covers the button.
    login->getComponent<engine::ui::Button>()->onPointerClick();
    ASSERT_TRUE(w.runUntilShown("GameScene"));
}

TEST(Boot, FollowCameraSizeKeepsTheVisibleWidth) {
    struct Case {
        int w, h;
        float size;
    };
    // Only the aspect counts: 1080x1920 and 1440x2560 are both 0.5625 and share 23.85 / (2 x
    // 0.5625) = 21.2, while the relatively wider 1200x1600, at 0.75, needs only 15.9.
    for (const Case& c : {Case{1080, 2400, 26.5f}, Case{1080, 1920, 21.2f}, Case{1440, 2560, 21.2f},
                          Case{720, 1600, 26.5f}, Case{1200, 1600, 15.9f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(Root::followCameraSize(c.w, c.h), c.size, 1e-4);
        // Width = 2 x size x aspect, the same on every screen.
        EXPECT_NEAR(2 * Root::followCameraSize(c.w, c.h) * c.w / c.h, 23.85f, 1e-3);
    }
    EXPECT_FLOAT_EQ(Root::followCameraSize(0, 0), Root::DEFAULT_SIZE) << "a screen without size divides nothing";
}

TEST(Boot, SizesOnlyTheTwoFollowCameras) {
    struct Case {
        int w, h;
        float main, nearSize;
    };
    // The near camera is always expected half a unit below the main one, as in 26.5 and 26.0 or
    // 21.2 and 20.7.
    for (const Case& c : {Case{1080, 2400, 26.5f, 26.0f}, Case{1080, 1920, 21.2f, 20.7f}, Case{1440, 2560, 21.2f, 20.7f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::EngineConfig config;
        config.screenWidth = c.w;
        config.screenHeight = c.h;
        engine::Engine eng(config);
        auto& rootObj = eng.createObject("Root");
        auto& root = rootObj.addComponent<Root>();
        // Root is disabled and no frame is run, so the sizing is tested by the direct call to
        // sizeCameras() without the rest of the start-up.
        root.setEnabled(false);
        auto cam = [&](const char* name) {
            auto& v = eng.createObject(name, &rootObj).addComponent<engine::VirtualCamera>();
            // No case expects 30, so a lens that was left alone can be told from one that was
            // sized.
            v.lens.orthographicSize = 30;
            return &v;
        };
        root.virtualCam = cam("virtualCam");
        root.nearCam = cam("nearCam");
        root.rightCam = cam("rightCam");
        root.leftCam = cam("leftCam");
        root.sizeCameras();
        EXPECT_NEAR(root.virtualCam->lens.orthographicSize, c.main, 1e-4);
        EXPECT_NEAR(root.nearCam->lens.orthographicSize, c.nearSize, 1e-4);
        EXPECT_FLOAT_EQ(root.rightCam->lens.orthographicSize, 30);
        EXPECT_FLOAT_EQ(root.leftCam->lens.orthographicSize, 30);
    }
}

TEST(Boot, SavesOnPauseAndOnQuitOnly) {
    PlayWorld w;
    ASSERT_NE(w.bootRoot(), nullptr);
    engine::LogCapture log;
    // Before the registry exists there is nothing to save.
    w.eng->notifyApplicationPause(true);
    // Saves are counted by their log line rather than by looking at the file, so a second write of
    // the same data would show up too.
    EXPECT_EQ(log.count("写存档"), 0);

    w.frames(1);
    ASSERT_NE(Game::dataMgr, nullptr);
    struct Step {
        const char* what;
        std::function<void()> act;
        int saves;
    };
    // The steps share one world and their order matters. The first quit still saves although the
    // pause before it did, and the second quit expects 0 because the first has already saved.
    for (const Step& s : {Step{"resume", [&] { w.eng->notifyApplicationPause(false); }, 0},
                          Step{"pause", [&] { w.eng->notifyApplicationPause(true); }, 1},
                          Step{"quit", [&] { w.eng->notifyApplicationQuit(); }, 1},
                          Step{"quit again", [&] { w.eng->notifyApplicationQuit(); }, 0}}) {
        SCOPED_TRACE(s.what);
        // Cleared before each step, so the count belongs to that step alone.
        log.clear();
        s.act();
        EXPECT_EQ(log.count("写存档"), s.saves);
    }
    EXPECT_TRUE(std::filesystem::exists(w.dataDir)) << "the save went to the folder the app gave";
}

TEST(Boot, OnlyTheAndroidChannelBringsUpServices) {
    for (auto channel : {SDKMgr::PublishChannel::None, SDKMgr::PublishChannel::IOS, SDKMgr::PublishChannel::Android}) {
        SCOPED_TRACE(static_cast<int>(channel));
        PlayWorld w;
        // Must be set before bootRoot(): the check after it expects the channel on the Root before
        // any frame has run.
        Root::channelOverride = channel;
        ASSERT_NE(w.bootRoot(), nullptr);
        EXPECT_EQ(w.rootObj->getComponent<Root>()->SDKChannel, channel) << "the override replaces the template's";
        w.frames(1);
        // Only the absence of helpers is asserted, for the two other channels; whether the Android
        // channel creates any is left open here.
        const bool any = Game::sdkMgr->CsjHelper || Game::sdkMgr->TapTapHelper || Game::sdkMgr->YMHelper;
        if (channel != SDKMgr::PublishChannel::Android) {
            EXPECT_FALSE(any);
        }
        // The start-up goes on to the logo either way.
        EXPECT_EQ(Game::sceneMgr->toTag, "LogoScene");
        EXPECT_NE(Game::uiMgr, nullptr);
    }
}

TEST(Boot, ASecondRootLeavesTheRegistryAlone) {
    PlayWorld w;
    ASSERT_NE(w.bootRoot(), nullptr);
    w.frames(1);
    // Kept from before the second Root appears, so the checks below compare identity and would
    // notice a registry rebuilt with new objects.
    RootRefs* first = Game::root;
    SceneMgr* scenes = Game::sceneMgr;
    engine::Log::setConsole(false);
    engine::LogCapture log;
    // Creating the component is not enough: the new Root meets the existing registry in the frame
    // run below, which is where the expected message is logged.
    auto& other = w.eng->createObject("AnotherRoot").addComponent<Root>();
    w.frames(1);
    engine::Log::setConsole(true);
    EXPECT_TRUE(log.contains("start-up: the registry is already built"));
    EXPECT_EQ(Game::root, first);
    EXPECT_NE(Game::root, &other);
    EXPECT_EQ(Game::sceneMgr, scenes);
}

// Shutdown puts back every field of the run, also those the start-up and the app set besides
// the managers, so that a second boot in the process starts as the first did.
TEST(Boot, ShutdownLeavesNothingOfTheRunBehind) {
    // Each field is first given a value that differs from its cleared state. A field added to the
    // checks after shutdown needs the same here, or its check would pass even if shutdown never
    // touched it.
    PlayWorld w;
    ASSERT_NE(w.play(), nullptr);
    // Static, so the address handed to rigOverride stays valid after this test body ends.
    static const ZoneCameras::Rig rig{};
    ZoneCameras::rigOverride = &rig;
    AdService::preloadHook = [] {};
    AdService::loadRewardAdHook = [](const std::shared_ptr<AdsData>&) {};
    SDKMgr::settingsFile = "elsewhere.json";
    AdSlots::set("1", "2");
    FPSDisplay::requested = true;
    DynamicGameData::StopPlayerInput = true;
    DynamicGameData::InLiftArea = true;
    MainSceneLayer::clockStepped = [] {};
    InputRecording::replaySaved = [](const std::filesystem::path&, const std::string&) {};
    // Puts a touch into the recording, so that zero lines after shutdown means it was emptied.
    InputRecording::session().touchDown(3, {1, 2});
    // These are filled by reaching the play scene rather than by the lines above; the assertions
    // make sure there is something to clear.
    ASSERT_TRUE(Game::root && Game::uiMgr && DynamicGameData::frog && UIMgr::dropFrogCharge);
    ASSERT_FALSE(TableData::TDialogArr.empty());
    ASSERT_FALSE(tower::TowerMap::mapOverride.empty());

    // Called while the world is still alive, so the checks see what shutdown itself resets and not
    // the work of the world's destructor.
    GameInit::shutdown();
    // One surviving pointer is enough to fail this, though the message will not say which one.
    EXPECT_FALSE(Game::root || Game::dataMgr || Game::gameMgr || Game::evnetMgr || Game::sceneMgr ||
                 Game::unitMgr || Game::audioMgr || Game::resMgr || Game::platMgr || Game::sdkMgr ||
                 Game::uiMgr || Game::timer);
    EXPECT_FALSE(DynamicGameData::frog);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_FALSE(DynamicGameData::InLiftArea);
    EXPECT_FALSE(UIMgr::dropFrogCharge) << "the frog-charge hook on the layer manager";
    EXPECT_EQ(ZoneCameras::rigOverride, nullptr) << "the camera rig override";
    EXPECT_FALSE(AdService::preloadHook) << "the ad service hooks";
    EXPECT_FALSE(AdService::loadRewardAdHook);
    EXPECT_TRUE(tower::TowerMap::mapOverride.empty()) << "the map override";
    EXPECT_TRUE(SDKMgr::settingsFile.empty()) << "the services settings file";
    EXPECT_FALSE(FPSDisplay::requested) << "the overlay request";
    EXPECT_TRUE(AdSlots::androidLift.empty() && AdSlots::androidQuickBack.empty())
        << "the slot ids";
    EXPECT_TRUE(Root::dataDir.empty());
    EXPECT_FALSE(Root::channelOverride);
    EXPECT_TRUE(TableData::TDialogArr.empty());
    EXPECT_FALSE(MainSceneLayer::clockStepped) << "the climb tracker's clock hook";
    EXPECT_FALSE(InputRecording::replaySaved) << "the replay download hook";
    EXPECT_EQ(InputRecording::session().lines(), 0u) << "the run's input recording";
}

TEST(Boot, PlatformHookByRunningPlatform) {
    struct Case {
        engine::RuntimePlatform platform;
        const char* hook;
    };
    for (const Case& c : {Case{engine::RuntimePlatform::Android, "android"},
                          Case{engine::RuntimePlatform::IPhonePlayer, "ios"},
                          Case{engine::RuntimePlatform::LinuxPlayer, nullptr},
                          Case{engine::RuntimePlatform::Editor, nullptr}}) {
        engine::EngineConfig config;
        config.platform = c.platform;
        // init() takes no argument, so the platform can reach it only through the engine alive at
        // that moment; the engine must therefore be built first.
        engine::Engine eng(config);
        PlatMgr mgr;
        mgr.init();
        if (!c.hook) {
            EXPECT_EQ(mgr.plat, nullptr);
        } else if (std::string(c.hook) == "android") {
            // dynamic_cast gives null for an empty hook as well as for one of the wrong type, so
            // one check covers both.
            EXPECT_NE(dynamic_cast<AndroidPlat*>(mgr.plat.get()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<IosPlat*>(mgr.plat.get()), nullptr);
        }
    }
}

} // namespace
