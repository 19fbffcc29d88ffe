#include "app/FrameTimes.h"

#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>

using hopspire::app::FrameTimes;
using engine::FramePart;

namespace {

// Clocks the test moves by hand: what each part of a frame takes, in wall and CPU time.
struct HandClocks {
    double wall = 100, cpu = 5;
    FrameTimes::Clocks clocks() {
        return {[this] { return wall; }, [this] { return cpu; }};
    }
    // A part that worked `cpuMs` in `wallMs` (the rest of its wall time waiting for a CPU).
    void spend(double wallMs, double cpuMs) {
        wall += wallMs / 1000;
        cpu += cpuMs / 1000;
    }
};

struct LoaderLike : engine::EngineSystem {};

// One frame as the window loop and the engine drive it: the host's parts around the engine's.
void runFrame(FrameTimes& t, HandClocks& c, int index, double drawWall, double drawCpu, double waitWall,
              const engine::EngineSystem* loader = nullptr, double loaderMs = 0) {
    t.startFrame(index);
    t.enterHostPart("events");
    c.spend(0.2, 0.2);
    t.enterPart(FramePart::Input, nullptr);
    t.enterPart(FramePart::Physics, nullptr);
    c.spend(1, 1);
    t.enterPart(FramePart::PerFrame, loader);
    c.spend(loaderMs, loaderMs);
    t.enterPart(FramePart::Drawing, nullptr);
    c.spend(drawWall, drawCpu);
    t.enterPart(FramePart::Present, nullptr);
    c.spend(1, 1);
    t.frameDone();
    t.enterHostPart("wait");
    c.spend(waitWall, 0);
}

TEST(FrameTimes, LongFramesAreCountedByWallAndByCpuApartAndNamedByTheirLargestPart) {
    HandClocks c;
    FrameTimes t(c.clocks(), [] { return std::string("GameScene"); });
    engine::LogCapture log;
    LoaderLike loader;
    runFrame(t, c, 0, 3, 3, 12);                  // an ordinary frame: 17.2 ms
    runFrame(t, c, 1, 40, 4, 20);                 // descheduled while drawing: long by the wall only
    runFrame(t, c, 2, 3, 3, 12, &loader, 60);     // a scene built in one go: long by both
    runFrame(t, c, 3, 3, 3, 70);                  // the wait overslept: long by the wall only
    t.finish();

    EXPECT_EQ(t.frames(), 4);
    EXPECT_EQ(t.longByWall(), 3);
    EXPECT_EQ(t.longByCpu(), 1);
    EXPECT_EQ(t.longestByCpu().index, 2);
    EXPECT_NEAR(t.longestByCpu().cpu, 0.0652, 1e-9);
    ASSERT_FALSE(t.longestByCpu().parts.empty());
    EXPECT_EQ(t.longestByCpu().parts.front().name, "LoaderLike") << "a system's per-frame part is named by its type";
    EXPECT_EQ(t.longestByWall().index, 2);

    // Every moment of a frame is in exactly one part.
    for (const auto* f : {&t.longestByWall(), &t.longestByCpu()}) {
        double wall = 0;
        for (const auto& p : f->parts) wall += p.wall;
        EXPECT_NEAR(wall, f->wall, 1e-9);
    }

    // Each long frame has a line saying where it went and what the game was doing.
    EXPECT_EQ(log.count("window: long frame "), 3);
    EXPECT_TRUE(log.contains("long frame 1: 62.2 ms, CPU 6.2 ms; drawing 40.0 ms (CPU 4.0)"));
    EXPECT_TRUE(log.contains("long frame 3: 75.2 ms, CPU 5.2 ms; wait 70.0 ms (CPU 0.0)"));
    EXPECT_TRUE(log.contains("(GameScene)"));
    EXPECT_EQ(t.summary(), "window: 4 frames, longest 77.2 ms, 3 over 50 ms; thread CPU: longest 65.2 ms, 1 over 50 ms; "
                           "longest frame 2: 77.2 ms, CPU 65.2 ms; LoaderLike 60.0 ms (CPU 60.0)");
}

TEST(FrameTimes, ARunWithNoFrameSaysSo) {
    HandClocks c;
    FrameTimes t(c.clocks());
    t.finish();
    EXPECT_EQ(t.frames(), 0);
    EXPECT_EQ(t.summary(), "window: 0 frames, longest 0.0 ms, 0 over 50 ms; thread CPU: longest 0.0 ms, 0 over 50 ms");
}

} // namespace
