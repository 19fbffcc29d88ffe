#pragma once
#include "platform/core/ComponentRegistry.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/FramePartListener.h"
#include "platform/core/LayerNames.h"
#include "platform/core/LocalDateTime.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, Editor };

struct EngineConfig {
    int screenWidth = 1080;
    int screenHeight = 2400;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool developmentBuild = false;
    std::uint64_t seed = 1;
    // Start of the local clock; headless runs pass a fixed moment so they stay reproducible.
    LocalDateTime localStart{2026, 1, 1, 12, 0, 0};
};

// The scene, the frame loop and the engine's clocks. One frame: beginFrame of the systems
// (input), start of new components, zero or more fixed physics steps (fixedUpdate, then
// the physics system and its callbacks), update, the per-frame routines and the systems'
// perFrame, lateUpdate,
// render, onGUI, endFrame, then the deferred destroys.
class Engine {
public:
    static constexpr float FixedDeltaTime = 0.02f;
    // The most game time one frame may advance; a long stall is not made up beyond this.
    static constexpr float MaximumDeltaTime = 0.333f;

    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (one at a time); game code reads time through it.
    static Engine& current();
    static bool exists();

    // --- objects
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Deferred to the end of the frame; weak references then read null.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    const std::vector<std::unique_ptr<SceneObject>>& rootObjects() const { return roots_; }
    // Exact path from a root object, names joined by "/".
    SceneObject* findByPath(std::string_view path) const;
    // The first active object in hierarchy order whose path ends with `suffix` (at a name
    // boundary): how scripted clicks name their target.
    SceneObject* findByPathSuffix(std::string_view suffix) const;
    // Visits every object in hierarchy order (depth first).
    void forEachObject(const std::function<void(SceneObject&)>& visit) const;
    // Changes whenever an object or component joins the scene or the hierarchy order changes
    // (re-parenting, sibling moves), so what keeps its own copy of that order knows to renew it.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // While building (templates), new objects and components get no hooks; endBuild runs
    // awake and onEnable over the finished tree in tree order.
    void beginBuild() { ++building_; }
    void endBuild(SceneObject& root);
    // Ends a build that made no object worth waking (a template that failed early).
    void abortBuild() {
        if (building_ > 0) --building_;
    }

    ComponentRegistry& registry() { return registry_; }
    LayerNames& layers() { return layers_; }
    const LayerNames& layers() const { return layers_; }

