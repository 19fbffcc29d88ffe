/*
 * Simulates a video ad network inside the engine. A loader posts its answer to a deferred queue,
 * and a successful load wraps a new AdRecord in a handle for the game. Showing that handle starts
 * the single Playback, which perFrame advances by the engine clock and the press methods steer.
 * Listener events go through emit into the same queue, while refreshView turns the playback into
 * the state the overlay draws. Handles, loaders and records hold the network weakly, so they may
 * outlive it and then do nothing.
 */
#include "platform/services/LocalAdNetwork.h"

#include "platform/services/LocalServiceFaults.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/AdLoader.h"
#include "platform/services/AdSlot.h"
#include "platform/services/AppDownloadListener.h"
#include "platform/services/DeferredCalls.h"
#include "platform/services/FullScreenAdInteractionListener.h"
#include "platform/services/FullScreenVideoAd.h"
#include "platform/services/FullScreenVideoAdListener.h"
#include "platform/services/RewardAdInteractionListener.h"
#include "platform/services/RewardAdPlayAgainController.h"
#include "platform/services/RewardVideoAd.h"
#include "platform/services/RewardVideoAdListener.h"

#include <cmath>
#include <map>
#include <optional>

namespace engine {

namespace {

// Seconds between the loaded callback and the cached callbacks.
constexpr float CacheDelay = 0.1f;
constexpr int RewardAmount = 1;
const char* const RewardName = "reward";

// One loaded ad, shared by the game's handle and the player.
struct AdRecord {
    // Weak because the network's playback holds the record strongly; a strong pointer back would
    // keep both alive for as long as an ad is on the screen.
    std::weak_ptr<LocalAdNetwork::Impl> network;
    bool rewarded = true;
    AdSlot slot;
    std::map<std::string, std::string> mediaExtra;
    std::shared_ptr<RewardAdInteractionListener> interaction;
    std::shared_ptr<RewardAdInteractionListener> again;
    std::shared_ptr<FullScreenAdInteractionListener> fullScreenInteraction;
    std::shared_ptr<AppDownloadListener> download;
    std::shared_ptr<RewardAdPlayAgainController> playAgain;
    // Never goes back to false. It blocks a second show and tells the destructor that the material
    // has been used.
    bool shown = false;
    bool disposed = false;
    bool downloadStarted = false;
    ~AdRecord();
};

// Returns true when the caller must stop, having logged the refused action.
bool refuseDisposed(const AdRecord& r, const char* what) {
    if (!r.disposed) return false;
    Log::error(std::string("[local ads] ") + what + " on a disposed ad");
    return true;
}

} // namespace

// Held by shared_ptr so that handles, loaders and posted calls can take weak references and find
// out whether the network still exists.
struct LocalAdNetwork::Impl : std::enable_shared_from_this<Impl> {
    Impl(Engine& e, LocalAdOptions o) : engine(e), options(std::move(o)), calls(e) {}

    struct Playback {
        std::shared_ptr<AdRecord> ad;
        double startedAt = 0;
        bool playing = true;
        // Copied from playbackError when a video starts, so switching the fault during a video
        // affects only the next one.
        bool failPlanned = false;
        bool failed = false;
        bool followUp = false;
        int followUpsPlayed = 0;
        bool playAgainOffered = false;
        // Number of the latest follow-up question, or 0 before one is asked. Real numbers start at
        // 1, so an answer meant for an earlier playback cannot match a new one.
        std::uint64_t askSerial = 0;
    };

    Engine& engine;
    LocalAdOptions options;
    DeferredCalls calls;
    bool initialized = false;
    bool loadError = false;
    bool playbackError = false;
    bool timeout = false;
    int permissionRequests = 0;
    // Loaded material not yet shown, by slot: the next load of that slot serves it.
    std::map<std::string, int> spareMaterial;
    // Stays set after the video ends, with playing false, until the ad is closed or disposed.
    // While it is set no other ad can be shown.
    std::optional<Playback> playback;
    AdPlayerState state;
    AdPlayerView* view = nullptr;
    std::uint64_t nextAskSerial = 1;

