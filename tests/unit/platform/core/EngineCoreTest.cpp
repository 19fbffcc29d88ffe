/*
 * Drives an Engine by hand, frame by frame, and compares what its components, routines, clocks and
 * object tree did with exact expected results. The hook tests share one pattern: a component
 * writes into a journal of strings, the test clears it at a chosen moment, calls runFrame or a
 * switch such as setActive, and compares the order of entries. The clocks follow the delta passed
 * to runFrame rather than the wall clock, so the numbers don't depend on the machine. Smaller
 * tests at the side cover weak references, seeded random numbers, log capture and date parsing.
 */
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

using namespace engine;

namespace {

// About 0.0167 s, shorter than the 0.02 s physics step, so one such frame runs either no fixed
// step or one.
constexpr float Frame = 1.0f / 60;

// Records every hook it hears, tagged with its name, into a shared journal.
struct Recorder : Component {
    // Null until the test sets it. log() skips a null journal, so hooks that run inside
    // addComponent go unrecorded instead of crashing.
    std::vector<std::string>* journal = nullptr;
    std::string id;
    int fixedSteps = 0;
    void log(const char* what) {
        if (journal) journal->push_back(id + "." + what);
    }
    void awake() override { log("awake"); }
    void onEnable() override { log("onEnable"); }
    void start() override { log("start"); }
    void fixedUpdate(float) override {
        ++fixedSteps;
        log("fixedUpdate");
    }
    void update(float) override { log("update"); }
    void lateUpdate(float) override { log("lateUpdate"); }
    void onGUI() override { log("onGUI"); }
    void onDisable() override { log("onDisable"); }
    void onDestroy() override { log("onDestroy"); }
    void onApplicationPause(bool p) override { log(p ? "pause" : "resume"); }
    void onApplicationQuit() override { log("quit"); }
};

// Adds the component outside a build, so awake and onEnable have already run on an active object
// when the journal is set. Use it where those two entries don't matter; buildRecorder is the one
// that catches them.
Recorder& addRecorder(SceneObject& o, std::vector<std::string>& journal, std::string id) {
    auto& r = o.addComponent<Recorder>();
    r.journal = &journal;
    r.id = std::move(id);
    return r;
}

// Attaches a recorder without running hooks yet, so the journal is set before awake.
Recorder& buildRecorder(Engine& e, SceneObject& o, std::vector<std::string>& journal, std::string id) {
    // Hooks are held back from here until endBuild(o), which then runs awake and onEnable if the
    // object is active. Journal and id have to be filled in between the two calls.
    e.beginBuild();
    auto& r = o.addComponent<Recorder>();
    r.journal = &journal;
    r.id = std::move(id);
    e.endBuild(o);
    return r;
}

} // namespace

TEST(EngineLifecycle, HooksRunInFrameOrder) {
    Engine e;
    std::vector<std::string> j;
    auto& o = e.createObject("o");
    buildRecorder(e, o, j, "a");
    EXPECT_EQ(j, (std::vector<std::string>{"a.awake", "a.onEnable"}));
    j.clear();
    // 1/60 s frames on a 0.02 s step: the first frame has no physics step, the second has one.
    e.runFrame(Frame);
    EXPECT_EQ(j, (std::vector<std::string>{"a.start", "a.update", "a.lateUpdate", "a.onGUI"}));
    j.clear();
    e.runFrame(Frame);
    // The first frame leaves 0.0167 s in the accumulator, short of a step. The second brings it to
    // 0.0333 s, which pays for one 0.02 s step and leaves 0.0133 s. There is no second a.start,
    // since start runs once.
    EXPECT_EQ(j, (std::vector<std::string>{"a.fixedUpdate", "a.update", "a.lateUpdate", "a.onGUI"}));
}