    // --- systems
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systems_.push_back({std::type_index(typeid(T)), std::move(s)});
        forgetSystemLookups();
        return ref;
    }
    // The first system that is a T. Components ask for theirs many times a frame, so each
    // answer (none included) is kept until the list of systems changes.
    template <class T>
    T* system() const {
        static const std::size_t slot = newSystemSlot();
        if (slot >= CachedSystemTypes) return findSystem<T>();
        void* kept = systemLookups_[slot].load(std::memory_order_relaxed);
        if (kept == &noSystem) return nullptr;
        if (kept) return static_cast<T*>(kept);
        T* found = findSystem<T>();
        systemLookups_[slot].store(found ? static_cast<void*>(found) : &noSystem, std::memory_order_relaxed);
        return found;
    }

    // --- frame loop
    // Runs one frame that lasted `unscaledDelta` seconds of real time.
    void runFrame(float unscaledDelta);
    // Told of each part of every frame from now on (null: nobody); not owned.
    void setFramePartListener(FramePartListener* listener) { partListener_ = listener; }

    // --- time
    float time() const { return static_cast<float>(time_); }
    float deltaTime() const { return inFixedStep_ ? FixedDeltaTime * timeScale_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return FixedDeltaTime; }
    float fixedTime() const { return static_cast<float>(fixedTime_); }
    // The same two clocks at full precision: game time at the end of this frame, and of the
    // current (or last) physics step.
    double preciseTime() const { return time_; }
    double preciseFixedTime() const { return fixedTime_; }
    // Physics steps run so far.
    long long fixedStepCount() const { return fixedSteps_; }
    // The update pass of the frame under way has ended.
    bool updatePassOver() const { return updatePassOver_; }
    float realtimeSinceStartup() const { return static_cast<float>(realTime_); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    // Index of the current frame; frames count from 0.
    int frameCount() const { return frameCount_; }
    // Fraction of a physics step that has passed since the last one (render interpolation).
    float fixedStepAlpha() const { return static_cast<float>(accumulator_ / FixedDeltaTime); }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // The local clock: the configured start moment plus the real time that has passed.
    LocalDateTime localNow() const;

    // --- device
    int screenWidth() const { return config_.screenWidth; }
    int screenHeight() const { return config_.screenHeight; }
    void setScreenSize(int w, int h) { config_.screenWidth = w; config_.screenHeight = h; }
    RuntimePlatform platform() const { return config_.platform; }
    bool isDevelopmentBuild() const { return config_.developmentBuild; }
    Random& random() { return random_; }

    // --- application
    // The application went to the background (true) or came back (false).
    void notifyApplicationPause(bool paused);
    // Asks the application to end after this frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // The application is ending: every active component hears onApplicationQuit once.
    void notifyApplicationQuit();

    // --- routines (used by Component::startRoutine)
    RoutineHandle startRoutine(Component& host, std::function<bool()> step);
    void stopRoutine(RoutineHandle handle);
    std::size_t routineCount() const { return routines_.size(); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    // The list an object sits in: its parent's children or the root objects.
    std::vector<std::unique_ptr<SceneObject>>& siblingsOf(SceneObject& o);

    void registerComponent(Component& c);
    void syncActive(SceneObject& o, bool parentActive);
    void activateBuilt(SceneObject& o, bool parentActive);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void runStarts();
    template <class F>
    void forActiveComponents(std::uint8_t hook, F&& f);
    // The per-frame hooks, in the order of Component's idle bits.
    enum class Phase : std::uint8_t { FixedUpdate, Update, LateUpdate, GUI, Count };
    template <class F>
    void runPhase(Phase phase, F&& f);
    // Puts a component enabled or woken again back into the lists of the hooks it has work
    // in, at its place in creation order.
    void relist(Component& c);
    void runRoutines();
    void flushDestroys();
    void destroyNow(SceneObject& o);
    void dropRoutinesOf(const SceneObject& o);
    bool isBuilding() const { return building_ > 0; }
    void enterPart(FramePart part, const EngineSystem* system = nullptr) {
        if (partListener_) partListener_->enterPart(part, system);
    }

    template <class T>
    T* findSystem() const {
        for (auto& e : systems_)
            if (auto* t = dynamic_cast<T*>(e.system.get())) return t;
        return nullptr;
    }
    // A number of its own for each type system<T>() is asked for, from 0 up.
    static std::size_t newSystemSlot();
    void forgetSystemLookups();
    static constexpr std::size_t CachedSystemTypes = 64;
    static inline char noSystem = 0; // kept for "no such system"

    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
    };
    struct Routine {
        std::uint64_t id;
        Component* host;
        SceneObject* hostObject;
        std::function<bool()> step;
        bool dead = false;
    };

    EngineConfig config_;
    ComponentRegistry registry_;
    LayerNames layers_;
    Random random_;
    std::vector<SystemEntry> systems_;
    // system<T>()'s answers by the type's slot: null = not looked up yet.
    mutable std::array<std::atomic<void*>, CachedSystemTypes> systemLookups_{};
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> components_; // every live component, in creation order
    // Per phase: the live components that may have work in it, in creation order.
    std::array<std::vector<Component*>, static_cast<std::size_t>(Phase::Count)> phases_;
    std::uint64_t componentSeq_ = 0;
    // The phase whose list is being walked (Count: none), the next entry to call and the end
    // of what this pass calls; components relisted behind the walk wait in lateRelist_.
    Phase walking_ = Phase::Count;
    std::size_t walkAt_ = 0, walkEnd_ = 0;
    std::vector<Component*> lateRelist_;
    std::vector<Component*> unstarted_;
    // A component in unstarted_ may start now. Those that wait (their object went inactive
    // before their first update) can only become ready by being enabled again, so without
    // an enable since the last pass there is nothing to look at.
    bool startsPending_ = false;
    std::vector<SceneObject*> pendingObjectDestroys_;
    // Weak, like the pending objects: a component's object may go (and free it) before its turn.
    std::vector<Ref<Component>> pendingComponentDestroys_;
    std::vector<Routine> routines_;
    std::uint64_t nextRoutineId_ = 1;
    int building_ = 0;
    std::uint64_t hierarchyVersion_ = 0;
    FramePartListener* partListener_ = nullptr;

    double time_ = 0, fixedTime_ = 0, realTime_ = 0, accumulator_ = 0;
    long long fixedSteps_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    int frameCount_ = 0;
    int targetFrameRate_ = -1;
    bool inFixedStep_ = false;
    bool fixedPassOver_ = true; // the fixed-update pass of the latest step has ended
    bool updatePassOver_ = false; // the update pass of the frame under way has ended
    // Steps or frames whose pass of the phase has come past the component's place.
    long long turnsPassed(const Component& c, Phase phase, long long count, bool over) const;
    bool quitRequested_ = false;
    bool quitNotified_ = false;
};

} // namespace engine
