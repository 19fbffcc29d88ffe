#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AdPlayerView.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Engine;

struct LocalAdOptions {
    float loadDelay = 0.5f;      // seconds of engine time from request to answer
    float videoSeconds = 15.0f;  // length of a served video
    float skipAfterSeconds = 5.0f;
    float playbackErrorAfterSeconds = 1.0f;
    std::set<std::string> expressSlots; // slots served as template (express) ads
};

// The ad network stand-in. Loads answer after `loadDelay`; a shown video plays on a
// full-screen overlay with a countdown, a skip button after `skipAfterSeconds` and a close
// button once it ended. Every listener event is delivered from perFrame, a frame or more
// after its cause, in the order: shown, (bar click), skipped | completed + reward | error,
// closed. Faults can be switched on for tests.
class LocalAdNetwork : public EngineSystem, public AdNetwork {
public:
    static constexpr int ErrorNotInitialized = 40001;
    static constexpr int ErrorInvalidSlot = 40004;
    static constexpr int ErrorNoFill = 20001;
    static constexpr int ErrorTimeout = 40010;

    explicit LocalAdNetwork(Engine& engine, LocalAdOptions options = {});
    ~LocalAdNetwork() override;

    // AdNetwork
    void init(std::function<void(bool success, const std::string& message)> result) override;
    bool isInitialized() const override;
    std::shared_ptr<AdLoader> createAdLoader() override;
    void requestPermissionIfNecessary() override;

    // Slot ids are nine digits.
    static bool isValidSlotId(std::string_view id);

    // Faults for tests: loads fail with ErrorNoFill / shown videos break off after
    // playbackErrorAfterSeconds, while switched on.
    void setLoadError(bool on);
    void setPlaybackError(bool on);
    // Loads answer ErrorTimeout after LocalServiceFaults::TimeoutSeconds, while switched on.
    void setTimeout(bool on);

    // The player's buttons (the overlay calls these; false when the button is not offered).
    bool pressSkip();
    bool pressClose();
    bool pressPlayAgain();
    bool pressDownloadBar();

    void setView(AdPlayerView* view);
    const AdPlayerState& playerState() const;
    int permissionRequests() const;
    const LocalAdOptions& options() const;

    void perFrame(Engine& engine) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace engine
