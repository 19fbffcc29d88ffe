// The same presses at the same game times land the frog on the same spots whether the game
// renders 30, 60 or 144 frames a second: physics runs on its own fixed step.
#include "scene/frog/FrogScene.h"

#include <cmath>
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