TEST(EngineLifecycle, InactiveObjectsGetNoHooksUntilActivated) {
    Engine e;
    std::vector<std::string> j;
    auto& parent = e.createObject("parent");
    auto& child = e.createObject("child", &parent);
    // Switched off before the child gets its component, so the child is inactive through its
    // parent alone; its own flag was not touched.
    parent.setActive(false);
    auto& r = buildRecorder(e, child, j, "c");
    EXPECT_FALSE(child.activeInHierarchy());
    for (int i = 0; i < 5; ++i) e.runFrame(Frame);
    EXPECT_TRUE(j.empty());

    parent.setActive(true);
    // Both hooks ran inside setActive itself, before another frame. Only start waits for runFrame,
    // which is why it turns up at index 2 below.
    EXPECT_EQ(j, (std::vector<std::string>{"c.awake", "c.onEnable"}));
    e.runFrame(Frame);
    EXPECT_EQ(j[2], "c.start");

    j.clear();
    parent.setActive(false);
    EXPECT_EQ(j, (std::vector<std::string>{"c.onDisable"}));
    // Five frames are 0.083 s, enough for at least four physics steps, so a fixedUpdate that still
    // reached the inactive object would change this count.
    const int steps = r.fixedSteps;
    for (int i = 0; i < 5; ++i) e.runFrame(Frame);
    EXPECT_EQ(j.size(), 1u);
    EXPECT_EQ(r.fixedSteps, steps);
}

TEST(EngineLifecycle, AComponentSwitchedOffBeforeItsFirstFrameStartsWhenBackOn) {
    Engine e;
    std::vector<std::string> j;
    auto& o = e.createObject("o");
    auto& other = e.createObject("other");
    buildRecorder(e, o, j, "a");
    o.setActive(false); // enabled, never started
    for (int i = 0; i < 3; ++i) e.runFrame(Frame);
    // Starting b makes the engine work through its waiting starts while a is still owed one. a
    // must neither start now, being inactive, nor lose its place for later.
    buildRecorder(e, other, j, "b"); // something else starts meanwhile
    e.runFrame(Frame);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.start"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "b.start"), 1);
    for (int i = 0; i < 3; ++i) e.runFrame(Frame);
    j.clear();
    o.setActive(true);
    e.runFrame(Frame);
    // Guards the indexing below. This is the eighth frame: seven make 0.1167 s and five physics
    // steps, the eighth makes 0.1333 s and a sixth. So a.start at index 1 also shows that start
    // comes ahead of a physics step in the same frame.
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ(j[0], "a.onEnable");
    EXPECT_EQ(j[1], "a.start");
    // Exactly one update: coming back and starting in the same frame must not enter the component
    // in the update pass twice.
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.update"), 1);
}

TEST(EngineLifecycle, DisabledComponentSkipsUpdatesButStillAwakes) {
    Engine e;
    std::vector<std::string> j;
    auto& o = e.createObject("o");
    e.beginBuild();
    auto& r = o.addComponent<Recorder>();
    r.journal = &j;
    r.id = "r";
    // Has to come before endBuild, or onEnable would run with awake. awake depends on the object
    // being active, not on the component being enabled.
    r.setEnabled(false);
    e.endBuild(o);
    e.runFrame(Frame);
    EXPECT_EQ(j, (std::vector<std::string>{"r.awake"}));
    r.setEnabled(true);
    e.runFrame(Frame);
    // The journal was not cleared, so index 0 is still r.awake. Switching on adds onEnable at once
    // and the next frame adds start.
    EXPECT_EQ(j[1], "r.onEnable");
    EXPECT_EQ(j[2], "r.start");
}

