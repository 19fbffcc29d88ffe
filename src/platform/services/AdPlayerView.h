#pragma once

namespace engine {

// What the local ad player shows. `open` false means the player is off the screen.
struct AdPlayerState {
    bool open = false;
    bool rewarded = true;
    bool followUp = false;      // the follow-up ("play again") video is playing
    int secondsLeft = 0;        // countdown of the video, whole seconds rounded up
    bool skipVisible = false;   // the skip button (after the first seconds)
    bool closeVisible = false;  // after the video ended, was skipped or failed
    bool playAgainVisible = false;
    bool failed = false;        // playback broke off
    bool operator==(const AdPlayerState&) const = default;
};

// The overlay of the local ad player; its buttons call back into LocalAdNetwork.
class AdPlayerView {
public:
    virtual ~AdPlayerView() = default;
    virtual void showState(const AdPlayerState& state) = 0;
};

} // namespace engine
