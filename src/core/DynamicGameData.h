#pragma once
#include "core/GameState.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace hopspire {

// Run-time flags shared across the game; never saved.
struct DynamicGameData {
    // The frog unit's object, set when the play scene is entered.
    static inline engine::Ref<engine::SceneObject>& frog = GameState::field(engine::Ref<engine::SceneObject>{});
    // While true the charge-jump controller ignores input (lift ride, rewarded video).
    static inline bool& StopPlayerInput = GameState::field(false);
    // While true no long-fall tip is raised.
    static inline bool& InLiftArea = GameState::field(false);
    // A lift ride has been paid for and starts in a moment; the save record already holds
    // where it ends, and the charge-jump controller leaves the frog's resting place alone.
    static inline bool& LiftRidePending = GameState::field(false);
};

} // namespace hopspire