TEST(EngineLifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    Engine e;
    std::vector<std::string> j;
    auto& o = e.createObject("o");
    auto& child = e.createObject("child", &o);
    buildRecorder(e, o, j, "o");
    buildRecorder(e, child, j, "child");
    e.runFrame(Frame);
    Ref<SceneObject> ref(&o);
    Ref<SceneObject> childRef(&child);
    j.clear();

    // Only the parent is named here, yet childRef must read null afterwards too, because
    // destroying an object takes its children along.
    e.destroy(o);
    EXPECT_TRUE(ref); // still there until the frame ends
    e.runFrame(Frame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(e.rootObjects().empty());
    // It still ran this frame, then went: disable before destroy, parent before child.
    std::vector<std::string> tail(j.end() - 4, j.end());
    // These are two passes over the whole tree, not one object after the other: the child hears
    // onDisable before its parent hears onDestroy.
    EXPECT_EQ(tail, (std::vector<std::string>{"o.onDisable", "child.onDisable", "o.onDestroy", "child.onDestroy"}));
}

TEST(EngineLifecycle, ComponentDestroyLeavesTheObject) {
    Engine e;
    std::vector<std::string> j;
    auto& o = e.createObject("o");
    auto& r = buildRecorder(e, o, j, "r");
    Ref<Recorder> ref(&r);
    // Destroying a component is deferred like destroying an object, but takes nothing else along:
    // the object stays a root and just no longer finds the component.
    e.destroy(r);
    e.runFrame(Frame);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    EXPECT_EQ(e.rootObjects().size(), 1u);
}

// One component's onDestroy destroying a sibling while their object goes: the sibling still
// hears onDestroy once, and the frame loop does not touch it after the object is freed.
TEST(EngineLifecycle, OnDestroyThatDestroysASiblingWhileTheObjectGoes) {
    struct TakesSiblingAlong : Recorder {
        Component* sibling = nullptr;
        void onDestroy() override {
            // Writes the entry first, so first.onDestroy is in the journal before the nested
            // destroy request is made.
            Recorder::onDestroy();
            engine().destroy(*sibling);
        }
    };
    Engine e;
    std::vector<std::string> j;
    auto& o = e.createObject("o");
    e.beginBuild();
    auto& first = o.addComponent<TakesSiblingAlong>();
    first.journal = &j;
    first.id = "first";
    auto& second = o.addComponent<Recorder>();
    second.journal = &j;
    second.id = "second";
    first.sibling = &second;
    e.endBuild(o);
    e.runFrame(Frame);
    j.clear();

    e.destroy(o);
    e.runFrame(Frame);
    // A second frame, because a request made during the clean-up could be kept for the next one.
    // By then the object is gone, so a sibling still waiting in a queue would be touched after it
    // was freed.
    e.runFrame(Frame);
    EXPECT_TRUE(e.rootObjects().empty());
    EXPECT_EQ(std::count(j.begin(), j.end(), "first.onDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "second.onDestroy"), 1);
}

TEST(EngineLifecycle, ApplicationPauseAndQuitReachActiveComponents) {
    Engine e;
    std::vector<std::string> j;
    auto& on = e.createObject("on");
    auto& off = e.createObject("off");
    buildRecorder(e, on, j, "on");
    buildRecorder(e, off, j, "off");
    off.setActive(false);
    e.runFrame(Frame);
    // Drops the start-up hooks and off's onDisable, leaving just what the three kinds of
    // notification add.
    j.clear();
    e.notifyApplicationPause(true);
    e.notifyApplicationPause(false);
    e.notifyApplicationQuit();
    e.notifyApplicationQuit(); // only once
    EXPECT_EQ(j, (std::vector<std::string>{"on.pause", "on.resume", "on.quit"}));
}

TEST(EngineFrameLoop, FixedStepsFollowTheAccumulator) {
    struct Case {
        float frameDelta;
        int frames;
        int expectedSteps;
    };
    // With a 0.02 s step, one second holds 1 / 0.02 = 50 steps at whatever frame rate. The stall
    // is cut to 0.333 s before it is counted: 0.333 / 0.02 is 16.6, so 16 whole steps.
    const Case cases[] = {
        {1.0f / 60, 60, 50},   // 1 s of game time
        {1.0f / 30, 30, 50},   // the same second at 30 fps
        {1.0f / 144, 144, 50}, // and at 144 fps
        {1.0f, 1, 16},         // a 1 s stall: only 0.333 s is made up
    };
    for (const auto& c : cases) {
        Engine e;
        std::vector<std::string> j;
        auto& r = addRecorder(e.createObject("o"), j, "r");
        for (int i = 0; i < c.frames; ++i) e.runFrame(c.frameDelta);
        // Allow one step of rounding at the end of the second.
        EXPECT_NEAR(r.fixedSteps, c.expectedSteps, 1) << "frame delta " << c.frameDelta;
    }
}

TEST(EngineFrameLoop, ClocksAndFrameCounter) {
    Engine e;
    EXPECT_EQ(e.frameCount(), 0);
    for (int i = 0; i < 120; ++i) e.runFrame(Frame);
    EXPECT_EQ(e.frameCount(), 120);
    EXPECT_NEAR(e.time(), 2.0f, 1e-4);
    EXPECT_NEAR(e.realtimeSinceStartup(), 2.0f, 1e-4);

    // Scales game time but not real time. The next 60 frames add 0.5 s to time(), from 2.0 to 2.5,
    // and a full second to realtimeSinceStartup(), from 2.0 to 3.0.
    e.setTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) e.runFrame(Frame);
    EXPECT_NEAR(e.time(), 2.5f, 1e-4);
    EXPECT_NEAR(e.realtimeSinceStartup(), 3.0f, 1e-4);
}

TEST(EngineFrameLoop, LocalClockAdvancesWithRealTime) {
    EngineConfig cfg;
    // The last second of a year, so the one second that 60 frames add has to carry through each
    // field, from seconds up to the year.
    cfg.localStart = {2026, 12, 31, 23, 59, 59};
    Engine e(cfg);
    EXPECT_EQ(e.localNow(), (LocalDateTime{2026, 12, 31, 23, 59, 59}));
    for (int i = 0; i < 60; ++i) e.runFrame(Frame);
    EXPECT_EQ(e.localNow(), (LocalDateTime{2027, 1, 1, 0, 0, 0}));
}

TEST(EngineRoutines, RunAfterUpdateUntilDoneAndDieWithTheirHost) {
    Engine e;
    std::vector<std::string> j;
    auto& host = e.createObject("host");
    auto& r = addRecorder(host, j, "h");
    int steps = 0;
    // A routine runs once a frame and returns true when it is done. This one finishes on its third
    // run, so the fourth frame below must leave steps at 3.
    r.startRoutine([&] {
        j.push_back("routine");
        return ++steps == 3;
    });
    e.runFrame(Frame); // the first frame also starts the component
    e.runFrame(Frame);
    e.runFrame(Frame);
    e.runFrame(Frame);
    EXPECT_EQ(steps, 3);
    // Between update and lateUpdate.
    auto it = std::find(j.begin(), j.end(), "routine");
    ASSERT_NE(it, j.end());
    EXPECT_EQ(*(it - 1), "h.update");
    EXPECT_EQ(*(it + 1), "h.lateUpdate");

    int other = 0;
    // Returns false for good, so it can't end by itself; only losing its host can stop it.
    r.startRoutine([&] {
        ++other;
        return false;
    });
    e.runFrame(Frame);
    // Off and on again with no frame in between. The routine has to be dropped inside
    // setActive(false) itself, as a check made at the next frame would find the host active and
    // run it.
    host.setActive(false);
    host.setActive(true);
    e.runFrame(Frame);
    EXPECT_EQ(other, 1); // dropped on deactivation, not revived
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST(EngineRoutines, StartedDuringARoutineWaitsForTheNextFrame) {
    Engine e;
    std::vector<std::string> j;
    auto& r = addRecorder(e.createObject("o"), j, "r");
    int inner = 0;
    // The outer routine starts the inner one while the engine is going through its routines. The
    // inner one must not join that pass, so it runs in the second frame, and both end after a
    // single run.
    r.startRoutine([&] {
        r.startRoutine([&] {
            ++inner;
            return true;
        });
        return true;
    });
    e.runFrame(Frame);
    EXPECT_EQ(inner, 0);
    e.runFrame(Frame);
    EXPECT_EQ(inner, 1);
}

TEST(EngineHierarchy, TransformsComposeAndReparentKeepsWorldPose) {
    Engine e;
    auto& parent = e.createObject("parent");
    auto& child = e.createObject("child", &parent);
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalRotation(90);
    parent.transform().setLocalScale({2, 2, 1});
    child.transform().setLocalPosition({1, 0, 0});
    // The child's (1, 0) is scaled by 2 to (2, 0), turned 90 degrees counter-clockwise to (0, 2),
    // then moved by (10, 0) to (10, 2). The same turn takes up from (0, 1) to (-1, 0).
    Vec3 w = child.transform().position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(child.transform().up().x, -1, 1e-5);

    // Without a second argument the world pose is kept, so the parent's scale of 2 moves into the
    // child's own local scale, and the child becomes a second root.
    child.transform().setParent(nullptr);
    EXPECT_NEAR(child.transform().position().x, 10, 1e-5);
    EXPECT_NEAR(child.transform().position().y, 2, 1e-5);
    EXPECT_NEAR(child.transform().localScale().x, 2, 1e-5);
    EXPECT_EQ(e.rootObjects().size(), 2u);

    // With false the local values are kept instead and the child moves in the world. Keeping the
    // world pose would have brought local x back to 1, not left it at 10.
    child.transform().setParent(&parent.transform(), false);
    EXPECT_NEAR(child.transform().localPosition().x, 10, 1e-5);
}

TEST(EngineHierarchy, SiblingIndexIsClamped) {
    Engine e;
    auto& root = e.createObject("root");
    auto& a = e.createObject("a", &root);
    auto& b = e.createObject("b", &root);
    auto& c = e.createObject("c", &root);
    // Starting from a, b, c, index -5 becomes 0 and gives c, a, b. Then 99 becomes the last index,
    // 2, and gives c, b, a, which leaves b at 1.
    c.transform().setSiblingIndex(-5);
    EXPECT_EQ(c.transform().siblingIndex(), 0);
    a.transform().setSiblingIndex(99);
    EXPECT_EQ(a.transform().siblingIndex(), 2);
    EXPECT_EQ(b.transform().siblingIndex(), 1);
    EXPECT_EQ(root.find("b"), &b);
}

TEST(EngineHierarchy, PathLookups) {
    Engine e;
    auto& root = e.createObject("Root");
    auto& ui = e.createObject("UIRoot", &root);
    auto& layer = e.createObject("MainSceneLayer", &ui);
    auto& btn = e.createObject("setBtn", &layer);
    auto& other = e.createObject("setBtnX", &layer);
    EXPECT_EQ(e.findByPath("Root/UIRoot/MainSceneLayer/setBtn"), &btn);
    EXPECT_EQ(e.findByPathSuffix("MainSceneLayer/setBtn"), &btn);
    EXPECT_EQ(e.findByPathSuffix("setBtnX"), &other);
    EXPECT_EQ(e.findByPathSuffix("Btn"), nullptr); // only at name boundaries
    // The suffix search passes over inactive objects, so it now finds nothing: setBtnX is still
    // active but its name is not a whole match. path() keeps working on the inactive object.
    btn.setActive(false);
    EXPECT_EQ(e.findByPathSuffix("setBtn"), nullptr);
    EXPECT_EQ(btn.path(), "Root/UIRoot/MainSceneLayer/setBtn");
}

TEST(EngineRefs, ReadNullAfterDestroy) {
    Engine e;
    auto& o = e.createObject("o");
    Ref<SceneObject> a(&o);
    // A copy follows the object by itself: after the destroy both a and b read null, though
    // neither was reset.
    Ref<SceneObject> b = a;
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a == &o);
    e.destroy(o);
    e.runFrame(Frame);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b == nullptr);
}

TEST(EngineRandom, SeededSequenceIsRepeatableAndInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        // The upper bound is left out, so this draws from -3 to 3. An empty range such as (5, 5)
        // gives back its lower bound.
        int x = a.range(-3, 4);
        EXPECT_EQ(x, b.range(-3, 4));
        EXPECT_GE(x, -3);
        EXPECT_LT(x, 4);
        // The |= draws from c in each round, even once a difference has been seen, so the three
        // generators stay in step.
        differs |= x != c.range(-3, 4);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(5, 5), 5);
}

