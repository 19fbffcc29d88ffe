/*
 * Checks which service wrappers the SDK manager starts and what settings they get, judged by the
 * state of the local services and by the log. The publish channel and the settings file are chosen
 * before Init runs, and both must allow the wrappers for them to exist. Recorded analytics events
 * are read back from the file in the test's data folder. The last test builds a bare engine by
 * hand, because WrapperWorld always adds the local services.
 */
#include "WrapperWorld.h"

#include "core/TConstant.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Analytics.h"
#include "platform/services/ComplianceKit.h"
#include "platform/services/GameStore.h"
#include "services/CSJHelper.h"
#include "services/TapTapHelper.h"
#include "services/YMHelper.h"

#include <nlohmann/json.hpp>

#include <vector>

using hopspire::SDKMgr;
using hopspire::TConstant;
using namespace wrappers_test;

namespace {

using Channel = SDKMgr::PublishChannel;

// Reads the events file as one JSON object per line. A file that was never written reads as empty
// text and gives an empty list, while a malformed line makes the parser throw and so fails the
// test.
std::vector<nlohmann::json> analyticsEvents(const std::filesystem::path& dataDir) {
    std::vector<nlohmann::json> out;
    std::istringstream in(readFile(dataDir / engine::LocalAnalytics::EventsFile));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(SdkMgr, OnlyAndroidStartsTheWrappers) {
    struct Case {
        Channel channel;
        bool wrappers;
    } cases[] = {{Channel::None, false}, {Channel::IOS, false}, {Channel::Android, true}};
    // The services themselves exist on every channel. What changes is whether anything starts
    // them, so each one is checked along with its wrapper.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.channel));
        WrapperWorld w(c.channel);
        auto& sdk = w.startSdk();
        EXPECT_EQ(sdk.CsjHelper != nullptr, c.wrappers);
        EXPECT_EQ(sdk.TapTapHelper != nullptr, c.wrappers);
        EXPECT_EQ(sdk.YMHelper != nullptr, c.wrappers);
        EXPECT_EQ(w.services.ads->isInitialized(), c.wrappers);
        EXPECT_EQ(w.services.store->initialized(), c.wrappers);
        EXPECT_EQ(w.services.analytics->started(), c.wrappers);
        // Without a wrapper there is nothing to call, and the event list must then stay empty.
        if (sdk.YMHelper) sdk.YMHelper->RecordGameStart();
        w.frames(5);
        auto events = analyticsEvents(w.dataDir);
        // Asserted and not just expected, because events[0] below would be out of range on an
        // empty list.
        ASSERT_EQ(events.size(), c.wrappers ? 1u : 0u);
        if (c.wrappers) {
            EXPECT_EQ(events[0]["event"], "GameStart");
            EXPECT_EQ(events[0]["appKey"], "5f21756be169838b016ef5ef");
            EXPECT_EQ(events[0]["channel"], "store");
        }
    }
}

TEST(SdkMgr, AnalyticsLogsOnlyInADevelopmentBuild) {
    for (bool development : {false, true}) {
        // The flag has to be in the config before the world is built, since the engine is
        // constructed from it.
        engine::EngineConfig config;
        config.developmentBuild = development;
        WrapperWorld w(Channel::Android, config);
        w.startSdk();
        EXPECT_EQ(w.services.analytics->logEnabled(), development);
    }
}

// The settings file decides the slots, the client id and the analytics key.
TEST(SdkMgr, SettingsComeFromTheFile) {
    WrapperWorld w;
    // The path must be changed before startSdk, whose Init call takes the settings from it.
    SDKMgr::settingsFile = std::string(HOPSPIRE_TEST_DATA) + "/wrappers/other_slots.json";
    auto& sdk = w.startSdk();
    EXPECT_EQ(TConstant::CSJSlotID::Android::LiftID(), "111111111");
    EXPECT_EQ(TConstant::CSJSlotID::Android::QuickBackID(), "222222222");
    // The client id is passed to the compliance kit by this call, so it is checked afterwards.
    sdk.TapTapHelper->InitAntiAddict();
    EXPECT_EQ(w.services.compliance->config().gameIdentifier, "abcdefghij01234567");
    sdk.YMHelper->RecordGameStart();
    auto events = analyticsEvents(w.dataDir);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["appKey"], "0123456789abcdef01234567");
    EXPECT_EQ(events[0]["channel"], "tests");
}

// A bad or missing file is named in an error line and the services stay off: no wrapper
// starts and no slot id is left to serve ads for.
TEST(SdkMgr, ABadSettingsFileIsReportedAndTheServicesStayOff) {
    // The text in says is the reason expected in the log: the path of the faulty entry for a bad
    // file, or the failed read for an absent one.
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {{"bad_slots.json", "/ads/slots/lift"}, {"absent.json", "cannot be read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WrapperWorld w;
        engine::LogCapture log;
        SDKMgr::settingsFile = std::string(HOPSPIRE_TEST_DATA) + "/wrappers/" + c.file;
        auto& sdk = w.startSdk();
        // One and the same error line must name both the file and the reason. Two lines with one
        // part each would not count.
        bool named = false;
        for (auto& l : log.lines())
            named |= l.error && l.text.find(c.file) != std::string::npos && l.text.find(c.says) != std::string::npos;
        EXPECT_TRUE(named);
        EXPECT_EQ(sdk.CsjHelper, nullptr);
        EXPECT_EQ(sdk.TapTapHelper, nullptr);
        EXPECT_EQ(sdk.YMHelper, nullptr);
        // The ids are empty and not left at values from another settings file.
        EXPECT_EQ(TConstant::CSJSlotID::Android::LiftID(), "");
        EXPECT_EQ(TConstant::CSJSlotID::Android::QuickBackID(), "");
        EXPECT_EQ(w.services.ads->permissionRequests(), 0);
    }
}

// Services the engine lacks are named, never dereferenced.
TEST(SdkMgr, AnEngineWithoutServicesSaysSo) {
    engine::Log::setConsole(false);
    engine::Engine eng;
    auto& rootObj = eng.createObject("Root");
    auto& root = rootObj.addComponent<hopspire::Root>();
    // The root only carries the channel here, so it is disabled, just as in WrapperWorld.
    root.setEnabled(false);
    root.SDKChannel = Channel::Android;
    hopspire::Game::root = &root;
    SDKMgr::settingsFile = std::string(HOPSPIRE_ASSETS_DIR) + "/settings/services.json";
    engine::LogCapture log;
    {
        // The manager lives in its own block, so it and its wrappers are gone before the registry
        // is cleared and before the engine is destroyed.
        SDKMgr sdk;
        sdk.Init();
        // The wrappers do exist here, as the channel is Android and the settings are good. Each is
        // called once to show that it copes without its service.
        sdk.CsjHelper->PreloadSetAuth();
        sdk.TapTapHelper->TryLogin();
        sdk.YMHelper->RecordGameStart();
    }
    // The registry and the settings path are global and outlive this test, so they are reset by
    // hand. The checks come after that, on lines the capture still holds, so a failed one cannot
    // skip the cleanup.
    hopspire::Game::root = nullptr;
    SDKMgr::settingsFile.clear();
    engine::Log::setConsole(true);
    EXPECT_TRUE(log.contains("CSJHelper: the engine has no ad network"));
    EXPECT_TRUE(log.contains("TapTapHelper: the engine has no game store service"));
    // The login attempt must still end in the usual failure line, so a missing store is reported
    // like any other failed login.
    EXPECT_TRUE(log.contains("登录失败:"));
    EXPECT_TRUE(log.contains("YMHelper: the engine has no analytics service"));
}

} // namespace
