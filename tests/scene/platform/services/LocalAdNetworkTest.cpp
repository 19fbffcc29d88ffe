/*
 * Loads, shows and closes video ads on the engine's local ad network and checks which callbacks
 * arrive, in what order and when. A loader hands the ad to a load recorder, playback listeners are
 * attached to that ad, it is shown, and the test then presses the player's buttons itself. The
 * recorders write short words into one shared journal, so a single list comparison checks the
 * order and also that nothing extra came. Time moves only when frames are run, and callbacks show
 * up in the journal only after frames have run.
 */
#include "ServiceFixture.h"

#include "platform/services/AdLoader.h"
#include "platform/services/AdSlot.h"
#include "platform/services/AppDownloadListener.h"
#include "platform/services/FullScreenAdInteractionListener.h"
#include "platform/services/FullScreenVideoAd.h"
#include "platform/services/FullScreenVideoAdListener.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/RewardAdInteractionListener.h"
#include "platform/services/RewardAdPlayAgainController.h"
#include "platform/services/RewardVideoAd.h"
#include "platform/services/RewardVideoAdListener.h"

#include <gmock/gmock.h>

using namespace engine;
using namespace services_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Both ids have the nine digits the network demands. Two are needed where one test must tell
// separate ads or preloads apart.
const std::string Slot = "946801234";
const std::string OtherSlot = "946805678";

// Journals the answer to a load and keeps the ad, which is how tests get hold of it. The journal
// is held by reference and must outlive the recorder.
struct LoadRecorder : RewardVideoAdListener {
    Journal& j;
    std::shared_ptr<RewardVideoAd> ad;
    int errorCode = 0;
    explicit LoadRecorder(Journal& j) : j(j) {}
    void onError(int code, const std::string&) override {
        errorCode = code;
        j.add("error " + std::to_string(code));
    }
    void onRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> a) override {
        ad = a;
        j.add("loaded");
    }
    // Stores the ad just as the plain callback does but journals another word, so a test can tell
    // which of the two was called.
    void onExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> a) override {
        ad = a;
        j.add("express loaded");
    }
    void onRewardVideoCached() override { j.add("cached"); }
    // The two cached callbacks are overloads and get different words, because a successful load is
    // expected to call both, this one last.
    void onRewardVideoCached(std::shared_ptr<RewardVideoAd>) override { j.add("cached ad"); }
};

// The prefix lets two recorders share one journal: the first video writes "show" while the
// follow-up, built with "again ", writes "again show".
struct PlayRecorder : RewardAdInteractionListener {
    Journal& j;
    std::string p;
    PlayRecorder(Journal& j, std::string prefix) : j(j), p(std::move(prefix)) {}
    void onAdShow() override { j.add(p + "show"); }
    void onAdVideoBarClick() override { j.add(p + "bar"); }
    void onAdClose() override { j.add(p + "close"); }
    void onVideoSkip() override { j.add(p + "skip"); }
    void onVideoComplete() override { j.add(p + "complete"); }
    void onVideoError() override { j.add(p + "error"); }
    // Writes success and amount, so a granted reward of one reads "verify 1 1". The name, code and
    // last argument are ignored.
    void onRewardVerify(bool ok, int amount, const std::string&, int, float) override {
        j.add(p + "verify " + (ok ? "1" : "0") + " " + std::to_string(amount));
    }
    void onRewardArrived(bool ok, int, const std::map<std::string, std::string>&) override {
        j.add(p + std::string("arrived ") + (ok ? "1" : "0"));
    }
};

// Journals which follow-up is being asked about. With answer false it never calls reply, which
// stands for a controller that stays silent rather than one that refuses.
struct Controller : RewardAdPlayAgainController {
    Journal& j;
    bool answer;
    explicit Controller(Journal& j, bool answer) : j(j), answer(answer) {}
    void getPlayAgainCondition(int count, std::function<void(PlayAgainCondition)> reply) override {
        j.add("condition " + std::to_string(count));
        if (answer) reply({true, "coin", 1});
    }
};

