/*
 * Drives the timers through a real engine frame by frame and checks in which frame, how often and
 * in what order they report. A timer is built by a factory or directly, given its callbacks, and
 * then launched; Launch takes a first step at once and later frames take the rest through an
 * engine routine. Callbacks write to a journal, counters or lists that the test reads between
 * frames. The engine's routine count shows whether an ended timer has let go of its routine.
 */
#include "core/GameState.h"
#include "core/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "timing/Alarm.h"
#include "timing/Chronometer.h"
#include "timing/Clock.h"
#include "timing/Countdown.h"
#include "timing/EveryFrames.h"
#include "timing/EverySeconds.h"
#include "timing/TimerComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace hopspire;

namespace {

// Timers act only on frames, so checks of time allow an error of two of these.
constexpr float Frame = 1.0f / 60;

// Runs a function in its update, so a timer can be launched in the middle of a frame.
struct UpdateHook : engine::Component {
    std::function<void()> onUpdate;
    void update(float) override {
        if (onUpdate) {
            // Moved out and cleared before the call, so it runs once and may set a new hook for
            // the next frame. The explicit null is needed because a moved-from function is not
            // sure to be empty.
            auto f = std::move(onUpdate);
            onUpdate = nullptr;
            f();
        }
    }
};

// A real engine with the shared timer component on a root object, as the game sets it up.
class TimerTest : public ::testing::Test {
protected:
    // The registry and the run's flags of this test alone.
    GameStateScope gameState;
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        // A fixed noon start lets the alarm tests name their seconds. The constructor's own frame
        // has already used 1/60 s of it.
        c.localStart = {2026, 1, 1, 12, 0, 0};
        return c;
    }

