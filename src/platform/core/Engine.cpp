/*
 * Runs the scene: it owns the object tree, calls component hooks and advances the clocks.
 * Creation, builds and activation lead to enableComponent, which queues a component's start and
 * puts it in the phase lists that runFrame walks. Hooks may add, enable, disable or destroy things
 * while a walk is under way, so loops go by index, and removals are mostly marked first and
 * carried out later. Destroy requests wait for flushDestroys at the end of the frame, which clears
 * the engine's raw pointers before it frees their targets.
 */
#include "platform/core/Engine.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace engine {

namespace {
Engine* currentEngine = nullptr;
} // namespace

Engine::Engine(EngineConfig config) : config_(config), random_(config.seed) { currentEngine = this; }

Engine::~Engine() {
    // Objects go first so their components may still reach the systems while they go.
    while (!roots_.empty()) roots_.pop_back();
    components_.clear();
    for (auto& list : phases_) list.clear();
    // Later systems may lean on earlier ones (the touch screen, the render context) as they go.
    while (!systems_.empty()) {
        // Cleared before each pop, since a look-up made while the previous system went may have
        // kept a pointer to the one going now.
        forgetSystemLookups();
        systems_.pop_back();
    }
    forgetSystemLookups();
    if (currentEngine == this) currentEngine = nullptr;
}

Engine& Engine::current() { return *currentEngine; }

std::size_t Engine::newSystemSlot() {
    // system<T>() calls this once per type and keeps the number in a static, so the numbers are
    // shared by the whole process. Types numbered 64 and up are searched for on each call instead
    // of being cached.
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Engine::forgetSystemLookups() {
    for (auto& kept : systemLookups_) kept.store(nullptr, std::memory_order_relaxed);
}

bool Engine::exists() { return currentEngine != nullptr; }

std::vector<std::unique_ptr<SceneObject>>& Engine::siblingsOf(SceneObject& o) {
    return o.parent_ ? o.parent_->children_ : roots_;
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    ++hierarchyVersion_;
    ref.parent_ = parent;
    siblingsOf(ref).push_back(std::move(obj));
    // During a build the object is left as it is; endBuild activates the finished tree.
    if (!isBuilding()) syncActive(ref, parent ? parent->activeInHierarchy_ : true);
    return ref;
}

void Engine::endBuild(SceneObject& root) {
    if (building_ > 0) --building_;
    // Builds nest: with two open, the inner endBuild lowers the count to 1 and returns, and the
    // outer one then wakes the tree below its own root.
    if (isBuilding()) return;
    activateBuilt(root, root.parent_ ? root.parent_->activeInHierarchy_ : true);
}

void Engine::activateBuilt(SceneObject& o, bool parentActive) {
    bool desired = parentActive && o.activeSelf_;
    // A change of state is handed to syncActive, which covers the whole subtree. The rest of this
    // function serves a build that added to an object already active.
    if (desired != o.activeInHierarchy_) {
        syncActive(o, parentActive);
        return;
    }
    if (!desired) return;
    // Already active: only what the build added still needs its hooks.
    for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
        Component& c = *o.components_[i];
        if (c.awoken_ || c.destroyRequested_) continue;
        // Set before the call, so that nothing awake() sets off can awaken the component a second
        // time.
        c.awoken_ = true;
        c.awake();
        if (c.enabled_ && o.activeInHierarchy_) enableComponent(c);
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) activateBuilt(*o.children_[i], o.activeInHierarchy_);
}

void Engine::registerComponent(Component& c) {
    components_.push_back(&c);
    c.seq_ = ++componentSeq_;
    // Newest last in every phase list too, so each phase calls in creation order.
    for (auto& list : phases_) list.push_back(&c);
    // With four phases this is (1 << 4) - 1 = 15, one bit for each list just joined. A component
    // that is not enabled yet is dropped by the next pass of each phase, and enableComponent lists
    // it again.
    c.listedHooks_ = (1u << static_cast<unsigned>(Phase::Count)) - 1;
    if (isBuilding() || !c.object_->activeInHierarchy_) return;
    c.awoken_ = true;
    c.awake();
    if (c.enabled_ && c.object_->activeInHierarchy_) enableComponent(c);
}

