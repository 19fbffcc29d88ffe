#pragma once
#include "platform/anim/AnimatorController.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/WatchedField.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Runs a state machine (an AnimatorController) on its object: parameters set by code pick
// the transitions, and the current state's clip drives properties of the object and its
// children. Advances in update with the frame's game time.
//
// Each update: enter the default state if none yet, advance the state's time, call the
// state's behaviours (OnStateUpdate), take the first transition whose conditions hold
// (any-state transitions first), then sample the clip. A taken transition consumes the
// triggers its conditions name. A transition with a duration keeps the source state
// running (and updating) for that long before it exits; the destination is sampled.
//
// A state that writes the same values at every moment (its curves hold one value each, no
// events, no behaviours) and that only a parameter can leave (no exit times) falls quiet
// after its first full update: from then on only its clock moves, until a parameter is set,
// a state is played, the controller changes, the speed is set or the animator is enabled
// again. What the state writes stays written; the animator no longer writes it again every
// frame over what other code may have put there. Quiet animators whose clocks read alike
// and run alike share one clock and leave the frame's lists; one of them moves every shared
// clock on in its late update, with the arithmetic of an update, so each clock reads as it
// would have.
class Animator : public Component {
public:
    // Catalog address of an "animation" asset with states; loaded when the animator wakes.
    std::string controllerAddress;
    WatchedField<float, Animator> speed{this, 1};

    static void describe(Fields<Animator>& f) {
        f("controller", &Animator::controllerAddress);
        f("speed", &Animator::speed);
    }

    void setController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps straight to a state (exit and enter hooks run); false when there is none.
    bool Play(std::string_view stateName, float normalizedTime = 0);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex = 0) const;
    bool IsInTransition(int layerIndex = 0) const { return leaving_ != nullptr; }
    const std::string& currentStateName() const;
    // The behaviours of a state on this animator, in the controller's order.
    std::vector<StateMachineBehaviour*> behavioursOf(std::string_view stateName) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update(float dt) override;
    void lateUpdate(float dt) override;
    // Its state writes nothing new until a parameter is set (see above).
    bool quiet() const { return quiet_; }

private:
    template <class, class>
    friend class WatchedField;
    struct QuietClock;
    struct QuietClocks;
    static QuietClocks& quietOf(const Engine& e);

    struct Value {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct StateRun {
        const AnimatorController::State* state = nullptr;
        float time = 0;  // seconds in the state, scaled by speeds
        float prevNormalized = 0;
        std::vector<std::unique_ptr<StateMachineBehaviour>>* behaviours = nullptr;
    };

    void settingChanged() { wake(); }
    // No longer quiet: a shared clock is left, its time taken along.
    void wake();
    void joinClock();
    void leaveClock();
    // The current state's run with the shared clock's time, as far as this frame has gone.
    StateRun clocked() const;

    Value* param(std::string_view name, AnimatorParameterType want);
    const Value* param(std::string_view name) const;
    void reportUnknown(std::string_view name) const;
    float clipLength(const AnimatorController::State& s) const;
    const AnimationClip* clipOf(const AnimatorController::State& s) const;
    float normalizedTime(const StateRun& run) const { return run.time / clipLength(*run.state); }
    AnimatorStateInfo info(const StateRun& run) const;
    const AnimatorController::Transition* pickTransition();
    // `params` holds the index in params_ of each condition's parameter (-1: none such).
    bool conditionsHold(const AnimatorController::Transition& t, const std::vector<int>& params) const;
    bool exitTimeReached(const AnimatorController::Transition& t, const StateRun& run) const;
    void enter(const AnimatorController::State& s, float normalizedTime);
    void exitState(StateRun& run);
    void sample(const StateRun& run);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<std::pair<std::string, Value>> params_;
    // Looked up once per controller rather than by name every update: each state's clip, and
    // the parameter of every condition of the any-state transitions and of each state's own.
    std::vector<const AnimationClip*> clips_;
    std::vector<std::vector<int>> anyConditions_;
    std::vector<std::vector<std::vector<int>>> stateConditions_;
    // One set of behaviour instances per state, kept for the animator's life.
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;
    // Per state: it may fall quiet (see the class comment).
    std::vector<bool> steady_;
    bool quiet_ = false;
    QuietClock* clock_ = nullptr;
    StateRun current_;
    std::unique_ptr<StateRun> leavingRun_;
    const AnimatorController::State* leaving_ = nullptr;
    float transitionLeft_ = 0;
    mutable std::set<std::string, std::less<>> reported_;
};

} // namespace engine