    TimerTest() : engine(config()) {
        root = &engine.createObject("Root");
        timers = &root->addComponent<TimerComponent>();
        hook = &root->addComponent<UpdateHook>();
        // The fallback host for timers whose executer is missing, so it must be set before such a
        // timer is launched.
        Game::timer = timers;
        engine.runFrame(Frame); // starts the components
    }
    // Runs before the members are destroyed, so the shared state is put back while the engine and
    // its components still exist.
    ~TimerTest() override { gameState.restore(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(Frame);
    }
    // The added half rounds to the nearest frame: 1.9 s gives 114 frames even if the float product
    // falls just short of it.
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Launches from inside the next frame's updates; returns that frame's index.
    int launchInFrame(ITimer& t) {
        // Read before the frame runs; callbacks inside that frame see this same number.
        const int frame = engine.frameCount();
        hook->onUpdate = [&t] { t.Launch(); };
        engine.runFrame(Frame);
        return frame;
    }
    void log(const std::string& s) { journal.push_back(s); }

    // The raw pointers below are valid only while this engine lives. It shares its name with the
    // namespace, which works because a name before :: is looked up only among namespaces and
    // types.
    engine::Engine engine;
    engine::SceneObject* root = nullptr;
    TimerComponent* timers = nullptr;
    UpdateHook* hook = nullptr;
    std::vector<std::string> journal;
};

TEST_F(TimerTest, ZeroCountdownCompletesInsideLaunch) {
    auto cd = timers->Countdown(0.0f);
    cd->OnLaunch([&] { log("launch"); })
        .OnExecute([&](float r) { log("execute " + std::to_string(r)); })
        .OnStop([&] { log("stop"); });
    // No frame is run here: with a zero duration the first step, taken by Launch itself, is also
    // the last.
    cd->Launch();
    EXPECT_EQ(journal, (std::vector<std::string>{"launch", "execute 0.000000", "stop"}));
    EXPECT_TRUE(cd->IsCompleted());
    EXPECT_EQ(engine.routineCount(), 0u);

    // Launching a completed timer runs onLaunch and one step that ends at once.
    journal.clear();
    cd->Launch();
    EXPECT_EQ(journal, (std::vector<std::string>{"launch", "stop"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(TimerTest, FactoriesDoNotLaunch) {
    int calls = 0;
    auto cd = timers->Countdown(1.0f);
    cd->OnLaunch([&] { ++calls; }).OnExecute([&](float) { ++calls; });
    auto every = timers->EveryFrame([&] { ++calls; });
    // Longer than the countdown, so a factory that launched it would show up as calls and as a
    // completed timer.
    seconds(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(cd->IsCompleted());
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(TimerTest, PausedCountdownIsStretchedByThePause) {
    auto cd = timers->Countdown(3.0f);
    float minSeen = 1e9f, maxSeen = -1e9f, stopTime = -1;
    int executes = 0;
    cd->OnExecute([&](float r) {
          ++executes;
          minSeen = std::min(minSeen, r);
          maxSeen = std::max(maxSeen, r);
      }).OnStop([&] { stopTime = engine.time(); });
    const float start = engine.time();
    cd->Launch();
    seconds(1);
    cd->Pause();
    EXPECT_TRUE(cd->IsPaused());
    const int beforePause = executes;
    seconds(2);
    EXPECT_EQ(executes, beforePause) << "a paused countdown reports nothing";
    EXPECT_NEAR(cd->RemainingTime(), 2.0f, 0.05f);
    cd->Resume();
    // One second ran before the pause, so this makes 2.9 of 3 s counted. The next 0.2 s passes the
    // end, about 5 s after the launch with the 2 s pause included.
    seconds(1.9f);
    EXPECT_FALSE(cd->IsCompleted());
    seconds(0.2f);
    ASSERT_TRUE(cd->IsCompleted());
    EXPECT_NEAR(stopTime - start, 5.0f, 2 * Frame);
    EXPECT_GE(minSeen, 0.0f);
    EXPECT_LE(maxSeen, 3.0f);
    // Exactly zero and not merely close: the last report must be cut off at zero, although a frame
    // rarely lands on the end.
    EXPECT_EQ(minSeen, 0.0f);
    EXPECT_EQ(engine.routineCount(), 0u);
}

// Stop from outside a step is reported by the next frame's step; from inside onExecute it
// is reported later in that same step. Both for a countdown and a clock.
TEST_F(TimerTest, StopFromOutsideAndFromOnExecute) {
    struct Case {
        const char* name;
        bool clock;
        bool fromOnExecute;
    };
    for (const Case tc : {Case{"countdown, outside", false, false}, Case{"countdown, onExecute", false, true},
                          Case{"clock, outside", true, false}, Case{"clock, onExecute", true, true}}) {
        SCOPED_TRACE(tc.name);
        journal.clear();
        // Declared ahead of the callbacks and captured by reference, because onExecute has to stop
        // a timer that is assigned only later.
        std::shared_ptr<ITimer> t;
        int executes = 0;
        // Stays at -1 until a stop is reported.
        int stopFrame = -1;
        auto onExecute = [&](float) {
            ++executes;
            log("execute");
            if (tc.fromOnExecute && executes == 3) t->Stop();
        };
        auto onStop = [&] {
            log("stop");
            stopFrame = engine.frameCount();
        };
        if (tc.clock) {
            auto c = timers->Clock();
            c->OnExecute(onExecute).OnStop(onStop);
            t = c;
        } else {
            auto c = timers->Countdown(10.0f);
            c->OnExecute(onExecute).OnStop(onStop);
            t = c;
        }
        t->Launch();
        frames(4);
        if (tc.fromOnExecute) {
            // Steps: launch, frame 1, frame 2 (third execute stops it, reported at once).
            EXPECT_EQ(journal, (std::vector<std::string>{"execute", "execute", "execute", "stop"}));
        } else {
            // One step in Launch and four in the frames.
            EXPECT_EQ(executes, 5);
            // The index of the next frame to run, which is where the stop has to be reported.
            const int frameOfStop = engine.frameCount();
            t->Stop();
            EXPECT_EQ(stopFrame, -1) << "Stop itself reports nothing";
            // The first frame reports the stop; the second would reveal a repeated report.
            frames(2);
            EXPECT_EQ(stopFrame, frameOfStop);
            EXPECT_EQ(executes, 5) << "no report after Stop";
            EXPECT_EQ(journal.back(), "stop");
        }
        EXPECT_TRUE(t->IsCompleted());
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "stop"), 1);
        EXPECT_EQ(engine.routineCount(), 0u);
    }
}

TEST_F(TimerTest, ClockTimeSources) {
    auto scaled = timers->Clock(false);
    auto real = timers->Clock(true);
    scaled->Launch();
    real->Launch();
    engine.setTimeScale(0.5f);
    seconds(2);
    // Two seconds of frames at half speed are one scaled second, while the real clock counts both.
    EXPECT_NEAR(scaled->ElapsedTime(), 1.0f, 0.01f);
    EXPECT_NEAR(real->ElapsedTime(), 2.0f, 0.01f);
    // A pause cuts its stretch out of the elapsed time.
    real->Pause();
    seconds(1);
    real->Resume();
    seconds(1);
    // Two seconds before the pause and one after it; the paused second is left out.
    EXPECT_NEAR(real->ElapsedTime(), 3.0f, 0.01f);
    engine.setTimeScale(1.0f);
}

TEST_F(TimerTest, StopPredicateEndsTimerEvenWhilePaused) {
    bool stopNow = false;
    int stops = 0;
    auto clock = timers->Clock();
    clock->StopWhen([&] { return stopNow; }).OnStop([&] { ++stops; });
    clock->Launch();
    // A paused timer is still stepped, which is how the predicate gets looked at in the frame
    // below.
    clock->Pause();
    frames(3);
    stopNow = true;
    frames(1);
    EXPECT_TRUE(clock->IsCompleted());
    EXPECT_EQ(stops, 1);
    // More frames after the end must not report the stop again.
    frames(3);
    EXPECT_EQ(stops, 1);
}

struct FramePeriodCase {
    const char* name;
    int period;
    int loops;
    // Selects NextFrame, which takes no loop count. Otherwise a period of 1 selects EveryFrame and
    // a larger one EveryFrames.
    bool nextFrame;
    std::vector<int> fireOffsets; // frames after the launch frame
};

TEST_F(TimerTest, FramePeriodsFireOnTheRightFrames) {
    const std::vector<FramePeriodCase> cases = {
        {"NextFrame", 1, 1, true, {1}},
        {"EveryFrame(action, 3)", 1, 3, false, {1, 2, 3}},
        {"EveryFrames(3, action, 2)", 3, 2, false, {3, 6}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<int> fired;
        int stopFrame = -1;
        auto action = [&] { fired.push_back(engine.frameCount()); };
        auto t = tc.nextFrame      ? timers->NextFrame(action)
                 : tc.period == 1 ? timers->EveryFrame(action, tc.loops)
                                  : timers->EveryFrames(tc.period, action, tc.loops);
        t->OnStop([&] { stopFrame = engine.frameCount(); });
        // The launch step does not count toward the period: with a period of 3 and 2 loops the
        // action runs 3 and 6 frames later, not in the launch frame.
        const int launchFrame = launchInFrame(*t);
        // Runs past the largest offset, 6, so an extra firing would be caught.
        frames(10);
        std::vector<int> expected;
        for (int off : tc.fireOffsets) expected.push_back(launchFrame + off);
        EXPECT_EQ(fired, expected);
        EXPECT_EQ(stopFrame, expected.back()) << "completes in the step of the last firing";
        EXPECT_TRUE(t->IsCompleted());
    }
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(TimerTest, EverySecondsWithoutPositiveLoopsRunsUntilStopped) {
    // Zero and a negative count both mean no limit. The two passes also end differently, one by
    // Stop and one by the predicate, and both must be reported in the next frame.
    for (int loops : {0, -1}) {
        SCOPED_TRACE(loops);
        int fired = 0, stops = 0;
        bool stopNow = false;
        auto t = timers->EverySecond([&] { ++fired; }, false, loops);
        t->OnStop([&] { ++stops; });
        if (loops == -1) t->StopWhen([&] { return stopNow; });
        t->Launch();
        // Half a period past the fifth firing, so small shifts between frames cannot change the
        // count.
        seconds(5.5f);
        EXPECT_EQ(fired, 5);
        EXPECT_FALSE(t->IsCompleted());
        if (loops == -1) stopNow = true;
        else t->Stop();
        frames(1);
        EXPECT_TRUE(t->IsCompleted());
        EXPECT_EQ(stops, 1);
        seconds(2);
        EXPECT_EQ(fired, 5);
    }
}

TEST_F(TimerTest, EverySecondsCountsPeriodsFromEachFiring) {
    std::vector<float> at;
    const float start = engine.time();
    auto t = timers->EverySeconds(0.5f, [&] { at.push_back(engine.time() - start); }, false, 3);
    t->Launch();
    // Twice the 1.5 s that three firings need, so a fourth would show.
    seconds(3);
    ASSERT_EQ(at.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], 0.5f * (i + 1), 2 * Frame);
    EXPECT_TRUE(t->IsCompleted());
}

// A periodic timer paused by its own action keeps the stale "due" value of that firing;
// it must not fire again while paused, and resumes a full period later.
TEST_F(TimerTest, PeriodicTimerPausedInItsActionStaysQuiet) {
    std::vector<float> at;
    std::shared_ptr<EverySeconds> secs;
    secs = timers->EverySecond([&] {
        at.push_back(engine.time());
        // Pauses on the first firing only, so that the second one can be timed from Resume.
        if (at.size() == 1) secs->Pause();
    });
    secs->Launch();
    seconds(1.1f);
    ASSERT_EQ(at.size(), 1u);
    seconds(3);
    EXPECT_EQ(at.size(), 1u);
    const float resumed = engine.time();
    secs->Resume();
    seconds(1.1f);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[1] - resumed, 1.0f, 2 * Frame);

    std::vector<int> frameFires;
    std::shared_ptr<EveryFrames> everyFrame;
    everyFrame = timers->EveryFrame([&] {
        frameFires.push_back(engine.frameCount());
        everyFrame->Pause();
    });
    everyFrame->Launch();
    frames(5);
    // The action pauses its timer at once, so five frames bring a single firing.
    EXPECT_EQ(frameFires.size(), 1u);
    // Stopped and stepped once more, so the routines end while the locals their actions refer to
    // still exist.
    secs->Stop();
    everyFrame->Stop();
    frames(1);
}

TEST_F(TimerTest, ChronometerShotsAndLiveRecordView) {
    auto chrono = timers->Chronometer();
    chrono->ShotWhen([] { return true; });
    // Held as a reference on purpose: the sizes read through it later show that the list is a live
    // view and not a copy.
    const auto& before = chrono->Records();
    chrono->Launch();
    EXPECT_EQ(before.size(), 1u) << "the launch step is a running step";
    frames(3);
    // One shot in the launch step and one in each of three frames.
    EXPECT_EQ(chrono->Records().size(), 4u);
    chrono->Pause();
    frames(3);
    EXPECT_EQ(chrono->Records().size(), 4u) << "no shots while paused";
    chrono->Resume();
    frames(1);
    // Four shots before the pause and one after it, seen through the reference taken before the
    // launch.
    EXPECT_EQ(before.size(), 5u);
    EXPECT_FLOAT_EQ(before.back().time, chrono->ElapsedTime());

    // A manual shot records the latest step's elapsed time and its context.
    chrono->ShotWhen(nullptr);
    const float last = chrono->ElapsedTime();
    // Passed as a std::string because any_cast needs the exact stored type; a plain literal held
    // in a std::any would be a character pointer, and the cast would throw.
    chrono->Shot(std::string("lap"));
    ASSERT_EQ(before.size(), 6u);
    EXPECT_FLOAT_EQ(before.back().time, last);
    EXPECT_EQ(std::any_cast<std::string>(before.back().context), "lap");
    // Only the five automatic shots are compared. The manual sixth repeats the time of the fifth,
    // so a strict comparison would fail there.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(before[i].time, before[i - 1].time);
    chrono->Stop();
    frames(1);
}

TEST_F(TimerTest, AlarmFiresInItsExactSecond) {
    engine::LocalDateTime firedAt;
    int fired = 0;
    auto alarm = timers->Alarm(12, 0, 3, [&] {
        ++fired;
        firedAt = engine.localNow();
    });
    alarm->Launch();
    // With the constructor's frame the clock shows about 12:00:02.92, and the next second carries
    // it through the whole of 12:00:03.
    seconds(2.9f);
    EXPECT_EQ(fired, 0);
    seconds(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAt, (engine::LocalDateTime{2026, 1, 1, 12, 0, 3}));
    EXPECT_TRUE(alarm->IsCompleted());
    seconds(2);
    // The alarm ends after its callback, so it must not run twice within the same second either.
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, AlarmWhoseSecondIsMissedFiresTheNextDay) {
    engine::LocalDateTime firedAt;
    auto alarm = timers->Alarm(12, 0, 3, [&] { firedAt = engine.localNow(); });
    alarm->Launch();
    // The clock is now near 12:00:02.52. The long frame takes it to about 12:00:04.12, so no step
    // sees second 3.
    seconds(2.5f);
    engine.runFrame(1.6f); // the application sleeps through 12:00:03
    EXPECT_EQ(engine.localNow(), (engine::LocalDateTime{2026, 1, 1, 12, 0, 4}));
    frames(60);
    EXPECT_FALSE(alarm->IsCompleted());
    // Almost a day later, then frame by frame through the set second.
    engine.runFrame(86400.0f - 3.0f);
    // The clock stood near 12:00:05.12, and 86397 s more make 12:00:02.12 the next day, still
    // short of the set second.
    EXPECT_FALSE(alarm->IsCompleted());
    seconds(3);
    ASSERT_TRUE(alarm->IsCompleted());
    EXPECT_EQ(firedAt, (engine::LocalDateTime{2026, 1, 2, 12, 0, 3}));
}

TEST_F(TimerTest, AlarmStoppedEarlyReportsAtOnceAndCallsBackNextStep) {
    std::vector<std::string> order;
    // Hours after the noon start, so only Stop can bring the callback here.
    auto alarm = timers->Alarm(18, 30, 0, [&] { order.push_back("callback"); });
    alarm->OnStop([&] { order.push_back("stop"); });
    alarm->Launch();
    frames(2);
    alarm->Stop();
    // Unlike a countdown or clock, whose Stop reports nothing itself, an alarm reports inside the
    // call and leaves only the callback to the next step.
    EXPECT_EQ(order, std::vector<std::string>{"stop"});
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"stop", "callback"}));
    frames(2);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(TimerTest, PausedAlarmMissesItsSecond) {
    int fired = 0;
    auto alarm = timers->Alarm(12, 0, 2, [&] { ++fired; });
    alarm->Launch();
    alarm->Pause();
    // The set second passes during the pause. A pause does not shift an alarm as it shifts a
    // countdown, since it waits for a time of day.
    seconds(3);
    alarm->Resume();
    seconds(2);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(alarm->IsCompleted());
}

// The routine belongs to its host: when the host object goes away or is deactivated, the
// timer is never stepped again and never reports a stop, even after reactivation.
TEST_F(TimerTest, TimerOnLostHostNeverCompletes) {
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        auto& other = engine.createObject("Other");
        auto& otherHook = other.addComponent<UpdateHook>();
        frames(1);
        int stops = 0, executes = 0;
        auto cd = timers->Countdown(engine::Ref<engine::Component>(&otherHook), 1.0f);
        cd->OnExecute([&](float) { ++executes; }).OnStop([&] { ++stops; });
        cd->Launch();
        // Half of the countdown, so it is surely running when its host is lost.
        seconds(0.5f);
        if (destroy) engine.destroy(other);
        else other.setActive(false);
        frames(1);
        // Taken after the frame in which the host is lost, so a step within that frame does not
        // matter.
        const int executesThen = executes;
        // Much longer than the half second left, so a timer that was still stepped would complete.
        seconds(2);
        if (!destroy) {
            other.setActive(true);
            seconds(1);
        }
        EXPECT_FALSE(cd->IsCompleted());
        EXPECT_EQ(stops, 0);
        EXPECT_EQ(executes, executesThen);
        if (!destroy) engine.destroy(other);
        frames(1);
    }
}

TEST_F(TimerTest, MissingExecuterFallsBackToTheSharedTimerComponent) {
    auto& other = engine.createObject("Other");
    auto& otherHook = other.addComponent<UpdateHook>();
    auto cd = timers->Countdown(engine::Ref<engine::Component>(&otherHook), 0.5f);
    // The host goes away after the timer is built but before Launch, so the fallback has to be
    // chosen at launch and not by the factory.
    engine.destroy(other);
    frames(1);
    int stops = 0;
    cd->OnStop([&] { ++stops; });
    cd->Launch();
    seconds(1);
    EXPECT_EQ(stops, 1);

    // A timer built without any executer also runs on the shared component.
    auto direct = std::make_shared<Countdown>(0.5f);
    direct->OnStop([&] { ++stops; });
    direct->Launch();
    seconds(1);
    EXPECT_EQ(stops, 2);
}

TEST_F(TimerTest, NoHostAtAllLogsAndDoesNotRun) {
    engine::Log::setConsole(false);
    engine::LogCapture logs;
    // With no executer and no shared component there is nothing to run the routine on.
    Game::timer = nullptr;
    int launches = 0, executes = 0;
    // A zero countdown would complete inside Launch, so an incomplete one proves that no step was
    // taken.
    auto cd = std::make_shared<Countdown>(0.0f);
    cd->OnLaunch([&] { ++launches; }).OnExecute([&](float) { ++executes; });
    cd->Launch();
    frames(2);
    EXPECT_EQ(executes, 0);
    EXPECT_FALSE(cd->IsCompleted());
    // The capture adds up over the whole test: each refused launch logs one error, giving 1, 2 and
    // then 3.
    EXPECT_EQ(logs.errorCount(), 1);
    EXPECT_TRUE(logs.contains("no host"));

    // A timer not owned by a shared pointer cannot keep itself alive in a routine.
    Game::timer = timers;
    Countdown onStack(0.0f);
    onStack.Launch();
    EXPECT_FALSE(onStack.IsCompleted());
    EXPECT_EQ(logs.errorCount(), 2);

    // An inactive host is refused the same way.
    auto& idle = engine.createObject("Idle");
    auto& idleHook = idle.addComponent<UpdateHook>();
    idle.setActive(false);
    // The shared component is set again, but it does not step in for this host: only a missing
    // executer falls back, not an inactive one.
    auto onIdle = timers->Countdown(engine::Ref<engine::Component>(&idleHook), 0.0f);
    onIdle->Launch();
    EXPECT_FALSE(onIdle->IsCompleted());
    EXPECT_EQ(logs.errorCount(), 3);
    engine::Log::setConsole(true);
}

TEST_F(TimerTest, CallbackMayReplaceItselfWhileRunning) {
    int first = 0, second = 0;
    auto clock = timers->Clock();
    // The clock is captured as a raw pointer, because a shared one in its own callback would keep
    // it alive through itself. The long text gives the closure data that would be lost if it were
    // destroyed during the call.
    clock->OnExecute([&, c = clock.get(), pad = std::string(64, 'x')](float) {
        ++first;
        c->OnExecute([&](float) { ++second; });
        EXPECT_EQ(pad.size(), 64u); // the replaced closure is still intact here
    });
    clock->Launch();
    frames(2);
    EXPECT_EQ(first, 1);
    // The launch step used the first callback, and the two frames used its replacement.
    EXPECT_EQ(second, 2);
    // Ends the routine before the counters go out of scope.
    clock->Stop();
    frames(1);
}

} // namespace