void Engine::enableComponent(Component& c) {
    // enabledCalled_ keeps onEnable and onDisable paired, so enabling twice in a row calls the
    // hook once.
    if (c.enabledCalled_ || c.destroyRequested_) return;
    c.enabledCalled_ = true;
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        unstarted_.push_back(&c);
    }
    // Also covers a component switched off before its start and now on again: it is still in
    // unstarted_, but runStarts would not look there without this flag.
    if (c.startQueued_) startsPending_ = true;
    relist(c);
    c.onEnable();
}

void Engine::relist(Component& c) {
    if (c.destroyRequested_) return;
    const auto bySeq = [](std::uint64_t seq, const Component* other) { return seq < other->seq_; };
    for (std::size_t p = 0; p < phases_.size(); ++p) {
        const std::uint8_t hook = static_cast<std::uint8_t>(1u << p);
        // A listed component must not be inserted twice, and an idle or resting one has no work in
        // this phase.
        if ((c.listedHooks_ | c.idleHooks_ | c.restingHooks_) & hook) continue;
        auto& list = phases_[p];
        if (walking_ == static_cast<Phase>(p)) {
            // The walk holds what it has called at the front, then what is still to come in
            // this pass (in creation order), then components made during the pass.
            if (walkAt_ >= walkEnd_ || list[walkAt_]->seq_ > c.seq_) {
                lateRelist_.push_back(&c); // its turn in this pass is over
                continue;
            }
            // If the walk is at seq 5 in [2, 5, 9], a component with seq 7 goes in before 9 and is
            // still called in this pass. One with seq 3 has missed its turn and waits in
            // lateRelist_.
            auto at = std::upper_bound(list.begin() + static_cast<std::ptrdiff_t>(walkAt_) + 1,
                                       list.begin() + static_cast<std::ptrdiff_t>(walkEnd_), c.seq_, bySeq);
            list.insert(at, &c);
            // The end moves with the insertion, or the last entry due in this pass would be left
            // out.
            ++walkEnd_;
        } else {
            list.insert(std::upper_bound(list.begin(), list.end(), c.seq_, bySeq), &c);
        }
        c.listedHooks_ |= hook;
    }
}

void Component::wakeFor(Hook hook) {
    if (!(restingHooks_ & hook)) return;
    restingHooks_ &= static_cast<std::uint8_t>(~hook);
    // While the component is disabled, clearing the bit is enough, because enableComponent relists
    // it later.
    if (enabledCalled_) object_->engine().relist(*this);
}

// `count` takes in the step or frame under way; `over`: its pass has ended.
long long Engine::turnsPassed(const Component& c, Phase phase, long long count, bool over) const {
    if (over) return count;
    if (walking_ != phase) return count - 1;
    const auto& list = phases_[static_cast<std::size_t>(phase)];
    // With count 10 and the walk at seq 5, a component with seq 3 has had 10 turns. Seq 5 itself
    // and seq 8 have had 9, since a turn counts once the walk has moved beyond it.
    const bool past = walkAt_ >= walkEnd_ || list[walkAt_]->seq_ > c.seq_;
    return count - (past ? 0 : 1);
}

long long Component::fixedTurnsPassed() const {
    const Engine& e = object_->engine();
    return e.turnsPassed(*this, Engine::Phase::FixedUpdate, e.fixedSteps_, e.fixedPassOver_);
}

long long Component::updateTurnsPassed() const {
    const Engine& e = object_->engine();
    // frameCount_ rises at the end of the frame, whereas fixedSteps_ rises before its pass, hence
    // the + 1. After the first frame frameCount_ is 1, the count passed is 2 and the pass is not
    // over, which gives 1.
    return e.turnsPassed(*this, Engine::Phase::Update, e.frameCount_ + 1, e.updatePassOver_);
}

void Engine::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    // The phase lists are left alone here, as a walk may be under way; runPhase drops the
    // component when it next reaches it.
    c.enabledCalled_ = false;
    c.onDisable();
}

