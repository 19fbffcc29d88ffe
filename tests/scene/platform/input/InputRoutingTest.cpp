/*
 * Drives the touch screen of a headless engine with hand-made SDL events or direct calls and
 * checks which callbacks the bound actions send. A touch enters the Touchscreen straight or
 * through InputSystem::feedSdlEvent, and the tests run a frame before they look at what the
 * actions reported. The fixture's handlers write to a shared journal whose entries begin with the
 * frame number, so both the order of the phases and their timing can be checked. The last test
 * needs an engine without an input system and so stands outside the fixture.
 */
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

const char* const Actions = R"({
  "maps": [{"name": "GamePlay",
            "actions": [{"name": "Jump", "type": "Button"}, {"name": "Point", "type": "PassThrough"}],
            "bindings": [{"path": "<Touchscreen>/Press", "action": "Jump"},
                         {"path": "<Touchscreen>/primaryTouch/position", "action": "Point"}]}]
})";

// A headless engine with the touch screen and the input system, and a journal of what the
// "Jump" action said, frame by frame.
class InputRoutingTest : public ::testing::Test {
public:
    InputRoutingTest() : touch(engine.addSystem<Touchscreen>()), input(engine.addSystem<InputSystem>(touch)) {
        asset = InputActionAsset::FromJson(Actions);
        jump = asset->FindAction("Jump");
        // One handler serves all three events. The entry is made of the frame count during the
        // call and the phase, such as "0:started" in the first frame, and pressedAtCall gets one
        // value for each journal entry, so the two lists stay in step.
        auto record = [this](const CallbackContext& c) {
            const char* what = c.started() ? "started" : c.performed() ? "performed" : "canceled";
            journal.push_back(std::to_string(engine.frameCount()) + ":" + what);
            pressedAtCall.push_back(c.ReadValueAsButton());
        };
        jump->started.add(this, record);
        jump->performed.add(this, record);
        jump->canceled.add(this, record);
        asset->Enable();
    }
    void frame() { engine.runFrame(1.0f / 60); }

    // A which of 0 stands for a plain mouse; SDL_TOUCH_MOUSEID marks mouse events that SDL makes
    // from touches.
    static SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    // Declaration order matters: the engine must exist before touch and input are bound to systems
    // inside it, and the asset, declared later, is destroyed before the engine.
    Engine engine{EngineConfig{}};
    Touchscreen& touch;
    InputSystem& input;
    std::unique_ptr<InputActionAsset> asset;
    InputAction* jump = nullptr;
    std::vector<std::string> journal;
    std::vector<bool> pressedAtCall;
};

// Every way a press can arrive gives the same button story: started and performed on the
// press, canceled on the release, nothing while held.
TEST_F(InputRoutingTest, PressStartsAndPerformsReleaseCancelsWhateverTheSource) {
    struct Source {
        const char* name;
        std::function<void(InputRoutingTest&)> press, release;
        Vec2 where;
    };
    const std::vector<Source> sources = {
        {"mouse",
         [](InputRoutingTest& t) { t.input.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 700)); },
         [](InputRoutingTest& t) { t.input.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 700)); },
         {300, 700}},
        {"finger", // normalised, scaled by the 1080 x 2400 screen
         [](InputRoutingTest& t) { t.input.feedSdlEvent(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f)); },
         [](InputRoutingTest& t) { t.input.feedSdlEvent(finger(SDL_FINGERUP, 7, 0.25f, 0.5f)); },
         {270, 1200}},
        {"script", [](InputRoutingTest& t) { t.touch.press({900, 100}); },
         [](InputRoutingTest& t) { t.touch.release(); }, {900, 100}},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.name);
        journal.clear();
        pressedAtCall.clear();
        // The sources share one engine whose frame count runs on, so each round counts from its
        // own start. A round lasts four frames: the first expects 0, 0 and 3, the second 4, 4 and
        // 7.
        int start = engine.frameCount();
        s.press(*this);
        frame();
        EXPECT_TRUE(jump->IsPressed());
        EXPECT_EQ(touch.primaryPosition(), s.where);
        frame();
        frame();
        s.release(*this);
        frame();
        EXPECT_FALSE(jump->IsPressed());
        const std::vector<std::string> expected = {std::to_string(start) + ":started",
                                                   std::to_string(start) + ":performed",
                                                   std::to_string(start + 3) + ":canceled"};
        EXPECT_EQ(journal, expected);
        EXPECT_EQ(pressedAtCall, (std::vector<bool>{true, true, false}));
    }
}