// Gives each download state its own word, so an unexpected pause or failure would break the
// expected list.
struct DownloadRecorder : AppDownloadListener {
    Journal& j;
    explicit DownloadRecorder(Journal& j) : j(j) {}
    void onIdle() override { j.add("dl idle"); }
    void onDownloadActive(std::int64_t, std::int64_t, const std::string&, const std::string&) override {
        j.add("dl active");
    }
    void onDownloadPaused(std::int64_t, std::int64_t, const std::string&, const std::string&) override {
        j.add("dl paused");
    }
    void onDownloadFailed(std::int64_t, std::int64_t, const std::string&, const std::string&) override {
        j.add("dl failed");
    }
    void onDownloadFinished(std::int64_t, const std::string&, const std::string&) override { j.add("dl finished"); }
    void onInstalled(const std::string&, const std::string&) override { j.add("dl installed"); }
};

// One object serves as both load listener and playback listener, so a full-screen ad's whole life
// lands in a single recorder.
struct FullScreenRecorder : FullScreenVideoAdListener, FullScreenAdInteractionListener {
    Journal& j;
    std::shared_ptr<FullScreenVideoAd> ad;
    explicit FullScreenRecorder(Journal& j) : j(j) {}
    void onError(int code, const std::string&) override { j.add("error " + std::to_string(code)); }
    void onFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> a) override {
        ad = a;
        j.add("loaded");
    }
    // Unlike the plain load this does not keep the ad, so a slot wrongly served as express would
    // leave the pointer null and fail the test's assertion.
    void onExpressFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd>) override { j.add("express loaded"); }
    void onFullScreenVideoCached() override { j.add("cached"); }
    void onFullScreenVideoCached(std::shared_ptr<FullScreenVideoAd>) override { j.add("cached ad"); }
    void onAdShow() override { j.add("show"); }
    void onAdVideoBarClick() override { j.add("bar"); }
    void onAdClose() override { j.add("close"); }
    void onVideoComplete() override { j.add("complete"); }
    void onSkippedVideo() override { j.add("skip"); }
    void onVideoError() override { j.add("video error"); }
};

// Member order matters: the network and the journal are built from the engine, so it must be
// declared before them. The network is a system added to the engine, and the fixture holds just a
// reference.
class AdNetworkTest : public ::testing::Test {
protected:
    Engine engine;
    LocalAdNetwork& ads = engine.addSystem<LocalAdNetwork>(engine);
    Journal journal{engine};
    LogCapture log;

    void SetUp() override {
        Log::setConsole(false);
        // Loads fail with error 40001 on a network that was never initialised, so this comes
        // before every test body.
        ads.init(nullptr);
    }
    void TearDown() override { Log::setConsole(true); }

    AdSlot slot(const std::string& id) const {
        return AdSlotBuilder().setSlotId(id).setImageAcceptedSize(1080, 1920).setOrientation(AdOrientation::Horizontal).build();
    }
    // Returns at once with a recorder whose ad is still null. The caller has to run more than half
    // a second of frames before using it.
    std::shared_ptr<LoadRecorder> load(const std::string& id) {
        auto l = std::make_shared<LoadRecorder>(journal);
        ads.createAdLoader()->loadRewardVideoAd(slot(id), l, true);
        return l;
    }
    // Loads, attaches the playback listeners and shows; the journal then starts empty.
    std::shared_ptr<RewardVideoAd> loadAndShow(std::shared_ptr<RewardAdPlayAgainController> controller = nullptr) {
        auto l = load(Slot);
        runSeconds(engine, 0.7f);
        EXPECT_TRUE(l->ad);
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // reported above and passed on as null. Callers assert on the result.
        if (!l->ad) return nullptr;
        // The listeners go on before the show call, so that the first callback already has
        // somewhere to go. The second one hears the follow-up video only.
        l->ad->setRewardAdInteractionListener(std::make_shared<PlayRecorder>(journal, ""), true);
        l->ad->setAgainRewardAdInteractionListener(std::make_shared<PlayRecorder>(journal, "again "), true);
        if (controller) l->ad->setPlayAgainController(controller, true);
        journal.clear();
        l->ad->showRewardVideoAd();
        return l->ad;
    }
};

