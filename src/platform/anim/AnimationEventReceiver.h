#pragma once
#include <string_view>

namespace engine {

// Implemented by components that want to hear the named events of clips played on their
// object (a layer's "open" clip ending in "onOpenEnd", for instance).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void onAnimationEvent(std::string_view name) = 0;
};

} // namespace engine
