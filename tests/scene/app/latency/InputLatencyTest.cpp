// A touch that arrives before a frame reaches the charge-jump controller within that frame:
// no frame of queuing between the finger and the frog.
#include "scene/gameplay/frog/FrogScene.h"

#include "app/Harness.h"
#include "app/InputScript.h"
#include "platform/ui/UiComponents.h"

using namespace frogtest;

namespace {

struct InputLatency : FrogScene {
    hopspire::app::Harness harness(const std::string& script) {
        std::string error;
        auto s = hopspire::app::InputScript::parse("t.jsonl", script, error);
        EXPECT_TRUE(s) << error;
        return hopspire::app::Harness(engine, touch, std::move(*s),
                                      [](SceneObject& o) { return ui::screenCenterOf(o); });
    }
    void frame(hopspire::app::Harness& h) {
        h.applyFrame(engine.frameCount());
        engine.runFrame(1.0f / 60);
    }
};

} // namespace

TEST_F(InputLatency, AScriptedPressChargesAndItsReleaseJumpsInTheFrameTheyArriveIn) {
    int f0 = engine.frameCount();
    auto h = harness("{\"frame\": " + std::to_string(f0 + 2) + ", \"touch\": \"down\", \"x\": 800, \"y\": 1600}\n" +
                     "{\"frame\": " + std::to_string(f0 + 20) + ", \"touch\": \"up\"}\n");
    frame(h);
    frame(h);
    ASSERT_FALSE(pc->IsHold());
    frame(h); // the press arrives at the start of this frame
    EXPECT_TRUE(pc->IsHold());
    // the frame's physics steps already charged the jump
    EXPECT_GT(pc->jumpForce(), PlayerController::kStartForce);
    while (engine.frameCount() < f0 + 20) frame(h);
    ASSERT_FALSE(pc->isJumping());
    frame(h); // the release arrives at the start of this frame
    EXPECT_FALSE(pc->IsHold());
    EXPECT_TRUE(pc->isJumping());
    EXPECT_GT(rb->velocity().y, 0.0f);
}

TEST_F(InputLatency, ADevicePressBetweenFramesIsHeardInTheNextFrameNotTheOneAfter) {
    // as the windowed loop does: events are pumped, then the frame runs
    touch.press(kLeftSide);
    engine.runFrame(kStep);
    EXPECT_TRUE(pc->IsHold());
    touch.release();
    engine.runFrame(kStep);
    EXPECT_TRUE(pc->isJumping());
    EXPECT_LT(rb->velocity().x, 0.0f); // left half of the screen, to the left
}
