#pragma once

namespace engine {

// Playback of a full-screen video: onAdShow, then onSkippedVideo, onVideoComplete or
// onVideoError, then onAdClose. No reward is involved.
class FullScreenAdInteractionListener {
public:
    virtual ~FullScreenAdInteractionListener() = default;
    virtual void onAdShow() = 0;
    virtual void onAdVideoBarClick() = 0;
    virtual void onAdClose() = 0;
    virtual void onVideoComplete() = 0;
    virtual void onSkippedVideo() = 0;
    virtual void onVideoError() = 0;
};

} // namespace engine