    double now() const { return engine.realtimeSinceStartup(); }

    // Called when a load is delivered, not when it is requested, so the spare count and the expiry
    // time are those of delivery.
    std::shared_ptr<AdRecord> makeRecord(bool rewarded, const AdSlot& slot) {
        auto r = std::make_shared<AdRecord>();
        r->network = weak_from_this();
        r->rewarded = rewarded;
        r->slot = slot;
        int& spare = spareMaterial[slot.slotId];
        bool fromPreload = spare > 0;
        if (fromPreload) --spare;
        // Expiry lies 30 minutes ahead, in milliseconds: a local time of 1000 s gives (1000 +
        // 1800) * 1000 = 2800000.
        auto expireMs = (engine.localNow().toEpochSeconds() + 30 * 60) * 1000;
        r->mediaExtra = {{"expireTimestamp", std::to_string(expireMs)},
                         {"materialMetaIsFromPreload", fromPreload ? "true" : "false"}};
        return r;
    }

    // An error the load request earns, if any, with the delay it comes after.
    std::optional<std::pair<int, std::string>> loadFault(const AdSlot& slot) const {
        // The first match wins, so the order matters: with both the timeout and the load error
        // switched on, a valid slot answers ErrorTimeout.
        if (!initialized) return {{ErrorNotInitialized, "ad network is not initialised"}};
        if (!isValidSlotId(slot.slotId))
            return {{ErrorInvalidSlot, "invalid slot id \"" + slot.slotId + "\": a slot id is nine digits"}};
        if (timeout) return {{ErrorTimeout, "the ad request for slot " + slot.slotId + " timed out"}};
        if (loadError) return {{ErrorNoFill, "no ad available for slot " + slot.slotId}};
        return std::nullopt;
    }

    // --- playback events, delivered a frame later to the listener of what is playing
    template <class RewardFn, class FullFn>
    void emit(const std::shared_ptr<AdRecord>& ad, bool followUp, RewardFn onReward, FullFn onFull) {
        // The closure keeps the record alive, but the listener is looked up only on delivery. A
        // listener set after the event was posted still hears it, and an ad disposed in between
        // hears nothing.
        calls.post([ad, followUp, onReward, onFull] {
            if (ad->disposed) return;
            if (ad->rewarded) {
                auto& l = followUp ? ad->again : ad->interaction;
                if (l) onReward(*l);
            } else if (ad->fullScreenInteraction) {
                onFull(*ad->fullScreenInteraction);
            }
        });
    }

    void show(const std::shared_ptr<AdRecord>& ad) {
        if (refuseDisposed(*ad, "show")) return;
        if (ad->shown) {
            Log::error("[local ads] an ad is shown only once");
            return;
        }
        if (playback) {
            Log::error("[local ads] another ad is on the screen");
            return;
        }
        // Set only once every refusal is past, so an ad turned away because another is on the
        // screen can still be shown later.
        ad->shown = true;
        playback = Playback{ad, now(), true, playbackError};
        emit(ad, false, [](RewardAdInteractionListener& l) { l.onAdShow(); },
             [](FullScreenAdInteractionListener& l) { l.onAdShow(); });
        refreshView();
    }

    // Needs a playback to be set. It stops the video but leaves the playback open, so the overlay
    // can offer the close button and perhaps a follow-up.
    void ended(bool completed) {
        auto& p = *playback;
        p.playing = false;
        if (completed) {
            // Completion and both reward callbacks share one posted call, so they reach the
            // listener in this order within the same frame.
            emit(p.ad, p.followUp,
                 [](RewardAdInteractionListener& l) {
                     l.onVideoComplete();
                     l.onRewardArrived(true, 0, {{"rewardName", RewardName},
                                                 {"rewardAmount", std::to_string(RewardAmount)}});
                     l.onRewardVerify(true, RewardAmount, RewardName, 0, 1.0f);
                 },
                 [](FullScreenAdInteractionListener& l) { l.onVideoComplete(); });
        } else {
            emit(p.ad, p.followUp, [](RewardAdInteractionListener& l) { l.onVideoSkip(); },
                 [](FullScreenAdInteractionListener& l) { l.onSkippedVideo(); });
        }
        // Asked after a skipped video as well as a completed one; failed() does not ask.
        askPlayAgain();
    }