TEST_F(AdNetworkTest, SlotIdsMustBeNineDigits) {
    struct Case {
        std::string id;
        bool valid;
    };
    // Several bad ids are nine characters long, with a letter, a space or a minus sign, so
    // checking the length is not enough. The last starts with a full-width digit, which is not an
    // ASCII one. Nine zeros pass, because the form of the id is what counts.
    const Case cases[] = {{"946801234", true}, {"000000000", true},  {"94680123", false}, {"9468012345", false},
                          {"94680123a", false}, {" 94680123", false}, {"", false},       {"-46801234", false},
                          {"９46801234", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("slot \"" + c.id + "\"");
        EXPECT_EQ(LocalAdNetwork::isValidSlotId(c.id), c.valid);
        // The journal is shared by the whole loop, and the exact match below would otherwise see
        // the entries of earlier cases.
        journal.clear();
        auto l = load(c.id);
        runSeconds(engine, 0.7f);
        if (c.valid) {
            EXPECT_TRUE(l->ad);
            EXPECT_EQ(l->errorCode, 0);
        } else {
            EXPECT_FALSE(l->ad);
            EXPECT_EQ(l->errorCode, LocalAdNetwork::ErrorInvalidSlot);
            // The number is written out so that a change to the constant's value is noticed, which
            // the comparison with the constant itself would miss.
            EXPECT_THAT(journal.names(), ElementsAre("error 40004"));
        }
    }
}

TEST_F(AdNetworkTest, LoadAnswersAfterTheDelayInALaterFrame) {
    runFrames(engine, 1);
    int requestFrame = engine.frameCount();
    auto l = load(Slot);
    EXPECT_THAT(journal.names(), IsEmpty()) << "nothing may arrive inside the load call";
    // The two waits bracket the half-second delay: nothing after 0.45 s, everything after 0.7 s in
    // total.
    runSeconds(engine, 0.45f);
    EXPECT_THAT(journal.names(), IsEmpty()) << "a load takes half a second";
    runSeconds(engine, 0.25f);
    EXPECT_THAT(journal.names(), ElementsAre("loaded", "cached", "cached ad"));
    for (auto& h : journal.heard()) {
        // Strictly greater, so an answer delivered in the frame count of the request itself would
        // fail.
        EXPECT_GT(h.frame, requestFrame);
        EXPECT_TRUE(h.mainThread);
    }
}

TEST_F(AdNetworkTest, LoadFaults) {
    {
        SCOPED_TRACE("load error switched on");
        ads.setLoadError(true);
        auto l = load(Slot);
        runSeconds(engine, 0.7f);
        EXPECT_FALSE(l->ad);
        EXPECT_THAT(journal.names(), ElementsAre("error 20001"));
        ads.setLoadError(false);
    }
    {
        SCOPED_TRACE("network never initialised");
        // The fixture has already initialised its own network, so the uninitialised case needs a
        // second engine with its own network and journal.
        Engine other;
        auto& fresh = other.addSystem<LocalAdNetwork>(other);
        Journal j(other);
        auto l = std::make_shared<LoadRecorder>(j);
        fresh.createAdLoader()->loadRewardVideoAd(slot(Slot), l, true);
        runSeconds(other, 0.7f);
        EXPECT_THAT(j.names(), ElementsAre("error 40001"));
    }
}

TEST_F(AdNetworkTest, CompletedVideoReportsShowCompleteRewardThenClose) {
    auto ad = loadAndShow();
    ASSERT_TRUE(ad);
    // Showing opens the player state immediately, but the listener hears of it only once frames
    // run. That is why the state is already open while the journal is empty.
    EXPECT_THAT(journal.names(), IsEmpty());
    EXPECT_TRUE(ads.playerState().open);
    runFrames(engine, 2);
    EXPECT_THAT(journal.names(), ElementsAre("show"));
    EXPECT_FALSE(ads.pressClose()) << "no close button while the video plays";
    EXPECT_FALSE(ads.pressSkip()) << "no skip in the first seconds";
    EXPECT_FALSE(ads.playerState().skipVisible);
    // Two frames in, about 14.97 s remain and the counter still reads 15, so it does not round
    // down.
    EXPECT_EQ(ads.playerState().secondsLeft, 15);
    // Together with the two frames above this passes the end of the 15 s video. The reward is
    // reported at that point, before the player is closed, and only the close entry waits for the
    // button.
    runSeconds(engine, 15.1f);
    EXPECT_THAT(journal.names(), ElementsAre("show", "complete", "arrived 1", "verify 1 1"));
    EXPECT_TRUE(ads.playerState().closeVisible);
    EXPECT_TRUE(ads.pressClose());
    EXPECT_FALSE(ads.playerState().open);
    runFrames(engine, 2);
    EXPECT_THAT(journal.names(), ElementsAre("show", "complete", "arrived 1", "verify 1 1", "close"));
}

TEST_F(AdNetworkTest, SkippedVideoReportsSkipAndNoReward) {
    auto ad = loadAndShow();
    ASSERT_TRUE(ad);
    // 4.9 s and then 5.1 s bracket the moment at which skipping becomes possible.
    runSeconds(engine, 4.9f);
    EXPECT_FALSE(ads.pressSkip());
    runSeconds(engine, 0.2f);
    EXPECT_TRUE(ads.playerState().skipVisible);
    EXPECT_TRUE(ads.pressSkip());
    EXPECT_FALSE(ads.pressSkip()) << "one skip per video";
    // Runs to 17.1 s, beyond the video's full length, to show that a skipped video never reports
    // completion or a reward later on.
    runSeconds(engine, 12);
    EXPECT_TRUE(ads.pressClose());
    runFrames(engine, 2);
    EXPECT_THAT(journal.names(), ElementsAre("show", "skip", "close"));
}

TEST_F(AdNetworkTest, PlaybackErrorEndsTheVideoWithoutReward) {
    // Switched on before the ad is loaded and shown. The load itself still succeeds, since this
    // fault concerns playback.
    ads.setPlaybackError(true);
    auto ad = loadAndShow();
    ASSERT_TRUE(ad);
    runSeconds(engine, 1.2f);
    EXPECT_TRUE(ads.playerState().failed);
    EXPECT_TRUE(ads.pressClose());
    // The long run after closing would expose a completion or reward still pending from the 15 s
    // video.
    runSeconds(engine, 20);
    EXPECT_THAT(journal.names(), ElementsAre("show", "error", "close"));
}

TEST_F(AdNetworkTest, DisposingAPlayingAdSilencesIt) {
    auto ad = loadAndShow();
    ASSERT_TRUE(ad);
    // Lets the show callback through first, so that the single "show" expected below proves that
    // dispose() suppressed what would have followed, including a close.
    runFrames(engine, 2);
    ad->dispose();
    EXPECT_FALSE(ads.playerState().open);
    runSeconds(engine, 20);
    EXPECT_THAT(journal.names(), ElementsAre("show"));
    ad->showRewardVideoAd();
    EXPECT_TRUE(log.contains("[local ads] show on a disposed ad"));
}

TEST_F(AdNetworkTest, AnAdIsShownOnceAndOneAtATime) {
    auto first = loadAndShow();
    ASSERT_TRUE(first);
    first->showRewardVideoAd();
    EXPECT_TRUE(log.contains("[local ads] an ad is shown only once"));
    // Loading is allowed while the first ad is on screen; it is the show call that gets refused.
    auto second = load(OtherSlot);
    runSeconds(engine, 0.7f);
    ASSERT_TRUE(second->ad);
    second->ad->showRewardVideoAd();
    EXPECT_TRUE(log.contains("[local ads] another ad is on the screen"));
    auto names = journal.names();
    // Only the first ad has a playback listener, so this counts its two show calls. The refusal of
    // the second ad is seen in the log instead.
    EXPECT_EQ(std::count(names.begin(), names.end(), "show"), 1);
}

// When a video ends, the controller is asked whether another may follow, and the button appears
// only after it has replied with a yes. Without a reply the ad closes as usual.
TEST_F(AdNetworkTest, FollowUpVideoOnlyWhenTheControllerAllowsIt) {
    {
        SCOPED_TRACE("a controller that never answers");
        auto ad = loadAndShow(std::make_shared<Controller>(journal, false));
        runSeconds(engine, 15.2f);
        EXPECT_FALSE(ads.playerState().playAgainVisible);
        EXPECT_FALSE(ads.pressPlayAgain());
        EXPECT_TRUE(log.contains("[local ads] asking for follow-up video 1"));
        ads.pressClose();
        runFrames(engine, 2);
        EXPECT_THAT(journal.names(), ElementsAre("show", "complete", "arrived 1", "verify 1 1", "condition 1", "close"));
        ad->dispose();
    }
    {
        SCOPED_TRACE("a controller that allows one");
        auto ad = loadAndShow(std::make_shared<Controller>(journal, true));
        // Just past the 5 s skip limit. A skipped video leads to the question as well, so the
        // follow-up does not depend on the first reward.
        runSeconds(engine, 5.1f);
        ads.pressSkip();
        // Gives the question time to reach the controller and its reply time to make the button
        // visible.
        runFrames(engine, 2);
        EXPECT_TRUE(ads.playerState().playAgainVisible);
        EXPECT_TRUE(ads.pressPlayAgain());
        EXPECT_TRUE(ads.playerState().followUp);
        runSeconds(engine, 15.2f);
        ads.pressClose();
        runFrames(engine, 2);
        // The skipped first video earns nothing while the watched follow-up does. When it ends the
        // controller is asked again, now with count 2, and that offer is left unused. Closing
        // reports to the follow-up's listener first and then to the first one.
        EXPECT_THAT(journal.names(),
                    ElementsAre("show", "skip", "condition 1", "again show", "again complete", "again arrived 1",
                                "again verify 1 1", "condition 2", "again close", "close"));
    }
}

TEST_F(AdNetworkTest, DownloadBarReportsClickAndDownloadProgress) {
    auto l = load(Slot);
    runSeconds(engine, 0.7f);
    ASSERT_TRUE(l->ad);
    l->ad->setRewardAdInteractionListener(std::make_shared<PlayRecorder>(journal, ""), true);
    l->ad->setDownloadListener(std::make_shared<DownloadRecorder>(journal), true);
    journal.clear();
    EXPECT_FALSE(ads.pressDownloadBar()) << "no bar before the ad is on screen";
    l->ad->showRewardVideoAd();
    // Pressed in the same gap between frames as the show call, yet "show" is still journalled
    // before "bar": the callbacks keep the order of the calls.
    EXPECT_TRUE(ads.pressDownloadBar());
    // One second is enough for the whole pretend download, which goes from idle to installed
    // without a pause or failure.
    runSeconds(engine, 1);
    EXPECT_THAT(journal.names(), ElementsAre("show", "bar", "dl idle", "dl active", "dl finished", "dl installed"));
}

// Follows a full-screen ad both ways, watched and skipped. The journal is not cleared after
// loading, so the list covers load to close, and neither way brings a reward entry.
TEST_F(AdNetworkTest, FullScreenVideoOrder) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "watched");
        journal.clear();
        auto r = std::make_shared<FullScreenRecorder>(journal);
        ads.createAdLoader()->loadFullScreenVideoAd(
            AdSlotBuilder().setSlotId(Slot).setExpressViewAcceptedSize(400, 80).build(), r, true);
        runSeconds(engine, 0.7f);
        ASSERT_TRUE(r->ad);
        r->ad->setFullScreenVideoAdInteractionListener(r, true);
        r->ad->showFullScreenVideoAd();
        // The same limits as for reward videos: 5.1 s is just past the start of skipping and 15.1
        // s just past the end.
        runSeconds(engine, skip ? 5.1f : 15.1f);
        if (skip) EXPECT_TRUE(ads.pressSkip());
        runFrames(engine, 2);
        EXPECT_TRUE(ads.pressClose());
        runFrames(engine, 2);
        if (skip) EXPECT_THAT(journal.names(), ElementsAre("loaded", "cached", "cached ad", "show", "skip", "close"));
        else EXPECT_THAT(journal.names(), ElementsAre("loaded", "cached", "cached ad", "show", "complete", "close"));
        // Ends this round's ad before the next one loads. The recorder also lets go of it, since
        // the ad was itself given the recorder as a listener.
        r->ad->dispose();
        r->ad.reset();
    }
}

