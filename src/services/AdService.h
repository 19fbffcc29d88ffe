#pragma once
#include "core/GameState.h"
#include <functional>
#include <memory>

namespace hopspire {

class AdsData;

// Where the layers reach the rewarded-video wrapper (the SDK manager's CsjHelper). A test or
// tool may take the calls over through the hooks.
struct AdService {
    // Grants the offer at once when it is waived, else plays a video for it. Without the
    // wrapper a waived offer is still granted at once; any other grants nothing.
    static void loadRewardAd(const std::shared_ptr<AdsData>& offer);
    static void preloadRewardedVideo();

    static inline std::function<void(const std::shared_ptr<AdsData>&)>& loadRewardAdHook =
        GameState::field(std::function<void(const std::shared_ptr<AdsData>&)>());
    static inline std::function<void()>& preloadHook = GameState::field(std::function<void()>());
};

} // namespace hopspire
