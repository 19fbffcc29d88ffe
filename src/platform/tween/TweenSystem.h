#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <vector>

namespace engine {

// Steps every tween once per frame with the per-frame routines, by the frame's game time
// (scaled). Tweens made while the tweens are being stepped wait for the next frame.
class TweenSystem : public EngineSystem {
public:
    Tween start(std::unique_ptr<detail::TweenTarget> target, float duration);
    void perFrame(Engine& engine) override;
    // Advances every tween by `dt` seconds (what perFrame does with the frame's delta).
    void step(float dt);

    std::size_t activeCount() const;
    // Stops every tween without completing it.
    void killAll();

private:
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
    std::vector<std::shared_ptr<detail::TweenState>> pending_;
    bool stepping_ = false;
};

} // namespace engine