TEST_F(InputRoutingTest, ATapWithinOneFrameIsHeardWhole) {
    bool pressedThisFrame = false, releasedThisFrame = false;
    // The two flags hold only for the current frame, so they are sampled inside the callback;
    // after frame() returns it would be too late.
    jump->canceled.add(&pressedThisFrame, [&](const CallbackContext&) {
        pressedThisFrame = jump->WasPressedThisFrame();
        releasedThisFrame = jump->WasReleasedThisFrame();
    });
    // Both calls come before the frame. Looking only at the state at the frame's start would find
    // no finger down and lose the tap.
    touch.press({10, 10});
    touch.release();
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"0:started", "0:performed", "0:canceled"}));
    EXPECT_TRUE(pressedThisFrame);
    EXPECT_TRUE(releasedThisFrame);
    EXPECT_FALSE(jump->WasPressedThisFrame()); // the next frame has begun
}

TEST_F(InputRoutingTest, SdlEventsThatAreNotThePrimaryTouchAreIgnored) {
    struct Case {
        const char* name;
        SDL_Event event;
    };
    const std::vector<Case> ignored = {
        {"mouse made from a touch", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID)},
        {"right button", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5)},
        {"release without press", mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5)},
        {"finger up without down", finger(SDL_FINGERUP, 3, 0.1f, 0.1f)},
    };
    for (const auto& c : ignored) EXPECT_FALSE(input.feedSdlEvent(c.event)) << c.name;
    // The frame is run so that an event wrongly kept, despite the false result, would show in the
    // journal. It uses up frame 0, which is why the touch below starts in frame 1.
    frame();
    EXPECT_TRUE(journal.empty());

    // A second finger neither presses again nor ends the first finger's touch.
    EXPECT_TRUE(input.feedSdlEvent(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)));
    // Taking the second finger would move the position to (972, 2160) instead of leaving it at
    // (540, 1200).
    EXPECT_FALSE(input.feedSdlEvent(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f)));
    EXPECT_FALSE(input.feedSdlEvent(finger(SDL_FINGERUP, 2, 0.9f, 0.9f)));
    frame();
    EXPECT_TRUE(touch.isPressed());
    EXPECT_EQ(touch.primaryPosition(), (Vec2{540, 1200}));
    EXPECT_TRUE(input.feedSdlEvent(finger(SDL_FINGERUP, 1, 0.5f, 0.5f)));
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"1:started", "1:performed", "2:canceled"}));
}

TEST_F(InputRoutingTest, MouseMotionMovesTheTouchOnlyWhileTheButtonIsHeld) {
    std::vector<Vec2> points;
    asset->FindAction("Point")->performed.add(this, [&](const CallbackContext& c) { points.push_back(c.ReadValue<Vec2>()); });
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 50;
    move.motion.y = 60;
    EXPECT_FALSE(input.feedSdlEvent(move)); // hovering is not touching
    input.feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    EXPECT_TRUE(input.feedSdlEvent(move));
    frame();
    // The press and the move fell in the same frame, yet both positions arrive, in order; keeping
    // just the latest would give one point.
    EXPECT_EQ(points, (std::vector<Vec2>{{10, 20}, {50, 60}}));
    EXPECT_EQ(journal.size(), 2u); // moving does not press the button again
}

TEST_F(InputRoutingTest, EnableDisableAndOwnersDecideWhoHears) {
    // Disabling mid-press cancels; a disabled action hears nothing.
    touch.press({1, 1});
    frame();
    jump->Disable();
    EXPECT_EQ(journal.back(), "1:canceled"); // at once, between the frames
    touch.release();
    frame();
    touch.press({1, 1});
    frame();
    EXPECT_EQ(journal.size(), 3u);

    // Enabled while the finger is already down: the press is not replayed, and its release
    // cancels nothing.
    jump->Enable();
    touch.release();
    frame();
    EXPECT_EQ(journal.size(), 3u);

    // Removing one owner's handlers leaves the others'.
    int other = 0;
    int otherOwner = 0;
    jump->started.add(&otherOwner, [&](const CallbackContext&) { ++other; });
    jump->started.remove(this);
    jump->performed.remove(this);
    jump->canceled.remove(this);
    touch.press({1, 1});
    touch.release();
    frame();
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_EQ(other, 1);
}

TEST_F(InputRoutingTest, AHandlerMayDestroyTheAssetThatCalledIt) {
    // The asset goes away while one of its own actions is still calling handlers. From here on
    // jump dangles, so the test uses only asset, input and touch.
    jump->started.add(&journal, [&](const CallbackContext&) { asset.reset(); });
    touch.press({1, 1});
    frame();
    EXPECT_EQ(asset, nullptr);
    // The asset has to detach from the input system as it dies; otherwise the next frame could
    // reach freed memory.
    EXPECT_EQ(input.attachedCount(), 0u);
    touch.release();
    frame(); // nothing left to call
}

TEST(InputSystemTest, EnablingWithoutAnInputSystemIsAnErrorLine) {
    Engine bare{EngineConfig{}};
    auto other = InputActionAsset::FromJson(Actions);
    LogCapture log;
    // The error line is expected, so it is kept off the console while LogCapture still records it.
    // The switch is static and has to be put back for later tests.
    Log::setConsole(false);
    other->Enable();
    Log::setConsole(true);
    EXPECT_TRUE(log.contains("no input system"));
}

} // namespace