TEST_F(AdNetworkTest, MediaExtraTellsWhetherTheMaterialCameFromAPreload) {
    // The returned recorder is dropped on purpose; what matters is that this slot has been loaded
    // once before and its ad never shown.
    load(OtherSlot); // the start-up preload: loaded, never shown, dropped
    runSeconds(engine, 1);
    auto fromPreload = load(OtherSlot);
    // This slot has not been loaded before in this test, so it is the counter-example that must
    // report false.
    auto fresh = load(Slot);
    runSeconds(engine, 1);
    ASSERT_TRUE(fromPreload->ad && fresh->ad);
    auto a = fromPreload->ad->getMediaExtraInfo();
    auto b = fresh->ad->getMediaExtraInfo();
    EXPECT_EQ(a["materialMetaIsFromPreload"], "true");
    EXPECT_EQ(b["materialMetaIsFromPreload"], "false");
    // Checked first because std::stoll throws on an empty string, which would hide the real
    // failure.
    ASSERT_FALSE(b["expireTimestamp"].empty());
    // Expiry in milliseconds, after the engine's local clock now.
    EXPECT_GT(std::stoll(b["expireTimestamp"]), engine.localNow().toEpochSeconds() * 1000);
}

// The express slots are passed when the network is added, so the fixture's network cannot be used.
// The load call is the ordinary one; the slot alone decides which load callback is called.
TEST_F(AdNetworkTest, ExpressSlotsAreServedAsExpressAds) {
    Engine other;
    LocalAdOptions o;
    o.expressSlots = {Slot};
    auto& net = other.addSystem<LocalAdNetwork>(other, o);
    net.init(nullptr);
    Journal j(other);
    auto l = std::make_shared<LoadRecorder>(j);
    net.createAdLoader()->loadRewardVideoAd(slot(Slot), l, true);
    runSeconds(other, 1);
    EXPECT_THAT(j.names(), ElementsAre("express loaded", "cached", "cached ad"));
}

TEST_F(AdNetworkTest, InitResultArrivesLater) {
    Engine other;
    auto& net = other.addSystem<LocalAdNetwork>(other);
    Journal j(other);
    // The callback captures the journal by reference, so the journal has to live until the frames
    // below have run.
    net.init([&](bool ok, const std::string&) { j.add(ok ? "init ok" : "init failed"); });
    EXPECT_THAT(j.names(), IsEmpty());
    runFrames(other, 1);
    EXPECT_THAT(j.names(), IsEmpty()) << "a call made between frames belongs to the coming one";
    // The result comes with the second frame after the call, not the first, and on the main
    // thread.
    runFrames(other, 1);
    EXPECT_THAT(j.names(), ElementsAre("init ok"));
    EXPECT_TRUE(j.heard()[0].mainThread);
}

} // namespace