void Engine::syncActive(SceneObject& o, bool parentActive) {
    bool desired = parentActive && o.activeSelf_;
    if (desired == o.activeInHierarchy_) return;
    // Set ahead of the hooks, so they see the new state and a nested call for the same state
    // returns at once.
    o.activeInHierarchy_ = desired;
    if (desired) {
        // The size is read again on each turn because awake and onEnable may add components. The
        // loop ends early if a hook switches the object off, as the nested call has already
        // disabled what was enabled.
        for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) {
            Component& c = *o.components_[i];
            if (c.destroyRequested_) continue;
            if (!c.awoken_) {
                c.awoken_ = true;
                c.awake();
            }
            if (c.enabled_ && o.activeInHierarchy_) enableComponent(c);
        }
    } else {
        for (std::size_t i = 0; i < o.components_.size(); ++i) disableComponent(*o.components_[i]);
        dropRoutinesOf(o);
    }
    // Passes the state as it is now, not `desired`, since the hooks above may have changed it.
    for (std::size_t i = 0; i < o.children_.size(); ++i) syncActive(*o.children_[i], o.activeInHierarchy_);
}

void Engine::destroy(SceneObject& object) {
    if (object.destroyRequested_) return;
    // The flag keeps a second request from queueing the object again.
    object.destroyRequested_ = true;
    pendingObjectDestroys_.push_back(&object);
}

void Engine::destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    pendingComponentDestroys_.push_back(&component);
}

SceneObject* Engine::findByPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != first || r->destroyRequested_) continue;
        if (slash == std::string_view::npos) return r.get();
        // Several roots may share a name, so a failed search below one moves on to the next.
        if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

namespace {
// A false from `visit` is passed up through the recursion and ends the whole walk, not just the
// current branch.
bool visitObjects(const SceneObject& o, const std::function<bool(const SceneObject&)>& visit) {
    if (!visit(o)) return false;
    for (auto& c : o.children())
        if (!visitObjects(*c, visit)) return false;
    return true;
}
} // namespace

SceneObject* Engine::findByPathSuffix(std::string_view suffix) const {
    const SceneObject* found = nullptr;
    for (auto& r : roots_) {
        visitObjects(*r, [&](const SceneObject& o) {
            if (!o.activeInHierarchy() || o.destroyRequested()) return true;
            std::string p = o.path();
            // The character before the match must be a slash: "Button" matches "Panel/Button" but
            // not "Panel/OkButton".
            bool match = p == suffix || (p.size() > suffix.size() && p.ends_with(suffix) &&
                                         p[p.size() - suffix.size() - 1] == '/');
            if (match) found = &o;
            return !match;
        });
        if (found) break;
    }
    return const_cast<SceneObject*>(found);
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& visit) const {
    for (auto& r : roots_)
        visitObjects(*r, [&](const SceneObject& o) {
            visit(const_cast<SceneObject&>(o));
            return true;
        });
}

LocalDateTime Engine::localNow() const {
    // The cast drops the fraction: 59.9 seconds of real time move a clock started at 12:00:00 to
    // 12:00:59. The time scale plays no part.
    return LocalDateTime::fromEpochSeconds(config_.localStart.toEpochSeconds() +
                                           static_cast<std::int64_t>(realTime_));
}

RoutineHandle Engine::startRoutine(Component& host, std::function<bool()> step) {
    if (!host.object_->activeInHierarchy_ || host.destroyRequested_) {
        Log::error("routine not started: its host object \"" + host.object_->name + "\" is inactive");
        // The empty handle has id 0 and tests false; real ids start at 1.
        return {};
    }
    std::uint64_t id = nextRoutineId_++;
    routines_.push_back({id, &host, host.object_, std::move(step)});
    return {id};
}

void Engine::stopRoutine(RoutineHandle handle) {
    // Only marks the entry, because a step may call this while runRoutines goes through the list
    // by index.
    for (auto& r : routines_)
        if (r.id == handle.id) r.dead = true;
}

void Engine::dropRoutinesOf(const SceneObject& o) {
    for (auto& r : routines_)
        if (r.hostObject == &o) r.dead = true;
}

void Engine::runRoutines() {
    // Routines started during this phase wait for the next frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        // Moved out for the call, because a step that starts another routine can make the vector
        // reallocate and move the function while it runs. The entry is then looked up by index
        // again. A step that stops its own routine leaves `dead` set, and the entry goes in the
        // sweep below.
        auto step = std::move(routines_[i].step);
        bool done = step();
        if (done) routines_[i].dead = true;
        else routines_[i].step = std::move(step);
    }
    std::erase_if(routines_, [](const Routine& r) { return r.dead; });
}

