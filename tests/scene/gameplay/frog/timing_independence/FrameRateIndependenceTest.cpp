// The same presses at the same game times land the frog on the same spots whether the game
// renders 30, 60 or 144 frames a second: physics runs on its own fixed step.
#include "scene/gameplay/frog/FrogScene.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace frogtest;

namespace {

struct World : FrogScene {
    void TestBody() override {}
};

struct Press {
    double down, up; // game seconds from the start of the script
    Vec2 at;
};

// Runs the presses at `fps` rendered frames a second; returns where the frog came to rest
// after each jump.
std::vector<Vec2> landings(int fps, const std::vector<Press>& presses) {
    World w;
    w.SetUp();
    std::vector<Vec2> out;
    const float frame = 1.0f / static_cast<float>(fps);
    const double start = w.engine.time();
    int i = 0;
    auto now = [&] { return w.engine.time() - start; };
    for (const Press& p : presses) {
        // a touch is applied at the start of the first frame at or after its time
        while (now() + 1e-4 < p.down) w.engine.runFrame(frame);
        w.touch.press(p.at);
        while (now() + 1e-4 < p.up) w.engine.runFrame(frame);
        w.touch.release();
        w.engine.runFrame(frame);
        int still = 0;
        for (int n = 0; n < fps * 10 && still < 5; ++n) {
            w.engine.runFrame(frame);
            still = w.pc->isJumping() ? 0 : still + 1;
        }
        EXPECT_FALSE(w.pc->isJumping()) << "jump " << i << " at " << fps << " fps never landed";
        out.push_back(w.rb->position());
        ++i;
    }
    w.TearDown();
    return out;
}

} // namespace

TEST(FrameRateIndependence, TheSameScriptLandsTheFrogOnTheSameSpotsAt30And60And144Fps) {
    // times on the common grid of the three frame lengths and the physics step
    const std::vector<Press> presses = {
        {0.5, 1.0, FrogScene::kRightSide},
        {3.0, 4.0, FrogScene::kLeftSide},
        {6.5, 6.5 + 1.0 / 6, FrogScene::kRightSide}, // a short tap
        {9.0, 10.5, FrogScene::kLeftSide},
    };
    auto at60 = landings(60, presses);
    ASSERT_EQ(at60.size(), presses.size());
    // the jumps really went somewhere, and not all to the same place
    EXPECT_GT(std::fabs(at60[0].x), 0.5f);
    EXPECT_NE(at60[0].x, at60[1].x);
    for (int fps : {30, 144}) {
        auto other = landings(fps, presses);
        ASSERT_EQ(other.size(), at60.size());
        for (std::size_t i = 0; i < at60.size(); ++i) {
            EXPECT_NEAR(other[i].x, at60[i].x, 1e-3f) << "jump " << i << " at " << fps << " fps";
            EXPECT_NEAR(other[i].y, at60[i].y, 1e-3f) << "jump " << i << " at " << fps << " fps";
        }
    }
}

namespace {

// Frame lengths one after another: a steady rate, or a seeded jitter between 1/144 and 1/30 s.
using Pacing = std::function<float()>;
Pacing steady(int fps) {
    return [fps] { return 1.0f / static_cast<float>(fps); };
}
Pacing jittered(std::uint32_t seed) {
    return [state = seed]() mutable {
        state = state * 1664525u + 1013904223u;
        const float u = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        return 1.0f / 144 + u * (1.0f / 30 - 1.0f / 144);
    };
}

// As landings(), but every touch carries its time within the frame it falls in, as device
// timestamps and timed script lines do, and the frames follow `pacing`.
std::vector<Vec2> timedLandings(const Pacing& pacing, const std::vector<Press>& presses) {
    World w;
    w.SetUp();
    std::vector<Vec2> out;
    Pacing next = pacing;
    const double start = w.engine.preciseTime();
    auto now = [&] { return w.engine.preciseTime() - start; };
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const Press& p = presses[i];
        EXPECT_LT(now(), p.down) << "jump " << i << " was still settling when the next press came";
        bool down = false, up = false;
        while (!up) {
            const float len = next();
            // Touches that happen during the coming frame, stamped with their time in it.
            if (!down && p.down <= now() + len) {
                w.touch.press(p.at, static_cast<float>(p.down - now()));
                down = true;
            }
            if (down && !up && p.up <= now() + len) {
                w.touch.release(static_cast<float>(p.up - now()));
                up = true;
            }
            w.engine.runFrame(len);
        }
        int still = 0;
        for (int n = 0; n < 2000 && still < 5; ++n) {
            w.engine.runFrame(next());
            still = w.pc->isJumping() ? 0 : still + 1;
        }
        EXPECT_FALSE(w.pc->isJumping()) << "jump " << i << " never landed";
        out.push_back(w.rb->position());
    }
    w.TearDown();
    return out;
}

} // namespace

// Presses at any time, not only on the frame grid, and frames of uneven length: a touch takes
// effect at the physics step its time falls in, so the charge and the jump are the same.
TEST(FrameRateIndependence, TimedTouchesOffTheGridLandTheSameAtAnyPacing) {
    const std::vector<Press> presses = {
        {0.513, 1.077, FrogScene::kRightSide},
        {3.031, 3.9587, FrogScene::kLeftSide},
        {6.5071, 6.5071 + 0.0913, FrogScene::kRightSide}, // a short tap
        {9.0049, 10.3311, FrogScene::kLeftSide},           // held past full
        {13.2222, 13.2301, FrogScene::kRightSide},         // within one physics step
    };
    const auto at60 = timedLandings(steady(60), presses);
    ASSERT_EQ(at60.size(), presses.size());
    EXPECT_GT(std::fabs(at60[0].x - at60[1].x), 0.5f);
    struct Case {
        std::string name;
        Pacing pacing;
    };
    const Case cases[] = {{"30 fps", steady(30)},        {"144 fps", steady(144)},
                          {"jitter 1", jittered(1)},      {"jitter 2", jittered(77)},
                          {"jitter 3", jittered(4242)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto other = timedLandings(c.pacing, presses);
        ASSERT_EQ(other.size(), at60.size());
        for (std::size_t i = 0; i < at60.size(); ++i) {
            EXPECT_NEAR(other[i].x, at60[i].x, 0.01f) << "jump " << i;
            EXPECT_NEAR(other[i].y, at60[i].y, 0.01f) << "jump " << i;
        }
    }
}
