/*
 * Plays the ad player and the sign-in screen through simulated touches and checks both what is on
 * screen and what the callers hear. A test finds an object by name, taps its centre through
 * Touchscreen and the EventSystem, and runs frames so that the services can answer. Results come
 * back in two ways: the object tree shows which buttons are active, and the journal or a result
 * list keeps the callbacks in order of arrival. Checks that need an answer therefore come after a
 * short run of frames.
 */
#include "ServiceFixture.h"

#include "platform/input/Touchscreen.h"
#include "platform/render/RenderContext.h"
#include "platform/services/AdLoader.h"
#include "platform/services/AdSlot.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/LocalServices.h"
#include "platform/services/RewardAdInteractionListener.h"
#include "platform/services/RewardVideoAd.h"
#include "platform/services/RewardVideoAdListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace services_test;
using ::testing::ElementsAre;

namespace {

// One object is both load listener and interaction listener, so the tests pass the same shared
// pointer to both calls. Loading only stores the ad; the test attaches the listener and then calls
// showRewardVideoAd itself, so that "show" reaches the journal. Callbacks with empty bodies leave
// no trace there.
struct ShowOnLoad : RewardVideoAdListener, RewardAdInteractionListener {
    Journal& j;
    std::shared_ptr<RewardVideoAd> ad;
    explicit ShowOnLoad(Journal& j) : j(j) {}
    void onError(int, const std::string&) override {}
    void onRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> a) override { ad = a; }
    void onExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd>) override {}
    void onRewardVideoCached() override {}
    void onRewardVideoCached(std::shared_ptr<RewardVideoAd>) override {}
    void onAdShow() override { j.add("show"); }
    void onAdVideoBarClick() override { j.add("bar"); }
    void onAdClose() override { j.add("close"); }
    void onVideoSkip() override { j.add("skip"); }
    void onVideoComplete() override { j.add("complete"); }
    void onVideoError() override { j.add("error"); }
    void onRewardVerify(bool, int, const std::string&, int, float) override {}
    void onRewardArrived(bool, int, const std::map<std::string, std::string>&) override {}
};

class OverlayTest : public ::testing::Test {
protected:
    // Members are built top down and destroyed bottom up: the folder outlives the engine that
    // works in it, and touch exists before its address goes to the EventSystem.
    TempDir dir;
    Engine engine;
    Touchscreen& touch = engine.addSystem<Touchscreen>();
    RenderContext& render = engine.addSystem<RenderContext>();
    ui::EventSystem& events = engine.addSystem<ui::EventSystem>(&touch);
    LocalServices services = addLocalServices(engine, dir.path());
    Journal journal{engine};

    // Clicks like the harness: the first active object whose path ends with the name.
    bool click(const std::string& name) {
        SceneObject* o = engine.findByPathSuffix(name);
        if (!o) return false;
        auto centre = ui::screenCenterOf(*o);
        if (!centre) return false;
        // Both phases are queued before the single frame runs, so press and release arrive
        // together as one complete tap.
        touch.queue({Touchscreen::Phase::Began, *centre});
        touch.queue({Touchscreen::Phase::Ended, *centre});
        runFrames(engine, 1);
        return true;
    }
    bool visible(const std::string& name) { return engine.findByPathSuffix(name) != nullptr; }
};

TEST_F(OverlayTest, AdPlayerButtonsDriveTheVideo) {
    services.ads->init(nullptr);
    runFrames(engine, 1);
    EXPECT_FALSE(visible("adSkipBtn")) << "nothing on screen before an ad plays";
    auto rec = std::make_shared<ShowOnLoad>(journal);
    services.ads->createAdLoader()->loadRewardVideoAd(AdSlotBuilder().setSlotId("946801234").build(), rec, true);
    // 42 frames, enough for the load to be answered; rec->ad stays null until then.
    runSeconds(engine, 0.7f);
    ASSERT_TRUE(rec->ad);
    rec->ad->setRewardAdInteractionListener(rec, true);
    rec->ad->showRewardVideoAd();
    runFrames(engine, 2);

    auto* countdown = engine.findByPathSuffix("AdPlayerOverlay/adScreen/adCountdown");
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->getComponent<ui::Text>()->text, "15s");
    EXPECT_FALSE(visible("adSkipBtn"));
    EXPECT_FALSE(visible("adCloseBtn"));
    // 306 frames on top of the first 2 make 308 / 60 = 5.13 s, which leaves about 9.87 of the 15 s
    // and shows as 10s. The skip button has appeared by then.
    runSeconds(engine, 5.1f);
    EXPECT_EQ(countdown->getComponent<ui::Text>()->text, "10s");
    ASSERT_TRUE(click("adSkipBtn"));
    runFrames(engine, 1);
    EXPECT_FALSE(visible("adSkipBtn"));
    ASSERT_TRUE(click("adCloseBtn"));
    runFrames(engine, 2);
    EXPECT_FALSE(visible("adCloseBtn"));
    // The overlay is hidden on close, not destroyed. findByPath still returns it while inactive,
    // unlike the suffix lookup behind visible().
    EXPECT_FALSE(engine.findByPath("AdPlayerOverlay")->activeSelf());
    // A skipped video does not report "complete".
    EXPECT_THAT(journal.names(), ElementsAre("show", "skip", "close"));
    rec->ad->dispose(); // as the game does on close
}

