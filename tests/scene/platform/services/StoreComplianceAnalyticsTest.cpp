/*
 * Checks the local store, compliance kit and analytics by their callbacks, their log lines and the
 * files they leave behind. The store tests work through StoreRun, which bundles an engine, a store
 * and a recording sign-in view; a second StoreRun on the same folder acts as a restart of the
 * game. Calls only start a request, and the answer comes while later frames run, so the helpers
 * run frames before they return a result. The compliance and analytics tests build their own
 * engine and use the same folder, journal and log capture tools.
 */
#include "ServiceFixture.h"

#include "platform/services/LocalAnalytics.h"
#include "platform/services/LocalComplianceKit.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/SignInView.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace engine;
using namespace services_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Draws nothing and records each request to open or close, so a full sign-in reads as true, false
// and an empty list means that the player was never asked.
struct FakeSignIn : SignInView {
    std::vector<bool> calls;
    void setOpen(bool open) override { calls.push_back(open); }
};

StoreConfig storeConfig() {
    return {"hs1z4f7d5o8k8p4s2k", Secret(std::string(40, 'A')), "https://example.invalid", StoreRegion::MainlandChina};
}

// One lifetime of the game on the given folder. The engine is declared first because the store is
// created inside it and the journal reads its frame count.
struct StoreRun {
    Engine engine;
    LocalGameStore& store;
    FakeSignIn view;
    Journal journal{engine};
    // With init false the store gets its view but no configuration, which is the state the "not
    // initialised" case needs.
    explicit StoreRun(const std::filesystem::path& dir, bool init = true)
        : store(engine.addSystem<LocalGameStore>(engine, dir)) {
        store.setView(&view);
        if (init) store.initialize(storeConfig());
    }
    // The result has three layers: the outer optional is empty if no answer came, the StoreResult
    // tells success from failure, and the inner optional is empty when nobody is signed in.
    // "Signed out" is therefore a success without a user, not an error.
    std::optional<StoreResult<std::optional<StoreUser>>> currentUser() {
        std::optional<StoreResult<std::optional<StoreUser>>> out;
        store.getCurrentUser([&](StoreResult<std::optional<StoreUser>> r) {
            journal.add("current");
            out = r;
        });
        runSeconds(engine, 0.3f);
        return out;
    }
    // Signs in as a player would: open the screen, wait 3 frames, press confirm or cancel, then
    // wait 18 frames for the answer.
    std::optional<StoreResult<StoreUser>> login(bool confirm) {
        std::optional<StoreResult<StoreUser>> out;
        store.loginWithPermissions({}, [&](StoreResult<StoreUser> r) {
            journal.add("login");
            out = r;
        });
        runFrames(engine, 3);
        // An answer that is already here, such as the error of an uninitialised store, means there
        // is no screen to press a button on.
        if (!out) confirm ? store.confirmSignIn() : store.cancelSignIn();
        runSeconds(engine, 0.3f);
        return out;
    }
};

class StoreTest : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
    // Keeps expected warnings off the console; LogCapture still receives them.
    void SetUp() override { Log::setConsole(false); }
    void TearDown() override { Log::setConsole(true); }
};

TEST_F(StoreTest, SignInIsRememberedAcrossRuns) {
    std::string id;
    {
        // The block destroys the first engine and store before the second run starts, so the later
        // run can know the account only from the folder.
        StoreRun run(dir.path());
        auto before = run.currentUser();
        ASSERT_TRUE(before && before->ok());
        EXPECT_FALSE(before->value().has_value());

        auto signedIn = run.login(true);
        ASSERT_TRUE(signedIn && signedIn->ok());
        id = signedIn->value().objectId;
        EXPECT_EQ(id.size(), 24u);
        EXPECT_THAT(run.view.calls, ElementsAre(true, false));
        for (auto& h : run.journal.heard()) EXPECT_TRUE(h.mainThread);
    }
    auto file = dir.path() / LocalGameStore::AccountFile;
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. 0600 lets only the owner read and write the remembered
    // account.
    EXPECT_EQ(st.st_mode & 0777, 0600);

    StoreRun later(dir.path());
    auto again = later.currentUser();
    // The last condition tests the inner optional: this time a user has to be there without any
    // login call.
    ASSERT_TRUE(again && again->ok() && again->value());
    EXPECT_EQ(again->value()->objectId, id);
    EXPECT_THAT(later.view.calls, IsEmpty()) << "a remembered account needs no sign-in";

    std::optional<StoreResult<StoreProfile>> profile;
    later.store.fetchProfile([&](StoreResult<StoreProfile> r) { profile = r; });
    runSeconds(later.engine, 0.3f);
    ASSERT_TRUE(profile && profile->ok());
    auto j = nlohmann::json::parse(profile->value().toJson());
    EXPECT_EQ(j["objectId"], id);

    // Logging out takes effect within the same run; the next question is answered with no user.
    later.store.logout();
    auto afterLogout = later.currentUser();
    EXPECT_FALSE(afterLogout->value().has_value());
}