void Engine::runStarts() {
    if (!startsPending_) return;
    // Cleared before the loop, so that an enable made by a start() asks for another pass.
    startsPending_ = false;
    // Compacted in place (a start may append more, which this loop reaches too): components
    // of inactive objects wait here for good, and a new list each frame would allocate.
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (c->destroyRequested_) continue;
        if (c->enabledCalled_ && c->isActiveAndEnabled()) {
            c->startQueued_ = false;
            c->started_ = true;
            c->start();
        } else if (!c->started_) {
            // `waiting` never exceeds `i`, so this overwrites only entries already looked at.
            unstarted_[waiting++] = c;
        }
    }
    unstarted_.resize(waiting);
}

template <class F>
void Engine::forActiveComponents(std::uint8_t hook, F&& f) {
    // The count is fixed up front, so components added by the calls are not visited.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->enabledCalled_ && !c->destroyRequested_ && !(c->idleHooks_ & hook)) f(*c);
    }
}

template <class F>
void Engine::runPhase(Phase phase, F&& f) {
    // The list holds every component that may have work in this hook, in creation order. A
    // type that leaves the hook as it is marks itself idle on its first call and leaves the
    // list for good; a component switched off, or resting from the hook, leaves it until it
    // is enabled or woken again. So a phase costs the components that have work, not the
    // scene. Components added during the phase wait at the end for the next frame, as before.
    auto& list = phases_[static_cast<std::size_t>(phase)];
    const std::uint8_t hook = static_cast<std::uint8_t>(1u << static_cast<unsigned>(phase));
    const auto off = [hook](const Component* c) {
        return ((c->idleHooks_ | c->restingHooks_) & hook) || !c->enabledCalled_ || c->destroyRequested_;
    };
    walking_ = phase;
    walkEnd_ = list.size();
    std::size_t kept = 0;
    for (walkAt_ = 0; walkAt_ < walkEnd_; ++walkAt_) {
        Component* c = list[walkAt_];
        if (!off(c)) {
            if (c->started_) f(*c);
            // Tested again because the call itself may have made the component idle, resting,
            // disabled or due for destruction. One that has not started yet stays listed without
            // being called.
            if (!off(c)) {
                // Closes gaps as it goes: if the second of four entries drops out, the third and
                // fourth move to places 1 and 2, and the erase below removes place 3.
                list[kept++] = c;
                continue;
            }
        }
        // Without clearing the bit, relist would take the component for listed and never put it
        // back.
        c->listedHooks_ &= static_cast<std::uint8_t>(~hook);
    }
    if (kept < walkEnd_)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(walkEnd_));
    // Must come before the late entries are relisted, or relist would see the walk as still under
    // way and send them back to lateRelist_.
    walking_ = Phase::Count;
    if (lateRelist_.empty()) return;
    auto late = std::move(lateRelist_);
    lateRelist_.clear();
    for (Component* c : late)
        if (c->enabledCalled_) relist(*c);
}