TEST(EngineLog, CaptureSeesInfoAndErrorLines) {
    Log::setConsole(false);
    LogCapture cap;
    Log::info("hello");
    Log::error("bad thing");
    // The console switch is static, so it is put back before the ASSERT below, which would leave
    // the test early on failure.
    Log::setConsole(true);
    ASSERT_EQ(cap.lines().size(), 2u);
    EXPECT_FALSE(cap.lines()[0].error);
    EXPECT_TRUE(cap.lines()[1].error);
    EXPECT_EQ(cap.errorCount(), 1);
}

TEST(LocalDateTimeParse, AcceptsOnlyRealMoments) {
    EXPECT_TRUE(LocalDateTime::parse("2024-02-29T23:59:59"));
    EXPECT_FALSE(LocalDateTime::parse("2023-02-29T00:00:00"));
    EXPECT_FALSE(LocalDateTime::parse("2024-13-01T00:00:00"));
    EXPECT_FALSE(LocalDateTime::parse("2024-01-01 00:00:00"));
    EXPECT_FALSE(LocalDateTime::parse("2024-01-01T24:00:00"));
    auto t = LocalDateTime::parse("1970-01-02T00:00:01");
    ASSERT_TRUE(t);
    // One day of 86400 s plus one second. The fields are counted as they stand, with no time zone
    // shift.
    EXPECT_EQ(t->toEpochSeconds(), 86401);
    EXPECT_EQ(LocalDateTime::fromEpochSeconds(t->toEpochSeconds()), *t);
}