TEST_F(StoreTest, CancelledSignInFailsWithTheCancelCode) {
    StoreRun run(dir.path());
    auto r = run.login(false);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->ok());
    EXPECT_TRUE(r->error().fromStore);
    EXPECT_EQ(r->error().code, StoreError::LoginCancelled);
    // Pins the number as well as the name, so that changing the constant does not go unnoticed.
    EXPECT_EQ(r->error().code, 80002);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / LocalGameStore::AccountFile));
    EXPECT_FALSE(run.store.cancelSignIn()) << "nothing left to cancel";
}

TEST_F(StoreTest, AnswersNeverArriveInsideTheCall) {
    StoreRun run(dir.path());
    runFrames(run.engine, 1);
    int frame = run.engine.frameCount();
    bool heard = false;
    // The callbacks set the flag directly, so an answer given inside getCurrentUser,
    // loginWithPermissions or cancelSignIn would be seen by the checks before any frame runs.
    run.store.getCurrentUser([&](auto) { heard = true; });
    EXPECT_FALSE(heard);
    run.store.loginWithPermissions({}, [&](auto) { heard = true; });
    run.store.cancelSignIn();
    EXPECT_FALSE(heard);
    runSeconds(run.engine, 0.3f);
    EXPECT_TRUE(heard);
    for (auto& h : run.journal.heard()) EXPECT_GT(h.frame, frame);
}

TEST_F(StoreTest, FailuresOfTheService) {
    {
        SCOPED_TRACE("not initialised");
        StoreRun run(dir.path(), false);
        auto r = run.currentUser();
        ASSERT_TRUE(r && !r->ok());
        EXPECT_EQ(r->error().code, StoreError::NotInitialized);
        // The request fails by itself within the first 3 frames, so login presses nothing and the
        // view is never opened.
        auto l = run.login(true);
        ASSERT_TRUE(l && !l->ok());
        EXPECT_THAT(run.view.calls, IsEmpty());
    }
    {
        SCOPED_TRACE("second sign-in while one is open");
        StoreRun run(dir.path());
        std::optional<StoreResult<StoreUser>> second;
        run.store.loginWithPermissions({}, [](auto) {});
        // Only the newcomer is turned away; the first sign-in stays open and can still be
        // confirmed or cancelled.
        run.store.loginWithPermissions({}, [&](StoreResult<StoreUser> r) { second = r; });
        runFrames(run.engine, 3);
        ASSERT_TRUE(second && !second->ok());
        EXPECT_EQ(second->error().code, StoreError::SignInBusy);
        EXPECT_TRUE(run.store.signInOpen());
    }
}

TEST_F(StoreTest, DamagedAccountFileMeansSignedOut) {
    // The cases range from text that does not parse, through JSON of the wrong shape, to objects
    // whose objectId is missing or unusable.
    const std::string cases[] = {"not json", "[1,2]", R"({"name":"x"})", R"({"objectId":7})", R"({"objectId":""})"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the store starts. Opening it also empties the file, which removes the account that the
        // previous case's sign-in saved.
        std::ofstream(dir.path() / LocalGameStore::AccountFile) << text;
        // Without this a warning from an earlier case would satisfy the check below.
        log.clear();
        StoreRun run(dir.path());
        auto r = run.currentUser();
        ASSERT_TRUE(r && r->ok());
        EXPECT_FALSE(r->value().has_value());
        EXPECT_TRUE(log.contains("store_account.json: not a remembered account"));
        auto l = run.login(true);
        ASSERT_TRUE(l && l->ok()) << "signing in again replaces the damaged file";
    }
}

