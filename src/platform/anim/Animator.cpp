/*
 * Plays an AnimatorController on one object. setController turns the shared description into
 * per-animator tables indexed like the controller's states, and update then works on these: it
 * advances current_ (and leavingRun_ during a timed transition), asks pickTransition for a way out
 * and samples the clip. A steady state hands its time to a QuietClock shared through the engine,
 * and while clock_ is set the time in current_ is out of date and clocked() gives the real one.
 * Whatever changes parameters, state or controller calls wake() first, which brings the time back
 * and resumes full updates.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationAsset.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PerEngine.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {

void Animator::awake() {
    // A controller set before this point wins over the address.
    if (controller_ || controllerAddress.empty()) return;
    auto* loader = engine().system<AssetLoader>();
    if (!loader) {
        Log::error("animator on \"" + object().path() + "\": no asset loader for \"" + controllerAddress + "\"");
        return;
    }
    auto asset = std::dynamic_pointer_cast<AnimationAsset>(loader->loadNow(controllerAddress));
    // The cast also gives null for an asset of another kind; only an animation asset without
    // states is reported here.
    if (!asset || !asset->controller) {
        if (asset) Log::error("animator on \"" + object().path() + "\": \"" + controllerAddress + "\" has no states");
        return;
    }
    setController(asset->controller);
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    // Exit hooks run before the tables are cleared, because the behaviour instances they are
    // called on live in behaviours_.
    if (current_.state) exitState(current_);
    leaving_ = nullptr;
    leavingRun_.reset();
    controller_ = std::move(controller);
    params_.clear();
    behaviours_.clear();
    clips_.clear();
    anyConditions_.clear();
    stateConditions_.clear();
    steady_.clear();
    // Comes before current_ is reset, since leaving a shared clock writes its time into current_.
    wake();
    current_ = {};
    if (!controller_) return;
    for (const auto& p : controller_->parameters) {
        Value v{p.type};
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        params_.emplace_back(p.name, v);
    }
    // The first parameter of the name, as a look-up by name finds it.
    auto indexOf = [this](const std::string& name) {
        for (std::size_t i = 0; i < params_.size(); ++i)
            if (params_[i].first == name) return static_cast<int>(i);
        // A condition on a parameter that does not exist keeps -1, which conditionsHold takes as
        // never met.
        return -1;
    };
    auto conditionsOf = [&](const AnimatorController::Transition& t) {
        std::vector<int> out;
        for (const auto& c : t.conditions) out.push_back(indexOf(c.parameter));
        return out;
    };
    for (const auto& t : controller_->anyStateTransitions) anyConditions_.push_back(conditionsOf(t));
    for (const auto& st : controller_->states) {
        // A state without a clip and one naming an unknown clip both get a null entry, which keeps
        // clips_ in step with the states. The raw pointers stay valid because controller_ holds
        // the clips.
        auto it = st.clip.empty() ? controller_->clips.end() : controller_->clips.find(st.clip);
        clips_.push_back(it == controller_->clips.end() ? nullptr : it->second.get());
        auto& own = stateConditions_.emplace_back();
        for (const auto& t : st.transitions) own.push_back(conditionsOf(t));
    }
    // Sized once before any state is entered: current_.behaviours points at an element, so this
    // vector must not grow while a state runs.
    behaviours_.resize(controller_->states.size());
    for (std::size_t i = 0; i < controller_->states.size(); ++i)
        for (const auto& behaviourDef : controller_->states[i].behaviours)
            if (behaviourDef.make) behaviours_[i].push_back(behaviourDef.make());

    auto constant = [](const AnimationClip::Curve& c) {
        // Written as a negated == so that a NaN key counts as changing. Keys 3, 3, 3 are constant;
        // 3, 3, 4 are not.
        for (const auto& k : c.floats)
            if (!(k.value == c.floats.front().value)) return false;
        for (const auto& k : c.strings)
            if (k.value != c.strings.front().value) return false;
        return true;
    };
    auto byParametersOnly = [](const std::vector<AnimatorController::Transition>& list) {
        for (const auto& t : list)
            if (t.hasExitTime) return false;
        return true;
    };
    // Any-state transitions are open to all states, so a single one with an exit time keeps every
    // state of the controller from being steady.
    const bool anyOnParameters = byParametersOnly(controller_->anyStateTransitions);
    for (std::size_t i = 0; i < controller_->states.size(); ++i) {
        const AnimationClip* clip = clips_[i];
        bool steady = anyOnParameters && behaviours_[i].empty() && byParametersOnly(controller_->states[i].transitions);
        // A state without a clip writes nothing, so only its behaviours and the transitions
        // decide.
        if (clip) {
            steady = steady && clip->events.empty();
            for (const auto& c : clip->curves) steady = steady && constant(c);
        }
        steady_.push_back(steady);
    }
}

// The next update runs in full and so writes the state's values again.
void Animator::onEnable() { wake(); }

void Animator::onDisable() {
    // Its clock stands while it is off.
    wake();
}

// Leaves the shared clock while this animator still exists, so that the keeper's role can pass to
// another member.
void Animator::onDestroy() { wake(); }

// ---------------------------------------------------------------- parameters

void Animator::reportUnknown(std::string_view name) const {
    // Once per name: callers set parameters every step.
    if (reported_.insert(std::string(name)).second)
        Log::error("animator on \"" + object().path() + "\": no parameter \"" + std::string(name) + "\"");
}

Animator::Value* Animator::param(std::string_view name, AnimatorParameterType want) {
    for (auto& [n, v] : params_)
        if (n == name) {
            // SetBool may also write a trigger, but SetTrigger and ResetTrigger refuse a plain
            // bool.
            bool ok = v.type == want || (want == AnimatorParameterType::Bool && v.type == AnimatorParameterType::Trigger);
            if (!ok) {
                // The prefix gives a wrong type its own entry in reported_, apart from the one for
                // an unknown name.
                if (reported_.insert("type:" + std::string(name)).second)
                    Log::error("animator on \"" + object().path() + "\": parameter \"" + std::string(name) +
                               "\" is of another type");
                return nullptr;
            }
            return &v;
        }
    reportUnknown(name);
    return nullptr;
}

// Looks up without logging, so HasParameter can ask about a name freely; the getters report a miss
// themselves.
const Animator::Value* Animator::param(std::string_view name) const {
    for (auto& [n, v] : params_)
        if (n == name) return &v;
    return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
    // The setters wake before the look-up, so even an unknown name or an unchanged value costs one
    // full update, after which a steady state can fall quiet again.
    wake();
    if (Value* v = param(name, AnimatorParameterType::Float)) v->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    wake();
    if (Value* v = param(name, AnimatorParameterType::Int)) v->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    wake();
    if (Value* v = param(name, AnimatorParameterType::Bool)) v->b = value;
}
void Animator::SetTrigger(std::string_view name) {
    wake();
    if (Value* v = param(name, AnimatorParameterType::Trigger)) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    wake();
    if (Value* v = param(name, AnimatorParameterType::Trigger)) v->b = false;
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = param(name);
    if (!v) reportUnknown(name);
    return v ? (v->type == AnimatorParameterType::Int ? static_cast<float>(v->i) : v->f) : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = param(name);
    if (!v) reportUnknown(name);
    return v ? v->i : 0;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = param(name);
    if (!v) reportUnknown(name);
    return v && v->b;
}
bool Animator::HasParameter(std::string_view name) const { return param(name) != nullptr; }

// ---------------------------------------------------------------- states

const AnimationClip* Animator::clipOf(const AnimatorController::State& s) const {
    // The index is the state's offset in the controller's vector, so `s` must be an element of
    // that vector and not a copy.
    return clips_[static_cast<std::size_t>(&s - controller_->states.data())];
}

float Animator::clipLength(const AnimatorController::State& s) const {
    // The result is above 0 in either case, which info() and normalizedTime() rely on when they
    // divide by it.
    if (const AnimationClip* clip = clipOf(s); clip && clip->length > 0) return clip->length;
    return 1.0f; // an empty state counts one second per pass
}

AnimatorStateInfo Animator::info(const StateRun& run) const {
    AnimatorStateInfo i;
    if (!run.state) return i;
    i.name = run.state->name;
    i.length = clipLength(*run.state);
    // Keeps counting over passes: 3 seconds into a 2 second clip reads 1.5, looping or not.
    i.normalizedTime = run.time / i.length;
    i.speed = run.state->speed;
    i.loop = run.state->loop;
    return i;
}

// While a clock is shared, current_ still holds the time at which the animator joined it.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const { return clock_ ? info(clocked()) : info(current_); }

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current_.state ? current_.state->name : none;
}

std::vector<StateMachineBehaviour*> Animator::behavioursOf(std::string_view stateName) const {
    std::vector<StateMachineBehaviour*> out;
    if (!controller_) return out;
    // The pointers stay owned by this animator and end with the next setController.
    for (std::size_t i = 0; i < controller_->states.size(); ++i)
        if (controller_->states[i].name == stateName)
            for (auto& b : behaviours_[i]) out.push_back(b.get());
    return out;
}

void Animator::enter(const AnimatorController::State& s, float normalizedTime) {
    std::size_t index = static_cast<std::size_t>(&s - controller_->states.data());
    // Must come before current_ is replaced, as leaving the clock stores the old run's time there.
    wake();
    current_ = {};
    current_.state = &s;
    current_.time = normalizedTime * clipLength(s);
    // A start at 0 puts the previous moment just before the clip, so an event at time 0 still
    // fires. A start at 0.5 of a 2 second clip sets the time to 1 and passes over the events up to
    // there.
    current_.prevNormalized = normalizedTime > 0 ? normalizedTime : ClipBeforeStart;
    current_.behaviours = &behaviours_[index];
    AnimatorStateInfo i = info(current_);
    // Copy: a behaviour may change the controller while we iterate.
    auto* list = current_.behaviours;
    for (std::size_t b = 0; b < list->size(); ++b) (*list)[b]->OnStateEnter(*this, i, 0);
}

void Animator::exitState(StateRun& run) {
    if (!run.state || !run.behaviours) return;
    AnimatorStateInfo i = info(run);
    auto* list = run.behaviours;
    // Cleared before the hooks run, so a hook that calls Play does not make this state exit a
    // second time. The info and the list are taken beforehand because `run` may be gone once a
    // hook has done so.
    run.state = nullptr;
    for (std::size_t b = 0; b < list->size(); ++b) (*list)[b]->OnStateExit(*this, i, 0);
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!controller_) return false;
    const AnimatorController::State* s = controller_->findState(std::string(stateName));
    if (!s) {
        Log::error("animator on \"" + object().path() + "\": no state \"" + std::string(stateName) + "\"");
        return false;
    }
    // A source still fading out exits first, then the current state, and only then is the new one
    // entered; each sees its exit hook before the next enter hook.
    if (leavingRun_) exitState(*leavingRun_);
    leavingRun_.reset();
    leaving_ = nullptr;
    if (current_.state) exitState(current_);
    enter(*s, normalizedTime);
    return true;
}

bool Animator::conditionsHold(const AnimatorController::Transition& t, const std::vector<int>& params) const {
    using M = AnimatorConditionMode;
    // All conditions must hold, so a transition with none passes at once and is left to its exit
    // time.
    for (std::size_t k = 0; k < t.conditions.size(); ++k) {
        const auto& c = t.conditions[k];
        if (params[k] < 0) return false;
        const Value* v = &params_[static_cast<std::size_t>(params[k])].second;
        // Greater and Less compare as floats for both number types.
        float number = v->type == AnimatorParameterType::Int ? static_cast<float>(v->i) : v->f;
        bool holds = false;
        switch (c.mode) {
        case M::If: holds = v->b; break;
        case M::IfNot: holds = !v->b; break;
        case M::Greater: holds = number > c.threshold; break;
        case M::Less: holds = number < c.threshold; break;
        // The threshold is stored as a float and rounded to the nearest integer: 2.6 compares as
        // 3.
        case M::Equals: holds = v->i == static_cast<int>(std::lround(c.threshold)); break;
        case M::NotEqual: holds = v->i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const AnimatorController::Transition& t, const StateRun& run) const {
    if (!t.hasExitTime) return true;
    float now = normalizedTime(run);
    // For a state that does not loop, or an exit time of 1 or more, the time counts from entry: 2
    // on a looping state means after two passes, and stays reached. Below 1 on a looping state the
    // crossing counts: with 0.75, going from 1.7 to 1.8 gives floor(1.05) = 1 over floor(0.95) = 0
    // and passes, while 1.8 to 1.9 gives 1 and 1 and does not.
    if (!run.state->loop || t.exitTime >= 1) return now >= t.exitTime;
    // A looping state offers an exit time below 1 once per pass.
    return std::floor(now - t.exitTime) > std::floor(run.prevNormalized - t.exitTime);
}

const AnimatorController::Transition* Animator::pickTransition() {
    const auto& any = controller_->anyStateTransitions;
    // List order is priority: the first transition that passes both tests is taken.
    for (std::size_t i = 0; i < any.size(); ++i) {
        const auto& t = any[i];
        if (!t.canTransitionToSelf && current_.state && t.to == current_.state->name) continue;
        if (conditionsHold(t, anyConditions_[i]) && exitTimeReached(t, current_)) return &t;
    }
    const auto& own = current_.state->transitions;
    // Indexed like the controller's states, then like the state's transitions.
    const auto& ownConditions = stateConditions_[static_cast<std::size_t>(current_.state - controller_->states.data())];
    for (std::size_t i = 0; i < own.size(); ++i)
        if (conditionsHold(own[i], ownConditions[i]) && exitTimeReached(own[i], current_)) return &own[i];
    return nullptr;
}

void Animator::sample(const StateRun& run) {
    if (!run.state) return;
    const AnimationClip* found = clipOf(*run.state);
    if (!found) return;
    const AnimationClip& clip = *found;
    float len = clip.length;
    float t = run.time;
    // Back to seconds with the same length that normalized it, so it can be compared with event
    // times.
    float prevT = run.prevNormalized * clipLength(*run.state);
    if (len > 0 && run.state->loop) {
        // Events of every pass crossed since the last sample; an event at the end of a pass
        // fires before one at the start of the next.
        int pass = prevT < 0 ? 0 : static_cast<int>(std::floor(prevT / len));
        float localFrom = prevT < 0 ? ClipBeforeStart : prevT - static_cast<float>(pass) * len;
        // With a length of 2, going from 1.5 to 2.5 takes two rounds: pass 0 reports events in
        // (1.5, 2], then pass 1 starts just before 0 and reports those up to 0.5. The bound limits
        // the work when a huge step crosses very many passes.
        for (int guard = 0; guard < 1000; ++guard) {
            float rest = t - static_cast<float>(pass) * len;
            for (auto& e : clip.eventsBetween(localFrom, std::min(rest, len))) dispatchAnimationEvent(object(), e);
            if (rest <= len) break;
            ++pass;
            localFrom = ClipBeforeStart;
        }
        clip.sample(object(), std::fmod(t, len));
    } else {
        // Both ends are held at the clip's end, so a finished clip has an empty range and repeats
        // no event: 2.5 to 2.6 on a 2 second clip becomes 2 to 2. A clip of length 0 also comes
        // here and reports its events at 0 once.
        for (auto& e : clip.eventsBetween(prevT < 0 ? ClipBeforeStart : std::min(prevT, len), std::min(t, len)))
            dispatchAnimationEvent(object(), e);
        clip.sample(object(), std::min(t, len));
    }
}

// ---------------------------------------------------------------- quiet clocks

struct Animator::QuietClock {
    // The first two are the moving part of a StateRun, the rest what drives it. Animators may
    // share a clock only while all five agree, since from then on they get identical times.
    float time, prevNormalized, speed, stateSpeed, length;
    int movedIn; // the frame it was last moved on in
    std::vector<Ref<Animator>> members;

    // What an update of a quiet state does.
    void move(float dt) {
        // Multiplied in the order update() uses, dt by speed and then by the state's speed, so
        // that rounding follows the same path.
        time += dt * speed * stateSpeed;
        prevNormalized = time / length;
    }
};

struct Animator::QuietClocks {
    const Engine* engine = nullptr;
    // Held by pointer so that clock_ in the members stays valid when this vector grows or shrinks.
    std::vector<std::unique_ptr<QuietClock>> clocks;
    // The one animator whose late update moves the clocks; it has to be a member of a clock
    // itself.
    Ref<Animator> keeper;

    // Moves every clock on that has not been in this frame.
    void moveAll(const Engine& e) {
        for (auto& c : clocks)
            if (c->movedIn != e.frameCount()) {
                c->move(e.deltaTime());
                // Makes a second call in the same frame harmless, as when leaveClock has moved the
                // clocks and the next keeper's late update follows.
                c->movedIn = e.frameCount();
            }
    }
};

Animator::QuietClocks& Animator::quietOf(const Engine& e) { return perEngine<QuietClocks>(e); }

namespace {
// Bit for bit (the page's library has no std::bit_cast).
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

void Animator::joinClock() {
    QuietClocks& q = quietOf(engine());
    const float length = clipLength(*current_.state);
    const float stateSpeed = current_.state->speed;
    // A clock that has already moved in this frame is one step ahead of current_, so it is no
    // match even if its numbers agree.
    QuietClock* clock = nullptr;
    // The update pass is under way, so no clock has moved in this frame yet.
    for (auto& c : q.clocks)
        if (same(c->time, current_.time) && same(c->prevNormalized, current_.prevNormalized) &&
            same(c->speed, speed) && same(c->stateSpeed, stateSpeed) && same(c->length, length) &&
            c->movedIn != engine().frameCount()) {
            clock = c.get();
            break;
        }
    if (!clock) {
        // The frame before marks this frame's step as still owed: joining in frame 100 stores 99,
        // and the late update of frame 100 moves the clock once. This replaces the step that
        // update() skips when it joins.
        q.clocks.push_back(std::make_unique<QuietClock>(
            QuietClock{current_.time, current_.prevNormalized, speed, stateSpeed, length, engine().frameCount() - 1, {}}));
        clock = q.clocks.back().get();
    }
    clock->members.emplace_back(this);
    clock_ = clock;
    restFrom(UpdateHook);
    // The first to join while nobody keeps the clocks takes the role and needs late updates for
    // it.
    if (!q.keeper.get()) {
        q.keeper = this;
        wakeFor(LateUpdateHook);
    }
}

Animator::StateRun Animator::clocked() const {
    StateRun run = current_;
    // Works on a copy, so reading the time early does not move the clock for the other members.
    QuietClock c = *clock_;
    // This frame's update would have moved it on already where the pass has passed it.
    if (c.movedIn != engine().frameCount() && updateTurnsPassed() == engine().frameCount() + 1)
        c.move(engine().deltaTime());
    run.time = c.time;
    run.prevNormalized = c.prevNormalized;
    return run;
}

void Animator::leaveClock() {
    // Read before clock_ is cleared, because clocked() goes through it.
    const StateRun run = clocked();
    current_.time = run.time;
    current_.prevNormalized = run.prevNormalized;
    QuietClocks& q = quietOf(engine());
    QuietClock* mine = clock_;
    clock_ = nullptr;
    // Sweeps out members that no longer exist as well, so they cannot keep an unused clock alive.
    std::erase_if(mine->members, [this](const Ref<Animator>& m) { return !m.get() || m.get() == this; });
    if (mine->members.empty())
        std::erase_if(q.clocks, [mine](const std::unique_ptr<QuietClock>& c) { return c.get() == mine; });
    wakeFor(UpdateHook);
    // Another living keeper goes on as before; only a keeper that leaves, or one that is gone,
    // needs replacing.
    if (q.keeper.get() && q.keeper.get() != this) return;
    // The watch passes on; what this frame owes the clocks is paid first once the update
    // pass is over (the next watcher's late update may have passed).
    q.keeper = nullptr;
    if (engine().updatePassOver()) q.moveAll(engine());
    // Any member that still exists will do. With none left the keeper stays null until the next
    // joinClock.
    for (auto& c : q.clocks)
        for (auto& m : c->members)
            if (Animator* a = m.get()) {
                q.keeper = a;
                a->wakeFor(LateUpdateHook);
                return;
            }
}

void Animator::wake() {
    // Reset even when no clock has been joined yet, as between the update that turned quiet and
    // the next one.
    quiet_ = false;
    if (clock_) leaveClock();
}

void Animator::lateUpdate(float) {
    QuietClocks& q = quietOf(engine());
    // A former keeper still gets this call once after giving up the role, and drops the hook here.
    if (!clock_ || q.keeper.get() != this) {
        restFrom(LateUpdateHook);
        return;
    }
    q.moveAll(engine());
}

void Animator::update(float dt) {
    if (quiet_) {
        // The clock moves on as in the full update below, shared with the others alike.
        if (!clock_) joinClock();
        return;
    }
    if (!controller_ || controller_->states.empty()) return;
    if (!current_.state) {
        // The default state is entered on the first update rather than when the controller is set;
        // an unknown default name falls back to the first state.
        const auto* s = controller_->findState(controller_->defaultState);
        if (!s) s = &controller_->states.front();
        enter(*s, 0);
        // An enter hook may have dropped the controller.
        if (!current_.state) return;
    }

    const float step = dt * speed;
    // The time moves before the hooks run, so OnStateUpdate sees the new time. The loop ends as
    // soon as a hook switches this run to another state.
    auto advance = [&](StateRun& run) {
        run.time += step * run.state->speed;
        auto* list = run.behaviours;
        if (list->empty()) return;
        AnimatorStateInfo i = info(run);
        const auto* state = run.state;
        for (std::size_t b = 0; b < list->size() && run.state == state; ++b) (*list)[b]->OnStateUpdate(*this, i, 0);
    };
    advance(current_);
    // Its state is tested because a hook of the current state may have called Play, which ends the
    // leaving run.
    if (leavingRun_ && leavingRun_->state) advance(*leavingRun_);
    if (!current_.state) return; // a behaviour jumped elsewhere or dropped the controller

    if (leavingRun_) {
        // Counts plain dt, not the scaled step: a duration of 0.5 lasts half a second at speed 2
        // as well. While it runs no transition is picked, so a running one is not interrupted by
        // another.
        transitionLeft_ -= dt;
        if (transitionLeft_ <= 0) {
            exitState(*leavingRun_);
            leavingRun_.reset();
            leaving_ = nullptr;
        }
    } else if (const auto* t = pickTransition()) {
        // Triggers the transition reads are used up by taking it.
        for (const auto& c : t->conditions)
            for (auto& [n, v] : params_)
                if (n == c.parameter && v.type == AnimatorParameterType::Trigger) v.b = false;
        const auto* dest = controller_->findState(t->to);
        sample(current_); // the source's last moment, with its events
        if (t->duration > 0) {
            // The source keeps its time and behaviours in this copy and gets its exit hook only
            // when the duration has run out; leaving_ makes IsInTransition true until then.
            leavingRun_ = std::make_unique<StateRun>(current_);
            leaving_ = leavingRun_->state;
            transitionLeft_ = t->duration;
            current_ = {};
            enter(*dest, 0);
        } else {
            // Without a duration the source exits before the destination is entered, both within
            // this update.
            exitState(current_);
            enter(*dest, 0);
        }
        return; // the destination is sampled from its first update on
    }
    sample(current_);
    // Set only after pickTransition and sample, which both need the previous moment to see what
    // this step crossed.
    current_.prevNormalized = normalizedTime(current_);
    // Decided after sampling, so the state's values have been written once before the animator
    // stops writing. The next update then joins a clock.
    quiet_ = !leavingRun_ && current_.state && steady_[static_cast<std::size_t>(current_.state - controller_->states.data())];
}

} // namespace engine
