#include "app/InputScript.h"
#include "app/SessionRecorder.h"
#include "data/InputRecording.h"
#include "platform/core/Engine.h"
#include "platform/input/Touchscreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window's frames have any length; each recorded touch must land, in a run at fixed 1/60 s
// frames, on the physics step it met in the window.
TEST(SessionRecorder, AWindowsTouchesGetTheFixedFrameOfTheirPhysicsStep) {
    engine::Engine window;
    auto& touch = window.addSystem<engine::Touchscreen>();
    hopspire::InputRecording recording;
    hopspire::app::SessionRecorder recorder(window, touch, recording, false);
    const float paces[] = {1.0f / 30, 1.0f / 144, 1.0f / 60, 0.05f, 1.0f / 144, 1.0f / 144, 0.021f};
    std::vector<long long> stepsAtTouch;
    for (int f = 0; f < 400; ++f) {
        if (f % 23 == 5) {
            stepsAtTouch.push_back(window.fixedStepCount());
            if (f % 2) touch.press({300, 1700});
            else touch.release();
        }
        window.runFrame(paces[f % std::size(paces)]);
    }
    std::string error;
    auto script = hopspire::app::InputScript::parse("recorded", recording.text(), error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->actions().size(), stepsAtTouch.size());

    engine::Engine fixed;
    std::size_t next = 0;
    for (int f = 0; next < stepsAtTouch.size() && f < 2000; ++f) {
        for (const auto* a : script->actionsAt(f)) {
            (void)a;
            EXPECT_EQ(fixed.fixedStepCount(), stepsAtTouch[next]) << "touch " << next << " at fixed frame " << f;
            ++next;
        }
        fixed.runFrame(1.0f / 60);
    }
    EXPECT_EQ(next, stepsAtTouch.size());
}

// Headless runs record the frame itself; the script's clicks by name, not as the touches they make.
TEST(SessionRecorder, HeadlessFramesAndClicksByName) {
    engine::Engine e;
    auto& touch = e.addSystem<engine::Touchscreen>();
    hopspire::InputRecording recording;
    hopspire::app::SessionRecorder recorder(e, touch, recording, true);
    e.runFrame(1.0f / 60);
    e.runFrame(1.0f / 60);
    recorder.clickStarts("MainScene/loginBtn");
    touch.press({540, 1840});
    touch.release();
    recorder.clickEnds();
    touch.press({800, 1700.25f});
    e.runFrame(1.0f / 60);
    touch.release();
    e.runFrame(1.0f / 60);
    recorder.finish(3);
    EXPECT_EQ(recording.text(),
              "{\"click\":\"MainScene/loginBtn\",\"frame\":2}\n"
              "{\"frame\":2,\"touch\":\"down\",\"x\":800.0,\"y\":1700.25}\n"
              "{\"frame\":3,\"touch\":\"up\"}\n"
              "{\"app\":\"quit\",\"frame\":3}\n");
}

} // namespace