TEST(ComplianceKitTest, ReportsTheConfiguredCodeLater) {
    struct Case {
        const char* name;
        std::optional<int> configured;
        bool storeAccount;
        int expected;
    };
    // Without a configured code a store account gets 500. Any other account gets
    // NeedsStoreAccount.
    const Case cases[] = {{"default for a store account", std::nullopt, true, 500},
                          {"configured code", 1030, true, 1030},
                          {"not a store account", std::nullopt, false, LocalComplianceKit::NeedsStoreAccount}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        auto& kit = engine.addSystem<LocalComplianceKit>(engine);
        Journal j(engine);
        if (c.configured) kit.setResultCode(*c.configured, "time is up");
        kit.init({"hs1z4f7d5o8k8p4s2k", true, false}, [&](int code, const std::string&) { j.add(std::to_string(code)); });
        kit.startup("user-1", c.storeAccount);
        // Neither init nor startup may call back at once; after 30 frames exactly one code has to
        // be there.
        EXPECT_THAT(j.names(), IsEmpty());
        runSeconds(engine, 0.5f);
        EXPECT_THAT(j.names(), ElementsAre(std::to_string(c.expected)));
        EXPECT_TRUE(j.heard()[0].mainThread);
    }
}

TEST(ComplianceKitTest, MisuseIsLoggedAndReInitReplacesTheCallback) {
    Engine engine;
    auto& kit = engine.addSystem<LocalComplianceKit>(engine);
    LogCapture log;
    Log::setConsole(false);
    kit.startup("user-1", true);
    EXPECT_TRUE(log.contains("[local compliance] startup before init"));
    std::vector<std::string> heard;
    kit.init({"a", true, false}, [&](int, const std::string&) { heard.push_back("old"); });
    kit.startup("", true);
    EXPECT_TRUE(log.contains("without a user identifier"));
    kit.startup("user-1", true);
    // Replaces the callback while the startup above is still unanswered. The pending answer goes
    // to the new callback and the old one stays silent.
    kit.init({"a", true, false}, [&](int, const std::string&) { heard.push_back("new"); });
    runSeconds(engine, 0.5f);
    EXPECT_THAT(heard, ElementsAre("new"));
    // Of three startup calls only one counts: those before init and without a user were refused.
    EXPECT_EQ(kit.startups(), 1);
    Log::setConsole(true);
}

TEST(AnalyticsTest, OneJsonLinePerEventWithKeyAndChannel) {
    TempDir dir;
    const std::string key = "5f3c9a1e7b2d4c6a8e0f1b3d";
    // Each pass has its own engine but shares the folder, so the second pass finds the file of the
    // first.
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        auto& a = engine.addSystem<LocalAnalytics>(engine, dir.path());
        a.start(key, "store");
        // Brings the frame count to 3, the value expected in each line's "frame" field.
        runFrames(engine, 3);
        a.onEvent("GameStart");
    }
    std::istringstream lines(readFile(dir.path() / LocalAnalytics::EventsFile));
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        // The last argument turns exceptions off, so a broken line gives a discarded value and a
        // readable failure.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        EXPECT_EQ(j["event"], "GameStart");
        EXPECT_EQ(j["appKey"], key);
        EXPECT_EQ(j["channel"], "store");
        EXPECT_EQ(j["frame"], 3);
        ++n;
    }
    EXPECT_EQ(n, 2) << "a later run appends";
}

TEST(AnalyticsTest, DiagnosticLinesFollowTheLogSwitch) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "logging on" : "logging off");
        TempDir dir;
        Engine engine;
        auto& a = engine.addSystem<LocalAnalytics>(engine, dir.path());
        LogCapture log;
        a.start("5f3c9a1e7b2d4c6a8e0f1b3d", "store");
        a.setLogEnabled(on);
        a.onEvent("GameStart");
        // With the switch off the count must be zero, which includes anything start might have
        // logged before setLogEnabled was called.
        EXPECT_EQ(log.count("[local analytics]") > 0, on);
        EXPECT_EQ(log.contains("[local analytics] event GameStart"), on);
        EXPECT_TRUE(std::filesystem::exists(a.eventsPath())) << "the event is recorded either way";
    }
}

TEST(AnalyticsTest, EventsBeforeStartAreDropped) {
    TempDir dir;
    Engine engine;
    auto& a = engine.addSystem<LocalAnalytics>(engine, dir.path());
    LogCapture log;
    Log::setConsole(false);
    a.onEvent("GameStart");
    a.start("", "store");
    a.onEvent("GameStart");
    Log::setConsole(true);
    // Both events are dropped, because a refused start leaves the analytics as if it had never
    // been called.
    EXPECT_EQ(log.count("before start; dropped"), 2);
    EXPECT_TRUE(log.contains("start needs an application key"));
    EXPECT_FALSE(std::filesystem::exists(a.eventsPath()));
}

} // namespace