void Engine::runFrame(float unscaledDelta) {
    unscaledDeltaTime_ = unscaledDelta;
    realTime_ += unscaledDelta;
    // The cap applies before the scale: a 2 s stall at time scale 2 advances the game by 0.666 s,
    // while realTime_ takes the full 2 s.
    deltaTime_ = std::min(unscaledDelta, MaximumDeltaTime) * timeScale_;
    time_ += deltaTime_;

    enterPart(FramePart::Input);
    for (auto& s : systems_) s.system->beginFrame(*this);
    enterPart(FramePart::Starts);
    runStarts();

    enterPart(FramePart::Physics);
    accumulator_ += deltaTime_;
    // A hair of tolerance so 1/60 s frames land on the 0.02 s grid without drifting a step.
    while (accumulator_ + 1e-9 >= FixedDeltaTime) {
        // The tolerance can let a step run slightly early, and the floor keeps the remainder from
        // going negative.
        accumulator_ = std::max(0.0, accumulator_ - FixedDeltaTime);
        fixedTime_ += FixedDeltaTime;
        ++fixedSteps_;
        fixedPassOver_ = false;
        for (auto& s : systems_) s.system->beforePhysicsStep(*this);
        inFixedStep_ = true;
        // Repeated in each step, so that a component enabled since the last pass gets start before
        // its first fixedUpdate.
        runStarts();
        runPhase(Phase::FixedUpdate, [](Component& c) { c.fixedUpdate(FixedDeltaTime); });
        // Set before the physics systems run, so their callbacks count this step as passed for
        // every component.
        fixedPassOver_ = true;
        for (auto& s : systems_) s.system->physicsStep(*this, FixedDeltaTime);
        inFixedStep_ = false;
    }

    enterPart(FramePart::Update);
    runStarts();
    const float dt = deltaTime_;
    runPhase(Phase::Update, [dt](Component& c) { c.update(dt); });
    updatePassOver_ = true;
    enterPart(FramePart::Routines);
    runRoutines();
    for (auto& s : systems_) {
        enterPart(FramePart::PerFrame, s.system.get());
        s.system->perFrame(*this);
    }
    enterPart(FramePart::LateUpdate);
    runPhase(Phase::LateUpdate, [dt](Component& c) { c.lateUpdate(dt); });
    enterPart(FramePart::Drawing);
    for (auto& s : systems_) s.system->render(*this);
    enterPart(FramePart::Gui);
    runPhase(Phase::GUI, [](Component& c) { c.onGUI(); });
    enterPart(FramePart::Present);
    for (auto& s : systems_) s.system->endFrame(*this);
    enterPart(FramePart::Destroys);
    flushDestroys();
    if (partListener_) partListener_->frameDone();
    // Raised together with the reset below, which leaves updateTurnsPassed the same across the
    // frame boundary.
    ++frameCount_;
    updatePassOver_ = false;
}

void Engine::notifyApplicationPause(bool paused) {
    // Hook 0 matches no idle bit, so components idle in the frame hooks are told too.
    forActiveComponents(0, [paused](Component& c) { c.onApplicationPause(paused); });
}

void Engine::notifyApplicationQuit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Unlike the pause notice, this does not ask for started_, so a component enabled but not
        // yet started hears it as well.
        if (c->enabledCalled_ && !c->destroyRequested_) c->onApplicationQuit();
    }
}

void Engine::destroyNow(SceneObject& o) {
    // Runs onDisable over the whole active subtree before the first onDestroy.
    syncActive(o, false);
    std::function<void(SceneObject&)> doom = [&](SceneObject& x) {
        x.destroyRequested_ = true;
        // Index, not iterator: an onDestroy may add a component; one it destroys (asked for,
        // not yet gone) still hears its own onDestroy here.
        for (std::size_t i = 0; i < x.components_.size(); ++i) {
            Component* c = x.components_[i].get();
            // Skips a component whose own destroy was already carried out, so onDestroy runs once.
            if (c->destroyed_) continue;
            c->destroyRequested_ = true;
            c->destroyed_ = true;
            if (c->awoken_) c->onDestroy();
        }
        for (std::size_t i = 0; i < x.children_.size(); ++i) doom(*x.children_[i]);
    };
    doom(o);
}

void Engine::flushDestroys() {
    // Hooks may ask for further destroys; these land in the emptied lists and are handled in
    // another round.
    while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        auto comps = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c || c->destroyed_) continue;
            disableComponent(*c);
            c->destroyed_ = true;
            if (c->awoken_) c->onDestroy();
            for (auto& r : routines_)
                if (r.host == c) r.dead = true;
        }
        auto objs = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        std::vector<Ref<SceneObject>> doomed;
        for (SceneObject* o : objs) doomed.emplace_back(o);
        for (auto& ref : doomed)
            if (SceneObject* o = ref.get()) {
                // Hooks of an earlier object may have destroyed this one's ancestor already.
                destroyNow(*o);
            }
        // The raw pointers go while their targets still exist, since the tests read the
        // components' flags. The owning lists are trimmed after this.
        std::erase_if(components_, [](Component* c) { return c->destroyRequested_; });
        for (auto& list : phases_) std::erase_if(list, [](Component* c) { return c->destroyRequested_; });
        std::erase_if(unstarted_, [](Component* c) { return c->destroyRequested_; });
        for (auto& r : routines_)
            if (r.host->destroyRequested_) r.dead = true;
        std::erase_if(routines_, [](const Routine& r) { return r.dead; });
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            auto& list = c->object_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        for (auto& ref : doomed)
            if (SceneObject* o = ref.get()) {
                auto& sib = siblingsOf(*o);
                std::erase_if(sib, [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
            }
    }
}

} // namespace engine
