/*
 * Drives the store sign-in and the play permission check from the login press up to the scene
 * switch, with the test running each frame itself. A press sets up the compliance kit first and
 * then asks the store to log in. Confirming the sign-in leads to a report from the kit, and a
 * report with code 500 requests GameScene. Tests that need the whole start-up use LoginWorld,
 * while others build a TapTapHelper by hand to leave out a step or to end its life early.
 */
#include "WrapperWorld.h"

#include "platform/services/StoreError.h"
#include "services/TapTapHelper.h"

using hopspire::TapTapHelper;
using namespace wrappers_test;

namespace {

struct LoginWorld : WrapperWorld {
    // An empty folder makes the base world create a fresh one and delete it at the end. A folder
    // passed in is kept, which lets a second world find what the first one stored.
    explicit LoginWorld(std::filesystem::path dir = {})
        : WrapperWorld(hopspire::SDKMgr::PublishChannel::Android, {}, std::move(dir)) {
        startSdk();
        tap = hopspire::Game::sdkMgr->TapTapHelper;
    }
    // What the title's login button does.
    void pressLogin() {
        tap->InitAntiAddict();
        tap->TryLogin();
    }
    // The condition is looked at after each frame, so at least one frame runs even if the sign-in
    // is open already.
    bool untilSignInOpen() {
        return runUntil([this] { return services.store->signInOpen(); });
    }
    TapTapHelper* tap = nullptr;
};

TEST(Login, FirstLaunchSignsInAndTheKitOpensThePlayScene) {
    LoginWorld w;
    engine::LogCapture log;
    w.pressLogin();
    EXPECT_EQ(w.services.compliance->config().gameIdentifier, "hs7k2m9q4x1v8b3n6p");
    EXPECT_TRUE(w.services.compliance->config().useStoreLogin);
    EXPECT_FALSE(w.services.compliance->config().showSwitchAccount);
    ASSERT_TRUE(w.untilSignInOpen());
    EXPECT_TRUE(log.contains("当前未登录"));
    // An open sign-in must not be enough to leave the title.
    EXPECT_FALSE(w.scenes.isSwitching());

    ASSERT_TRUE(w.services.store->confirmSignIn());
    ASSERT_TRUE(w.runUntil([&] { return w.scenes.isSwitching(); }));
    EXPECT_TRUE(log.contains("login success:"));
    // The log line says "error Message" for a permission too, so the code and not the wording
    // tells success from refusal.
    EXPECT_TRUE(log.contains("code: 500 error Message: play allowed"));
    EXPECT_EQ(w.scenes.toTag, "GameScene");
    EXPECT_EQ(w.services.compliance->startups(), 1);
}

// The account is remembered in the data folder: the next run goes straight in.
TEST(Login, ASignedInAccountIsReusedWithoutTheSignIn) {
    auto dir = freshDir();
    {
        // The block destroys the first world before the second is built. Both use the same global
        // registry, and the destructor of the first would otherwise delete the SDK manager of the
        // second.
        LoginWorld first(dir);
        first.pressLogin();
        ASSERT_TRUE(first.untilSignInOpen());
        ASSERT_TRUE(first.services.store->confirmSignIn());
        ASSERT_TRUE(first.runUntil([&] { return first.scenes.isSwitching(); }));
    }
    LoginWorld second(dir);
    // Capturing starts after the first run, so the check for the "not logged in" line sees the
    // second run alone.
    engine::LogCapture log;
    second.pressLogin();
    ASSERT_TRUE(second.runUntil([&] { return second.scenes.isSwitching(); }));
    EXPECT_TRUE(log.contains("已登录"));
    EXPECT_FALSE(log.contains("当前未登录"));
    EXPECT_FALSE(second.services.store->signInOpen());
    EXPECT_EQ(second.scenes.toTag, "GameScene");
    // The worlds do not own a folder they were given, so the test removes it.
    std::filesystem::remove_all(dir);
}

// Failures are logged with the store's code; only a cancel adds "登录取消". The title stays.
TEST(Login, FailuresAreLoggedAndLeaveTheTitle) {
    struct Case {
        const char* name;
        bool startStore; // a wrapper whose Init never ran leaves the store unstarted
        int code;
        bool cancelLine;
    } cases[] = {
        {"cancelled", true, engine::StoreError::LoginCancelled, true},
        {"store not started", false, engine::StoreError::NotInitialized, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrapperWorld w;
        // Built by hand instead of through startSdk, so that Init can be left out for the
        // unstarted store.
        TapTapHelper tap(*w.eng, {"hs7k2m9q4x1v8b3n6p", {}, "https://hopspire-api.cloud.example"});
        if (c.startStore) tap.Init();
        engine::LogCapture log;
        tap.InitAntiAddict();
        tap.TryLogin();
        if (c.startStore) {
            ASSERT_TRUE(w.runUntil([&] { return w.services.store->signInOpen(); }));
            ASSERT_TRUE(w.services.store->cancelSignIn());
        }
        // The limit of 120 frames is two seconds of engine time at 1/60 s a frame.
        ASSERT_TRUE(w.runUntil([&] { return log.contains("登录失败:"); }, 120));
        // A further second of frames gives a wrong scene switch or kit startup time to appear
        // before the checks below.
        w.frames(60);
        EXPECT_TRUE(log.contains("encounter exception:" + std::to_string(c.code) + " message:"));
        EXPECT_EQ(log.contains("登录取消"), c.cancelLine);
        EXPECT_FALSE(w.scenes.isSwitching());
        EXPECT_EQ(w.services.compliance->startups(), 0);
        // The player may press again.
        if (c.startStore) {
            tap.TryLogin();
            EXPECT_TRUE(w.runUntil([&] { return w.services.store->signInOpen(); }));
        }
    }
}

// Only "may play" opens the play scene; each such report asks once.
TEST(Login, OnlyCode500AsksForThePlayScene) {
    WrapperWorld w;
    TapTapHelper tap(*w.eng, {"hs7k2m9q4x1v8b3n6p", {}, "https://hopspire-api.cloud.example"});
    engine::LogCapture log;
    // The report is handed straight to the wrapper without store or kit. Its effects are checked
    // with no frame in between, so they must happen inside the call.
    tap.onComplianceResult(9001, "time is up");
    EXPECT_TRUE(log.contains("code: 9001 error Message: time is up"));
    EXPECT_FALSE(w.scenes.isSwitching());
    tap.onComplianceResult(500, "ok");
    EXPECT_TRUE(w.scenes.isSwitching());
    EXPECT_EQ(w.scenes.toTag, "GameScene");
    // The first switch has to end before the second report. Otherwise the request would fall into
    // a running switch, which is what the last check rules out.
    ASSERT_TRUE(w.runUntil([&] { return !w.scenes.isSwitching(); }));
    log.clear();
    tap.onComplianceResult(500, "ok");
    EXPECT_TRUE(w.scenes.isSwitching());
    EXPECT_FALSE(log.contains("requested during a switch"));
}

// A kit that refuses the account: the refusal is logged and the title stays.
TEST(Login, ARefusalOfTheKitKeepsTheTitle) {
    LoginWorld w;
    engine::LogCapture log;
    // The refusal is set before the press, so it is in place when the kit comes to answer.
    w.services.compliance->setResultCode(1030, "outside play hours");
    w.pressLogin();
    ASSERT_TRUE(w.untilSignInOpen());
    ASSERT_TRUE(w.services.store->confirmSignIn());
    ASSERT_TRUE(w.runUntil([&] { return log.contains("code: 1030 error Message: outside play hours"); }));
    w.frames(30);
    EXPECT_FALSE(w.scenes.isSwitching());
}

// Store answers that arrive after the wrapper is gone are dropped.
TEST(Login, AnswersAfterTheWrapperIsGoneAreDropped) {
    WrapperWorld w;
    engine::LogCapture log;
    {
        // No frame runs inside this block, so the wrapper is destroyed right after its requests,
        // and the frames below run without it.
        TapTapHelper tap(*w.eng, {"hs7k2m9q4x1v8b3n6p", {}, "https://hopspire-api.cloud.example"});
        tap.Init();
        tap.InitAntiAddict();
        tap.TryLogin();
        tap.CheckLoginStatus();
    }
    w.frames(60);
    EXPECT_FALSE(log.contains("当前未登录"));
    EXPECT_FALSE(w.services.store->signInOpen());
}

} // namespace