    void failed() {
        auto& p = *playback;
        p.playing = false;
        p.failed = true;
        emit(p.ad, p.followUp, [](RewardAdInteractionListener& l) { l.onVideoError(); },
             [](FullScreenAdInteractionListener& l) { l.onVideoError(); });
    }

    // A rewarded video that ended asks the game whether a follow-up may be offered.
    void askPlayAgain() {
        auto& p = *playback;
        if (!p.ad->rewarded || !p.ad->playAgain) return;
        // Counts from 1: after the first video followUpsPlayed is 0 and the game is asked about
        // follow-up 1, and after that follow-up about 2.
        int count = p.followUpsPlayed + 1;
        p.askSerial = nextAskSerial++;
        Log::info("[local ads] asking for follow-up video " + std::to_string(count));
        // The game may keep the answer callback for as long as it likes, so the callback must not
        // keep the network alive.
        std::weak_ptr<Impl> self = weak_from_this();
        auto ad = p.ad;
        std::uint64_t serial = p.askSerial;
        calls.post([self, ad, count, serial] {
            if (ad->disposed || !ad->playAgain) return;
            ad->playAgain->getPlayAgainCondition(count, [self, serial](PlayAgainCondition c) {
                auto impl = self.lock();
                // An answer may come late. It is dropped if the network is gone, the ad was
                // closed, a newer question was asked or a video is already playing again.
                if (!impl || !impl->playback || impl->playback->askSerial != serial || impl->playback->playing) return;
                if (!c.allowed) return;
                impl->playback->playAgainOffered = true;
                Log::info("[local ads] follow-up video offered");
                impl->refreshView();
            });
        });
    }

    void advance() {
        if (!playback || !playback->playing) return;
        double elapsed = now() - playback->startedAt;
        // The failure is tested first, so it wins when both moments have passed in one frame. The
        // 1e-4 absorbs clock rounding: with a limit of 1 s, 0.99995 s already counts.
        if (playback->failPlanned && elapsed + 1e-4 >= options.playbackErrorAfterSeconds) failed();
        else if (elapsed + 1e-4 >= options.videoSeconds) ended(true);
    }

    bool skipOffered() const {
        return playback && playback->playing && now() - playback->startedAt + 1e-4 >= options.skipAfterSeconds;
    }

    // Rebuilds the whole state from the playback; without one the default state, a closed player,
    // results.
    void refreshView() {
        AdPlayerState s;
        if (playback) {
            auto& p = *playback;
            s.open = true;
            s.rewarded = p.ad->rewarded;
            s.followUp = p.followUp;
            s.failed = p.failed;
            if (p.playing) {
                double left = options.videoSeconds - (now() - p.startedAt);
                // Rounds up so that the countdown shows 15 with 14.8 s left. Taking off 1e-4 keeps
                // 14.00005 s at 14 instead of jumping back to 15.
                s.secondsLeft = left > 0 ? static_cast<int>(std::ceil(left - 1e-4)) : 0;
            }
            s.skipVisible = skipOffered();
            s.closeVisible = !p.playing;
            s.playAgainVisible = !p.playing && p.playAgainOffered;
        }
        // This runs every frame, but the view is told only of changes, such as a new countdown
        // second.
        if (s == state) return;
        state = s;
        if (view) view->showState(state);
    }

