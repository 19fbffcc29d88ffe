#pragma once
#include "platform/anim/StateMachineBehaviour.h"

#include <cstdint>

namespace engine {
class Animator;
}

namespace hopspire {

// On the frog's idle state: after a while of idling, one of the bored variations plays
// once ("MixIdle" 1..N), then the plain idle (0) resumes and the count starts again.
class IdleBehaviour : public engine::StateMachineBehaviour {
public:
    // Both set on the animation asset.
    float _timeUnitilBred = 5;
    std::int32_t _numberOfBoredAnimaions = 2;

    bool _isBored = false;
    float _idleTime = 0;

    static void describe(engine::BehaviourFields<IdleBehaviour>& f) {
        f("_timeUnitilBred", &IdleBehaviour::_timeUnitilBred);
        f("_numberOfBoredAnimaions", &IdleBehaviour::_numberOfBoredAnimaions);
    }

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layerIndex) override;

    void ResetIdle(engine::Animator& animator);
};

} // namespace hopspire
