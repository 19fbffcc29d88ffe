/*
 * Alternates between counting idle time and waiting for a bored variation to end, with _isBored
 * choosing the phase. Both phases end up in ResetIdle(), which also runs on entering the state, so
 * a visit never inherits an old count.
 */
#include "gameplay/IdleBehaviour.h"

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

#include <cmath>

namespace hopspire {

void IdleBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    ResetIdle(animator);
}

void IdleBehaviour::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int) {
    if (!_isBored) {
        engine::Engine& eng = animator.engine();
        _idleTime += eng.deltaTime();
        if (_idleTime > _timeUnitilBred) {
            _isBored = true;
            // With no variations configured there is nothing to pick; stay on the plain idle.
            int n = _numberOfBoredAnimaions;
            // With two variations this is range(1, 3), giving 1 or 2; 0 stays reserved for the
            // plain idle.
            int pick = n >= 1 ? eng.random().range(1, n + 1) : 0;
            animator.SetFloat("MixIdle", static_cast<float>(pick));
        }
        return;
    }
    float whole = 0;
    // Only the fraction matters, since the whole part counts finished loops: 3.99 gives 0.99 and
    // resets.
    float fraction = std::modf(info.normalizedTime, &whole);
    if (fraction > 0.98f) ResetIdle(animator);
}

void IdleBehaviour::ResetIdle(engine::Animator& animator) {
    _isBored = false;
    _idleTime = 0;
    animator.SetFloat("MixIdle", 0);
}

} // namespace hopspire
