#pragma once
#include "platform/core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Engine;
class SceneObject;
class Transform;
class Animatable;
class Collider2D;
struct Collision2D;

// Identifies a per-frame routine so its starter can stop it early.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Behaviour attached to a scene object. The engine calls the hooks in this order within a
// frame: awake (on creation), onEnable, start (once, before the first update of either
// kind), fixedUpdate and the physics callbacks per physics step, update, the per-frame
// routines, lateUpdate, onGUI; onDisable, onDestroy when it goes.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    // Destroy was asked for; the component goes at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

    // Runs `step` once per frame, after the updates, until it returns true. The routine
    // belongs to this component's object: deactivating or destroying it drops the routine.
    RoutineHandle startRoutine(std::function<bool()> step);
    void stopRoutine(RoutineHandle handle);

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // A type that leaves one of these as it is marks it idle the first time it runs, so the
    // frame loop stops calling it: most components (sprites, colliders) have none of them.
    virtual void fixedUpdate(float /*dt*/) { idleHooks_ |= IdleFixedUpdate; }
    virtual void update(float /*dt*/) { idleHooks_ |= IdleUpdate; }
    virtual void lateUpdate(float /*dt*/) { idleHooks_ |= IdleLateUpdate; }
    virtual void onGUI() { idleHooks_ |= IdleGUI; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}

    // The properties animation clips may drive on this component, if it has any. Worked out
    // once: a clip asks every component of its target on each sample.
    Animatable* animatable();

    // A hook with nothing to do for now can leave the frame loop's list until woken, which
    // costs less than a call that returns at once. Woken before its turn in the pass under
    // way, it is still called in that pass.
    enum Hook : std::uint8_t { FixedUpdateHook = 1, UpdateHook = 2, LateUpdateHook = 4, GUIHook = 8 };
    void restFrom(Hook hook) { restingHooks_ |= hook; }
    void wakeFor(Hook hook);
    // Fixed steps whose fixed-update pass has come past this component's place in creation
    // order (the one under way counts once past it), called or not: what a component that
    // rests from fixedUpdate counts the steps it let go by with.
    long long fixedTurnsPassed() const;
    // The same for frames and their update pass.
    long long updateTurnsPassed() const;

    virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void onTriggerStay2D(Collider2D& /*other*/) {}
    virtual void onTriggerExit2D(Collider2D& /*other*/) {}
    virtual void onCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void onCollisionExit2D(const Collision2D& /*collision*/) {}

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable ran without a matching onDisable
    bool destroyRequested_ = false;
    bool destroyed_ = false; // onDestroy has been called (or is not due: never awoken)
    bool startQueued_ = false;
    enum : std::uint8_t { IdleFixedUpdate = 1, IdleUpdate = 2, IdleLateUpdate = 4, IdleGUI = 8 };
    std::uint8_t idleHooks_ = 0;
    std::uint8_t restingHooks_ = 0;
    std::uint8_t listedHooks_ = 0; // the phase lists it is in
    std::uint64_t seq_ = 0;        // creation order, which each phase calls in
    bool animatableKnown_ = false;
    Animatable* animatable_ = nullptr;
};

} // namespace engine