    // Takes a disposed ad off the screen. No close event is posted, because emit delivers nothing
    // for a disposed ad.
    void stopIfPlaying(const AdRecord* ad) {
        if (playback && playback->ad.get() == ad) {
            playback.reset();
            refreshView();
        }
    }
};

// Defined after Impl because it needs the complete type. It runs when the last handle, posted call
// or playback lets go: an unshown ad adds one spare, and the next load of that slot then reports
// materialMetaIsFromPreload as "true".
AdRecord::~AdRecord() {
    // Material fetched but never shown stays on the device for the next load of its slot.
    if (!shown)
        if (auto n = network.lock()) ++n->spareMaterial[slot.slotId];
}

namespace {

// A thin handle over the shared record. The main-thread flags are ignored, since callbacks run
// from perFrame whatever the flag says.
class LocalRewardVideoAd : public RewardVideoAd {
public:
    explicit LocalRewardVideoAd(std::shared_ptr<AdRecord> r) : r_(std::move(r)) {}
    ~LocalRewardVideoAd() override = default;

    std::map<std::string, std::string> getMediaExtraInfo() const override { return r_->mediaExtra; }
    void setRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l, bool) override {
        if (!refuseDisposed(*r_, "set listener")) r_->interaction = std::move(l);
    }
    void setAgainRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l, bool) override {
        if (!refuseDisposed(*r_, "set listener")) r_->again = std::move(l);
    }
    void setDownloadListener(std::shared_ptr<AppDownloadListener> l, bool) override {
        if (!refuseDisposed(*r_, "set listener")) r_->download = std::move(l);
    }
    void setPlayAgainController(std::shared_ptr<RewardAdPlayAgainController> c, bool) override {
        if (!refuseDisposed(*r_, "set controller")) r_->playAgain = std::move(c);
    }
    void showRewardVideoAd() override {
        if (auto n = r_->network.lock()) n->show(r_);
    }
    void dispose() override { disposeRecord(r_); }
    bool isDisposed() const override { return r_->disposed; }

    // Static so that the full-screen handle can share it. A second dispose does nothing.
    static void disposeRecord(const std::shared_ptr<AdRecord>& r) {
        if (r->disposed) return;
        // Set first, so that events already queued for this ad are dropped on delivery.
        r->disposed = true;
        if (auto n = r->network.lock()) n->stopIfPlaying(r.get());
        // Listeners often hold the ad themselves; letting go of them breaks that cycle. A
        // download under way keeps its listener in the calls already posted.
        r->interaction.reset();
        r->again.reset();
        r->fullScreenInteraction.reset();
        r->playAgain.reset();
        r->download.reset();
    }

private:
    std::shared_ptr<AdRecord> r_;
};

class LocalFullScreenVideoAd : public FullScreenVideoAd {
public:
    explicit LocalFullScreenVideoAd(std::shared_ptr<AdRecord> r) : r_(std::move(r)) {}

    void setFullScreenVideoAdInteractionListener(std::shared_ptr<FullScreenAdInteractionListener> l, bool) override {
        if (!refuseDisposed(*r_, "set listener")) r_->fullScreenInteraction = std::move(l);
    }
    void setDownloadListener(std::shared_ptr<AppDownloadListener> l, bool) override {
        if (!refuseDisposed(*r_, "set listener")) r_->download = std::move(l);
    }
    void showFullScreenVideoAd() override {
        if (auto n = r_->network.lock()) n->show(r_);
    }
    void dispose() override { LocalRewardVideoAd::disposeRecord(r_); }
    bool isDisposed() const override { return r_->disposed; }

private:
    std::shared_ptr<AdRecord> r_;
};

// Holds the network weakly; once the network is gone, a load returns without calling its listener.
class LocalAdLoader : public AdLoader {
public:
    explicit LocalAdLoader(std::weak_ptr<LocalAdNetwork::Impl> n) : n_(std::move(n)) {}

    void loadRewardVideoAd(const AdSlot& slot, std::shared_ptr<RewardVideoAdListener> listener, bool) override {
        // The shared load template decides timing and faults; these lambdas only map its results
        // to the callbacks of this ad kind.
        load<LocalRewardVideoAd>(slot, std::move(listener), true, [](auto& l, auto ad, bool express) {
            if (express) l.onExpressRewardVideoAdLoad(ad);
            else l.onRewardVideoAdLoad(ad);
        }, [](auto& l, auto ad) {
            l.onRewardVideoCached();
            l.onRewardVideoCached(ad);
        });
    }

