#include "app/InputScript.h"
#include "app/SessionRecorder.h"
#include "data/InputRecording.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the charge sees: whether the touch is down at each physics step.
struct StepProbe : engine::EngineSystem {
    engine::Touchscreen& touch;
    std::vector<bool> pressed;
    explicit StepProbe(engine::Touchscreen& t) : touch(t) {}
    void physicsStep(engine::Engine&, float) override { pressed.push_back(touch.isPressed()); }
};

// An engine with the touch screen, its timed delivery and the probe.
struct Rig {
    engine::Engine engine;
    engine::Touchscreen& touch = engine.addSystem<engine::Touchscreen>();
    engine::InputSystem& input = engine.addSystem<engine::InputSystem>(touch);
    StepProbe& probe = engine.addSystem<StepProbe>(touch);
};

// Plays a recorded script at fixed 1/60 s frames, as --input does, for `frames` frames.
std::vector<bool> replay(const std::string& text, int frames) {
    std::string error;
    auto script = hopspire::app::InputScript::parse("recorded", text, error);
    EXPECT_TRUE(script) << error;
    Rig r;
    for (int f = 0; script && f < frames; ++f) {
        for (const auto* a : script->actionsAt(f)) {
            using Kind = hopspire::app::ScriptAction::Kind;
            if (a->kind == Kind::TouchDown) r.touch.press(a->position, a->inFrame);
            else if (a->kind == Kind::TouchMove) r.touch.move(a->position, a->inFrame);
            else if (a->kind == Kind::TouchUp) r.touch.release(a->inFrame);
        }
        r.engine.runFrame(1.0f / 60);
    }
    return r.probe.pressed;
}

// Touches with a time within their frame (a script's "t", a window's device timestamps) land
// at the physics step that time falls in; the recording must put each at that same step, or a
// replay holds the charge a step longer or shorter and the jump lands elsewhere.
TEST(SessionRecorder, TimedTouchesReplayAtTheStepTheyLandedAt) {
    struct Case {
        const char* what;
        bool headless;
        std::vector<float> paces; // frame lengths, taken in turn
    };
    const Case cases[] = {
        {"headless at 1/60 s", true, {1.0f / 60}},
        {"a window at 30 fps", false, {1.0f / 30}},
        {"a window's jittered frames", false, {1.0f / 30, 1.0f / 144, 1.0f / 60, 0.05f, 1.0f / 144, 0.021f, 1.0f / 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig run;
        hopspire::InputRecording recording;
        hopspire::app::SessionRecorder recorder(run.engine, run.touch, recording, c.headless);
        int frames = 0;
        for (double clock = 0; clock < 8; ++frames) {
            const float dt = c.paces[static_cast<std::size_t>(frames) % c.paces.size()];
            // A press or a release every 13 frames, at a time late, early or midway in the frame.
            if (frames % 13 == 4) {
                const float inFrame = dt * static_cast<float>((frames / 13) % 4) / 3.5f;
                if ((frames / 13) % 2 == 0) run.touch.press({300, 1700}, inFrame);
                else run.touch.release(inFrame);
            }
            run.engine.runFrame(dt);
            clock += dt;
        }
        const std::vector<bool>& original = run.probe.pressed;
        ASSERT_GT(std::count(original.begin(), original.end(), true), 50);
        std::vector<bool> again = replay(recording.text(), static_cast<int>(original.size() * 60 / 50) + 4);
        ASSERT_GE(again.size(), original.size());
        again.resize(original.size());
        const auto differs = std::mismatch(original.begin(), original.end(), again.begin());
        EXPECT_TRUE(differs.first == original.end())
            << "the replay's touch differs from physics step " << differs.first - original.begin() + 1;
    }
}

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

    // A touch's time within its frame comes back as the script's "t", every bit of it.
    hopspire::InputRecording timed;
    timed.touchDown(7, {1, 2}, 0.0123f);
    timed.touchUp(9, 0);
    std::string error;
    auto script = hopspire::app::InputScript::parse("recorded", timed.text(), error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->actions().size(), 2u);
    EXPECT_EQ(script->actions()[0].inFrame, 0.0123f);
    EXPECT_EQ(script->actions()[1].inFrame, 0.0f);
}

} // namespace