TEST_F(OverlayTest, AdPlayerCoversTheGameUi) {
    // A game button right where the skip button sits, on an ordinary canvas.
    auto& gameCanvas = engine.createObject("GameCanvas");
    gameCanvas.addComponent<ui::RectTransform>();
    // The ad must be hit first even against a game canvas with this order.
    gameCanvas.addComponent<ui::Canvas>().sortingOrder = 100;
    gameCanvas.addComponent<ui::GraphicRaycaster>();
    auto& under = engine.createObject("gameBtn", &gameCanvas);
    auto& rt = under.addComponent<ui::RectTransform>();
    // The button becomes as large as its canvas, so it lies beneath the ad's buttons wherever they
    // are placed.
    rt.stretchToParent();
    under.addComponent<ui::Image>();
    int gameClicks = 0;
    under.addComponent<ui::Button>().addListener(this, [&] { ++gameClicks; });

    services.ads->init(nullptr);
    auto rec = std::make_shared<ShowOnLoad>(journal);
    services.ads->createAdLoader()->loadRewardVideoAd(AdSlotBuilder().setSlotId("946801234").build(), rec, true);
    runSeconds(engine, 0.7f);
    ASSERT_TRUE(rec->ad);
    rec->ad->setRewardAdInteractionListener(rec, true);
    rec->ad->showRewardVideoAd();
    runSeconds(engine, 6);
    ASSERT_TRUE(click("adSkipBtn"));
    // click returns true once the object is found and has a centre, whoever receives the tap, so
    // gameClicks is the real check.
    ASSERT_TRUE(click("adScreen"));
    EXPECT_EQ(gameClicks, 0) << "taps on the ad never reach the game";
    ASSERT_TRUE(click("adCloseBtn"));
    // The same button now counts, which shows that the zero above came from the ad covering it and
    // not from a button that could never be hit.
    ASSERT_TRUE(click("gameBtn"));
    EXPECT_EQ(gameClicks, 1) << "the game is reachable again once the ad closed";
    rec->ad->dispose();
}

TEST_F(OverlayTest, SignInScreenConfirmsOrCancels) {
    services.store->initialize({"hs1z4f7d5o8k8p4s2k", Secret(), "https://example.invalid"});
    std::vector<std::string> results;
    // Each login adds one entry to results when the store answers; the single frame lets the
    // screen open.
    auto login = [&] {
        services.store->loginWithPermissions({}, [&](StoreResult<StoreUser> r) {
            results.push_back(r.ok() ? "signed in" : "failed " + std::to_string(r.error().code));
        });
        runFrames(engine, 1);
    };
    EXPECT_FALSE(visible("signInBtn"));
    login();
    auto* signIn = engine.findByPathSuffix("signInBtn");
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->find("label")->getComponent<ui::Text>()->text, "登录");
    ASSERT_TRUE(click("signInCancelBtn"));
    // 18 frames for the answer to arrive and the screen to close.
    runSeconds(engine, 0.3f);
    EXPECT_FALSE(visible("signInBtn"));
    login();
    ASSERT_TRUE(click("signInBtn"));
    runSeconds(engine, 0.3f);
    EXPECT_FALSE(visible("signInCancelBtn"));
    EXPECT_THAT(results, ElementsAre("failed 80002", "signed in"));
}

} // namespace