namespace {

// Writes its name each update and does what it is told to at a given frame.
struct Walker : Component {
    // Used without a null check, so it must be set before the first frame runs.
    std::vector<std::string>* journal = nullptr;
    std::string id;
    // Pairs of a frame number and what to do in it. frameCount() still reads 0 during the first
    // runFrame, so frame 0 is the first one.
    std::vector<std::pair<int, std::function<void()>>> acts;
    void update(float) override {
        // Written before the acts run, so a walker that rests itself still shows up in that frame.
        journal->push_back(id);
        for (auto& [frame, act] : acts)
            if (frame == engine().frameCount()) act();
    }
};

} // namespace

// A component switched off or resting leaves the update list and comes back at its place in
// creation order: still in this pass when its turn is to come, else from the next one.
TEST(EngineFrameLoop, ComponentsBackFromOffOrRestKeepTheirTurn) {
    using Acts = std::function<void(std::vector<Walker*>&)>;
    struct Case {
        const char* what;
        Acts setUp;
        std::vector<std::string> frames; // the updates of three frames, one string each
    };
    auto at = [](Walker* w, int frame, std::function<void()> act) { w->acts.push_back({frame, std::move(act)}); };
    const std::vector<Case> cases = {
        {"off and on again before its turn",
         [&](auto& w) { at(w[0], 0, [c = w[2]] { c->setEnabled(false), c->setEnabled(true); }); },
         {"ABCD", "ABCD", "ABCD"}},
        {"off and on again after its turn",
         [&](auto& w) { at(w[2], 0, [b = w[1]] { b->setEnabled(false), b->setEnabled(true); }); },
         {"ABCD", "ABCD", "ABCD"}},
        {"off before its turn, on after it",
         [&](auto& w) {
             // A acts before C's turn, so C drops out of this pass. D brings it back when its
             // place has gone by, hence ABD now and ABCD from the next frame.
             at(w[0], 0, [c = w[2]] { c->setEnabled(false); });
             at(w[3], 0, [c = w[2]] { c->setEnabled(true); });
         },
         {"ABD", "ABCD", "ABCD"}},
        {"resting, woken before its turn",
         [&](auto& w) {
             // Resting takes C out of updates while it stays enabled. A wakes it a frame later,
             // still ahead of its turn, so it runs in that same frame.
             at(w[0], 0, [c = w[2]] { c->restFrom(Component::UpdateHook); });
             at(w[0], 1, [c = w[2]] { c->wakeFor(Component::UpdateHook); });
         },
         {"ABD", "ABCD", "ABCD"}},
        {"resting, woken after its turn",
         [&](auto& w) {
             // B has already written its name in frame 0 when it rests. In frame 1 it is missing,
             // and D's wake comes after its place: ABCD, ACD, ABCD.
             at(w[1], 0, [b = w[1]] { b->restFrom(Component::UpdateHook); });
             at(w[3], 1, [b = w[1]] { b->wakeFor(Component::UpdateHook); });
         },
         {"ABCD", "ACD", "ABCD"}},
        {"woken while switched off, then on",
         [&](auto& w) {
             at(w[0], 0, [b = w[1]] { b->restFrom(Component::UpdateHook), b->setEnabled(false); });
             // Waking a component that is switched off doesn't bring it back yet, but it must be
             // remembered: D's setEnabled alone then returns B, from frame 2 on.
             at(w[0], 1, [b = w[1]] { b->wakeFor(Component::UpdateHook); });
             at(w[3], 1, [b = w[1]] { b->setEnabled(true); });
         },
         {"ACD", "ACD", "ABCD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        std::vector<std::string> journal;
        std::vector<Walker*> walkers;
        SceneObject& o = e.createObject("walkers");
        for (const char* id : {"A", "B", "C", "D"}) {
            auto& w = o.addComponent<Walker>();
            w.journal = &journal;
            w.id = id;
            walkers.push_back(&w);
        }
        // Runs after the four walkers exist, because the acts hold pointers picked by index from
        // this list.
        c.setUp(walkers);
        std::vector<std::string> frames;
        for (int f = 0; f < 3; ++f) {
            journal.clear();
            e.runFrame(Frame);
            std::string line;
            for (const auto& id : journal) line += id;
            frames.push_back(line);
        }
        EXPECT_EQ(frames, c.frames);
    }
}