    void loadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<FullScreenVideoAdListener> listener, bool) override {
        load<LocalFullScreenVideoAd>(slot, std::move(listener), false, [](auto& l, auto ad, bool express) {
            if (express) l.onExpressFullScreenVideoAdLoad(ad);
            else l.onFullScreenVideoAdLoad(ad);
        }, [](auto& l, auto ad) {
            l.onFullScreenVideoCached();
            l.onFullScreenVideoCached(ad);
        });
    }

private:
    // One load for both kinds: a fault answers with an error (no-fill after the usual delay),
    // otherwise the ad arrives after the load delay and is cached a moment later.
    template <class Ad, class Listener, class Loaded, class Cached>
    void load(const AdSlot& slot, std::shared_ptr<Listener> listener, bool rewarded, Loaded loaded, Cached cached) {
        auto n = n_.lock();
        if (!n) return;
        if (!listener) {
            Log::error("[local ads] a load needs a listener");
            return;
        }
        // Faults are judged at the time of the request. Switching one on or off afterwards does
        // not change a load already under way.
        if (auto fault = n->loadFault(slot)) {
            float delay = fault->first == LocalAdNetwork::ErrorNoFill    ? n->options.loadDelay
                          : fault->first == LocalAdNetwork::ErrorTimeout ? LocalServiceFaults::TimeoutSeconds
                                                                         : 0.0f;
            n->calls.post([listener, fault] { listener->onError(fault->first, fault->second); }, delay);
            return;
        }
        bool express = n->options.expressSlots.count(slot.slotId) > 0;
        std::weak_ptr<LocalAdNetwork::Impl> weak = n_;
        // The slot is captured by value because the caller's reference may be gone when this runs.
        n->calls.post([weak, slot, listener, express, rewarded, loaded, cached] {
            auto n = weak.lock();
            if (!n) return;
            auto ad = std::make_shared<Ad>(n->makeRecord(rewarded, slot));
            loaded(*listener, ad, express);
            // Posted from within the loaded step, so the cached callbacks always follow it: with
            // the default delay, no earlier than about 0.5 s and 0.6 s after the request.
            n->calls.post([listener, ad, cached] { cached(*listener, ad); }, CacheDelay);
        }, n->options.loadDelay);
    }

    std::weak_ptr<LocalAdNetwork::Impl> n_;
};

} // namespace

// Impl must be created through make_shared, or weak_from_this would give records an empty pointer.
LocalAdNetwork::LocalAdNetwork(Engine& engine, LocalAdOptions options)
    : impl_(std::make_shared<Impl>(engine, std::move(options))) {}

LocalAdNetwork::~LocalAdNetwork() = default;

void LocalAdNetwork::init(std::function<void(bool, const std::string&)> result) {
    // Takes effect at once, so loads are accepted before the result callback has run.
    impl_->initialized = true;
    if (result) impl_->calls.post([result] { result(true, "local ad network ready"); });
}

bool LocalAdNetwork::isInitialized() const { return impl_->initialized; }

std::shared_ptr<AdLoader> LocalAdNetwork::createAdLoader() { return std::make_shared<LocalAdLoader>(impl_); }

// A desktop has nothing to grant; the request is only counted.
void LocalAdNetwork::requestPermissionIfNecessary() { ++impl_->permissionRequests; }

