/*
 * Runs sign-in, profile, compliance, analytics and ads in one session with a known client token,
 * then searches all captured log lines and written files for it. The token enters through an
 * environment variable, is read by ServiceSettings and reaches the store through initialize. The
 * session sits in its own block, so the engine is gone before the search begins, while the log
 * capture and the folder outlive it.
 */
#include "ServiceFixture.h"

#include "platform/services/AdLoader.h"
#include "platform/services/AdSlot.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalAnalytics.h"
#include "platform/services/LocalComplianceKit.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/LocalServices.h"
#include "platform/services/RewardVideoAd.h"
#include "platform/services/RewardVideoAdListener.h"
#include "platform/services/ServiceSettings.h"

#include <cstdlib>

using namespace engine;
using namespace services_test;

namespace {

const std::string Token = "Zq8Wx2Ec4Rv6Tb1Yn3Um5Ik7Ol9Pa0Sd2Fg4Hj6K";

// Shows each ad as soon as it loads, so the player runs as well, and ignores errors.
struct IgnoreLoads : RewardVideoAdListener {
    void onError(int, const std::string&) override {}
    void onRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override { ad->showRewardVideoAd(); }
    void onExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd>) override {}
    void onRewardVideoCached() override {}
    void onRewardVideoCached(std::shared_ptr<RewardVideoAd>) override {}
};

// Runs every flow with a known token set and looks for it (or a long piece of it) in
// every log line and in every file the stand-ins wrote.
TEST(TokenSecrecyTest, TheTokenIsNeverLoggedOrWritten) {
    TempDir dir;
    ::setenv(ServiceSettings::TokenVariable, Token.c_str(), 1);
    LogCapture log;
    Log::setConsole(false);
    {
        // Has to run while the variable is set. It is cleared straight afterwards so that later
        // tests in the process do not pick it up.
        auto settings = ServiceSettings::load(std::string(HOPSPIRE_ASSETS_DIR) + "/settings/services.json");
        ::unsetenv(ServiceSettings::TokenVariable);
        ASSERT_TRUE(settings);
        // Compares lengths only, so a failure prints two numbers and not the token.
        ASSERT_EQ(settings->clientToken.size(), Token.size());

        Engine engine;
        auto services = addLocalServices(engine, dir.path(), false);
        services.ads->init(nullptr);
        services.store->initialize({settings->clientId, settings->clientToken, settings->serverUrl});
        services.compliance->init({settings->clientId, true, false}, [](int, const std::string&) {});
        services.analytics->setLogEnabled(true);
        services.analytics->start(settings->analyticsKey, settings->analyticsChannel);
        services.analytics->onEvent("GameStart");

        // Chains compliance to the sign-in as it needs the user's id, which is known only in this
        // callback.
        services.store->loginWithPermissions({}, [&](StoreResult<StoreUser> r) {
            if (r.ok()) services.compliance->startup(r.value().objectId, true);
        });
        // Lets the sign-in screen open before it is confirmed.
        runFrames(engine, 2);
        services.store->confirmSignIn();
        services.store->fetchProfile([](auto) {});
        services.ads->createAdLoader()->loadRewardVideoAd(
            AdSlotBuilder().setSlotId(settings->adSlots.quickBack).build(), std::make_shared<IgnoreLoads>(), true);
        services.ads->createAdLoader()->loadRewardVideoAd(AdSlotBuilder().setSlotId("bad").build(),
                                                          std::make_shared<IgnoreLoads>(), true);
        // 960 frames, to let the ad load and play for a good while before it is closed.
        runSeconds(engine, 16);
        services.ads->pressClose();
        runSeconds(engine, 1);
    }
    Log::setConsole(true);

    // 16 characters from index 10. Any text that holds the whole token holds this piece too, and
    // so does a cut one that still covers the middle.
    const std::string piece = Token.substr(10, 16);
    // An empty log would let the loop below pass without checking anything; the file count at the
    // end guards the folder search in the same way.
    ASSERT_FALSE(log.lines().empty());
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find(piece), std::string::npos) << l.text;
    int files = 0;
    for (auto& f : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!f.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(readFile(f.path()).find(piece), std::string::npos) << f.path();
    }
    EXPECT_GE(files, 2) << "the account and the analytics files were written";
}

} // namespace
