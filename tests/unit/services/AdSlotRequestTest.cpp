/*
 * Checks which slot settings the helper sends to an ad network for each kind of load, and how
 * often it makes a loader or asks for permissions. A recording network is added to a real engine
 * as a system, and the helper is then built on that engine, so its loads end up in the network's
 * request list. No listener is called back, so only the asking side is tested. The tests read the
 * list and two counters afterwards.
 */
#include "core/AdsData.h"
#include "core/Game.h"
#include "core/TConstant.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/services/AdLoader.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AdSlot.h"
#include "services/CSJHelper.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using engine::AdOrientation;
using engine::AdSlot;

namespace {

// An ad network that only records what it is asked for and never answers.
struct RecordingNetwork : engine::EngineSystem, engine::AdNetwork {
    struct Request {
        AdSlot slot;
        bool rewarded;
        // True only when the load asked for main-thread callbacks and also passed a listener, so
        // one check covers both.
        bool mainThread;
    };
    struct Loader : engine::AdLoader {
        // Points back to the network that made the loader, which must outlive each loader the
        // helper holds.
        RecordingNetwork& n;
        explicit Loader(RecordingNetwork& net) : n(net) {}
        void loadRewardVideoAd(const AdSlot& slot, std::shared_ptr<engine::RewardVideoAdListener> l, bool main) override {
            n.requests.push_back({slot, true, main && l});
        }
        void loadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<engine::FullScreenVideoAdListener> l,
                                   bool main) override {
            n.requests.push_back({slot, false, main && l});
        }
    };
    void init(std::function<void(bool, const std::string&)>) override {}
    bool isInitialized() const override { return true; }
    std::shared_ptr<engine::AdLoader> createAdLoader() override {
        // Each call gives a new loader, so this count tells whether the helper kept its first one.
        ++loadersMade;
        return std::make_shared<Loader>(*this);
    }
    void requestPermissionIfNecessary() override { ++permissionRequests; }

    std::vector<Request> requests;
    int loadersMade = 0;
    int permissionRequests = 0;
};

using Size = std::optional<std::pair<float, float>>;
// Turns the slot's size into an optional pair, so that "no size" and a given size can be compared
// by one equality check.
Size sizeOf(const std::optional<AdSlot::Size>& s) {
    if (!s) return std::nullopt;
    return std::make_pair(s->width, s->height);
}

// Each kind of load asks for exactly the slot settings the network is known to serve.
TEST(AdSlotRequest, EachLoadAsksForItsSlotSettings) {
    hopspire::AdsData offer;
    // The two offer cases expect this id back, while the preload case expects a fixed one that
    // does not come from the offer.
    offer.csj.androidSlotID = hopspire::TConstant::CSJSlotID::Android::LiftID();
    struct Case {
        const char* name;
        std::function<void(hopspire::CSJHelper&)> load;
        std::string slotId;
        bool rewarded;
        Size express;
        std::optional<std::string> userId, mediaExtra;
    } cases[] = {
        {"preload", [](hopspire::CSJHelper& h) { h.PreloadSetAuth(); },
         hopspire::TConstant::CSJSlotID::Android::QuickBackID(), true, std::nullopt, "preload", std::nullopt},
        {"rewarded", [&](hopspire::CSJHelper& h) { h.LoadRewardAd(offer); }, offer.csj.androidSlotID, true,
         std::nullopt, "user123", "media_extra"},
        {"full screen", [&](hopspire::CSJHelper& h) { h.LoadFullScreenVideoAd(offer); }, offer.csj.androidSlotID,
         false, std::make_pair(400.0f, 80.0f), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case: the list and counters start empty, so entry 0 belongs to
        // this case.
        engine::Engine eng;
        auto& net = eng.addSystem<RecordingNetwork>();
        hopspire::CSJHelper helper(eng);
        c.load(helper);
        // Must abort on failure, because the next line reads entry 0.
        ASSERT_EQ(net.requests.size(), 1u);
        const auto& r = net.requests[0];
        EXPECT_EQ(r.slot.slotId, c.slotId);
        EXPECT_EQ(r.rewarded, c.rewarded);
        EXPECT_TRUE(r.mainThread) << "callbacks must come on the main thread";
        EXPECT_TRUE(r.slot.supportDeepLink);
        EXPECT_EQ(sizeOf(r.slot.expressViewSize), c.express);
        EXPECT_EQ(sizeOf(r.slot.imageSize), Size(std::make_pair(1080.0f, 1920.0f)));
        EXPECT_EQ(r.slot.userId, c.userId);
        EXPECT_EQ(r.slot.mediaExtra, c.mediaExtra);
        EXPECT_EQ(r.slot.orientation, AdOrientation::Horizontal);
        EXPECT_EQ(net.permissionRequests, 1);
    }
}

// The loader is made once and kept; permissions are asked for on every load.
TEST(AdSlotRequest, TheLoaderIsKeptAndPermissionsAskedEachTime) {
    engine::Engine eng;
    auto& net = eng.addSystem<RecordingNetwork>();
    hopspire::CSJHelper helper(eng);
    hopspire::AdsData offer;
    offer.csj.androidSlotID = "946801234";
    helper.PreloadSetAuth();
    helper.LoadRewardAd(offer);
    helper.LoadRewardAd(offer);
    EXPECT_EQ(net.loadersMade, 1);
    // One preload and two rewarded loads make three permission calls and three requests through
    // one loader.
    EXPECT_EQ(net.permissionRequests, 3);
    EXPECT_EQ(net.requests.size(), 3u);
}

TEST(AdSlotRequest, AnOfferMissingIsAnErrorNotACrash) {
    engine::Engine eng;
    auto& net = eng.addSystem<RecordingNetwork>();
    hopspire::CSJHelper helper(eng);
    // The error is expected, so it is kept off the console; the capture still counts it. The
    // switch is static and outlives this test, hence the reset below.
    engine::Log::setConsole(false);
    engine::LogCapture log;
    // Here the offer is passed as a shared pointer, and an empty one means there is no offer. It
    // must be logged once and must not reach the loader.
    helper.LoadRewardAd(std::shared_ptr<hopspire::AdsData>());
    engine::Log::setConsole(true);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(net.requests.empty());
    EXPECT_EQ(helper.CurAdsData(), nullptr);
}

} // namespace
