#pragma once
#include "platform/anim/AnimationClip.h"
#include "platform/anim/StateMachineBehaviour.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// A state machine shared by every animator that uses it: parameters with their defaults,
// states playing clips, and the transitions between them.
struct AnimatorController {
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float defaultFloat = 0;
        int defaultInt = 0;
        bool defaultBool = false;
    };
    struct Condition {
        std::string parameter;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        std::string from; // empty for transitions from any state
        std::string to;
        std::vector<Condition> conditions; // all must hold
        bool hasExitTime = false;
        float exitTime = 1;  // normalized time of the source state
        float duration = 0;  // seconds the source state keeps running (no blending)
        bool canTransitionToSelf = true; // any-state transitions only
    };
    struct BehaviourSpec {
        std::string type;
        // Makes a configured instance for one animator.
        std::function<std::unique_ptr<StateMachineBehaviour>()> make;
    };
    struct State {
        std::string name;
        std::string clip; // name in `clips`, may be empty
        float speed = 1;
        bool loop = true;
        std::vector<BehaviourSpec> behaviours;
        std::vector<Transition> transitions; // in priority order
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> anyStateTransitions; // checked before the state's own
    std::string defaultState;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;

    const State* findState(const std::string& stateName) const {
        for (const auto& s : states)
            if (s.name == stateName) return &s;
        return nullptr;
    }
    const Parameter* findParameter(const std::string& parameterName) const {
        for (const auto& p : parameters)
            if (p.name == parameterName) return &p;
        return nullptr;
    }
};

} // namespace engine