// Only the ASCII digits count: "123456789" passes, while "12345678" and "12345678a" do not.
bool LocalAdNetwork::isValidSlotId(std::string_view id) {
    if (id.size() != 9) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

void LocalAdNetwork::setLoadError(bool on) { impl_->loadError = on; }
void LocalAdNetwork::setPlaybackError(bool on) { impl_->playbackError = on; }
void LocalAdNetwork::setTimeout(bool on) { impl_->timeout = on; }

// Works only while the skip button is offered: video playing and skipAfterSeconds reached.
bool LocalAdNetwork::pressSkip() {
    auto& n = *impl_;
    if (!n.skipOffered()) return false;
    n.ended(false);
    // Updates the overlay now; otherwise it would keep the old buttons until the next perFrame.
    n.refreshView();
    return true;
}

bool LocalAdNetwork::pressClose() {
    auto& n = *impl_;
    if (!n.playback || n.playback->playing) return false;
    // Copied before the reset, which drops the playback's own reference to the record.
    auto ad = n.playback->ad;
    bool followUp = n.playback->followUp;
    n.playback.reset();
    // After a follow-up two listeners are closed: first the one for the follow-up, then the ad's
    // original one.
    if (followUp)
        n.emit(ad, true, [](RewardAdInteractionListener& l) { l.onAdClose(); },
               [](FullScreenAdInteractionListener&) {});
    n.emit(ad, false, [](RewardAdInteractionListener& l) { l.onAdClose(); },
           [](FullScreenAdInteractionListener& l) { l.onAdClose(); });
    n.refreshView();
    return true;
}

bool LocalAdNetwork::pressPlayAgain() {
    auto& n = *impl_;
    if (!n.playback || n.playback->playing || !n.playback->playAgainOffered) return false;
    // A follow-up reuses the same playback with a fresh start time, so the ad's shown check does
    // not apply to it.
    auto& p = *n.playback;
    p.followUp = true;
    ++p.followUpsPlayed;
    p.playing = true;
    p.failed = false;
    p.failPlanned = n.playbackError;
    // Each offer is good for one follow-up; the next needs a new question when this video ends.
    p.playAgainOffered = false;
    p.startedAt = n.now();
    n.emit(p.ad, true, [](RewardAdInteractionListener& l) { l.onAdShow(); },
           [](FullScreenAdInteractionListener&) {});
    n.refreshView();
    return true;
}

bool LocalAdNetwork::pressDownloadBar() {
    auto& n = *impl_;
    // The bar also responds after the video has ended, as long as the ad is still open.
    if (!n.playback) return false;
    auto ad = n.playback->ad;
    n.emit(ad, n.playback->followUp, [](RewardAdInteractionListener& l) { l.onAdVideoBarClick(); },
           [](FullScreenAdInteractionListener& l) { l.onAdVideoBarClick(); });
    if (ad->download && !ad->downloadStarted) {
        // The advertised app "downloads" in a few steps; the listener lives on with the ad's
        // record, as a download outlasts the ad on a phone.
        ad->downloadStarted = true;
        // The posted calls own the listener, so the steps below continue even if the ad is
        // disposed midway.
        auto l = ad->download;
        const std::int64_t total = 4 * 1024 * 1024;
        const std::string file = "advertised.apk", app = "Advertised App";
        n.calls.post([l, total, file, app] { l->onIdle(); });
        // Reports 2097152 of 4194304 bytes, which is the only intermediate step.
        n.calls.post([l, total, file, app] { l->onDownloadActive(total, total / 2, file, app); }, 0.2f);
        n.calls.post([l, total, file, app] { l->onDownloadFinished(total, file, app); }, 0.4f);
        n.calls.post([l, file, app] { l->onInstalled(file, app); }, 0.6f);
    }
    return true;
}

// The view is not owned, so pass null before destroying it. A new view gets the current state at
// once, because refreshView reports only changes.
void LocalAdNetwork::setView(AdPlayerView* view) {
    impl_->view = view;
    if (view) view->showState(impl_->state);
}

const AdPlayerState& LocalAdNetwork::playerState() const { return impl_->state; }
int LocalAdNetwork::permissionRequests() const { return impl_->permissionRequests; }
const LocalAdOptions& LocalAdNetwork::options() const { return impl_->options; }

// Queued events run before the clock is checked, so an event that advance posts waits for a later
// frame. Refreshing last shows the result of both steps.
void LocalAdNetwork::perFrame(Engine&) {
    impl_->calls.run();
    impl_->advance();
    impl_->refreshView();
}

} // namespace engine
