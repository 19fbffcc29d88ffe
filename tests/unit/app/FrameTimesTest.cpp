#include "app/FrameTimes.h"

#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using hopspire::app::FrameTimes;
using engine::FramePart;

namespace {

// Clocks the test moves by hand: what each part of a frame takes in wall time, how much of it
// the thread worked and how much it waited, ready to run, for a CPU.
struct HandClocks {
    double wall = 100, cpu = 5, queued = 1;
    FrameTimes::Clocks clocks() {
        return {[this] { return wall; }, [this] { return cpu; }, [this] { return queued; }};
    }
    void spend(double wallMs, double cpuMs, double queuedMs = 0) {
        wall += wallMs / 1000;
        cpu += cpuMs / 1000;
        queued += queuedMs / 1000;
    }
};

struct LoaderLike : engine::EngineSystem {};

// What one frame's drawing and per-frame work took, and the wait after it.
struct Spent {
    double drawWall, drawCpu, drawQueued = 0;
    double loaderWall = 0, loaderCpu = 0;
    double waitWall = 12, waitQueued = 0;
};

// One frame as the window loop and the engine drive it: the host's parts around the engine's.
void runFrame(FrameTimes& t, HandClocks& c, int index, const Spent& s, const engine::EngineSystem* loader) {
    t.startFrame(index);
    t.enterHostPart("events");
    c.spend(0.2, 0.2);
    t.enterPart(FramePart::Input, nullptr);
    t.enterPart(FramePart::Physics, nullptr);
    c.spend(1, 1);
    t.enterPart(FramePart::PerFrame, loader);
    c.spend(s.loaderWall, s.loaderCpu);
    t.enterPart(FramePart::Drawing, nullptr);
    c.spend(s.drawWall, s.drawCpu, s.drawQueued);
    t.enterPart(FramePart::Present, nullptr);
    c.spend(1, 1);
    t.frameDone();
    t.enterHostPart("wait");
    c.spend(s.waitWall, 0, s.waitQueued);
}

// The three measures of a frame's length part ways on a busy machine: wall time counts the
// time the thread waited for a CPU, CPU time leaves out the game's own waits (a lock, the
// disk), wall time less the waits for a CPU counts those and leaves out the machine's load.
TEST(FrameTimes, LongFramesAreCountedByWallByCpuAndByWallLessTheWaitsForACpu) {
    HandClocks c;
    FrameTimes t(c.clocks(), [] { return std::string("GameScene"); });
    engine::LogCapture log;
    LoaderLike loader;
    runFrame(t, c, 0, {3, 3}, &loader);                                  // ordinary: 17.2 ms
    runFrame(t, c, 1, {40, 4, 36}, &loader);                             // descheduled while drawing
    runFrame(t, c, 2, {3, 3, 0, 60, 60}, &loader);                       // a scene built in one go
    runFrame(t, c, 3, {3, 3, 0, 0, 0, 70, 55}, &loader);                 // the wait overslept
    runFrame(t, c, 4, {3, 3, 0, 60, 0}, &loader);                        // the loader waited on its thread
    t.finish();

    EXPECT_EQ(t.frames(), 5);
    EXPECT_EQ(t.longByWall(), 4);
    EXPECT_EQ(t.longByCpu(), 1);
    EXPECT_EQ(t.longByOwn(), 2);
    EXPECT_EQ(t.longestByCpu().index, 2);
    EXPECT_NEAR(t.longestByCpu().cpu, 0.0652, 1e-9);
    EXPECT_EQ(t.longestByWall().index, 2);
    EXPECT_NEAR(t.longestByOwn().own(), 0.0772, 1e-9);
    ASSERT_FALSE(t.longestByCpu().parts.empty());
    EXPECT_EQ(t.longestByCpu().parts.front().name, "LoaderLike") << "a system's per-frame part is named by its type";

    // Every moment of a frame is in exactly one part.
    for (const auto* f : {&t.longestByWall(), &t.longestByCpu()}) {
        double wall = 0;
        for (const auto& p : f->parts) wall += p.wall;
        EXPECT_NEAR(wall, f->wall, 1e-9);
    }

    // Each long frame has a line saying where it went and what the game was doing.
    EXPECT_EQ(log.count("window: long frame "), 4);
    EXPECT_TRUE(log.contains("long frame 1: 54.2 ms, CPU 6.2 ms, waiting for a CPU 36.0 ms; drawing 40.0 ms (CPU 4.0)"));
    EXPECT_TRUE(log.contains("long frame 3: 75.2 ms, CPU 5.2 ms, waiting for a CPU 55.0 ms; wait 70.0 ms (CPU 0.0)"));
    EXPECT_TRUE(log.contains("long frame 4: 77.2 ms, CPU 5.2 ms, waiting for a CPU 0.0 ms; LoaderLike 60.0 ms (CPU 0.0)"));
    EXPECT_TRUE(log.contains("in the kernel, 0 page faults (GameScene)"));
    EXPECT_EQ(t.summary(), "window: 5 frames, longest 77.2 ms, 4 over 50 ms; thread CPU: longest 65.2 ms, 1 over 50 ms; "
                           "less the waits for a CPU: longest 77.2 ms, 2 over 50 ms; longest frame 2: 77.2 ms, "
                           "CPU 65.2 ms, waiting for a CPU 0.0 ms; LoaderLike 60.0 ms (CPU 60.0)");
}

TEST(FrameTimes, ARunWithNoFrameSaysSo) {
    HandClocks c;
    FrameTimes t(c.clocks());
    t.finish();
    EXPECT_EQ(t.frames(), 0);
    EXPECT_EQ(t.summary(), "window: 0 frames, longest 0.0 ms, 0 over 50 ms; thread CPU: longest 0.0 ms, 0 over 50 ms; "
                           "less the waits for a CPU: longest 0.0 ms, 0 over 50 ms");
}

// The CPU clock is the thread's: the process's other threads' work is not in it.
TEST(FrameTimes, TheThreadClocksCountOnlyThisThread) {
    const FrameTimes::Clocks c = FrameTimes::threadClocks();
    const double cpu0 = c.cpu();
    std::thread busy([] {
        volatile double x = 0;
        for (int i = 0; i < 20'000'000; ++i) x = x + 1;
    });
    busy.join();
    EXPECT_LT(c.cpu() - cpu0, 0.005) << "another thread's work was counted";
}

} // namespace
