/*
 * Feeds made-up SDL keyboard and controller events to the desktop controls and checks the touches
 * that come out of the touch screen. Each event goes through the fixture's feed, which runs one
 * engine frame so that a listener can record the resulting phase and screen side as text such as
 * "down:left". The tests compare that record exactly, so an extra or missing touch fails them just
 * as a wrong side does. Controls and settings counter last for a whole test, so what one feed
 * leaves held carries into the next.
 */
#include "app/DesktopControls.h"
#include "platform/core/Engine.h"
#include "platform/input/Touchscreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Touchscreen;

// Records what the touch screen delivers each frame, as the game would see it.
struct Finger : Touchscreen::Listener {
    std::vector<std::string> seen;
    void onTouch(const Touchscreen::Event& e) override {
        // Any phase other than Began and Ended is written as "move", so an unexpected one still
        // shows up in the exact comparison.
        const char* phase = e.phase == Touchscreen::Phase::Began ? "down" : e.phase == Touchscreen::Phase::Ended ? "up" : "move";
        // 540 is half the 1080 width that feed passes in; x = 540 itself counts as right.
        seen.push_back(std::string(phase) + (e.position.x < 540 ? ":left" : ":right"));
    }
};

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    // SDL sets repeat to nonzero on the extra key-downs a held key produces.
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event pad(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

class DesktopControlsTest : public ::testing::Test {
public:
    engine::Engine eng;
    Touchscreen& touch = eng.addSystem<Touchscreen>();
    Finger finger;
    int settingsOpened = 0;
    // Declared after touch and settingsOpened, since its initializer binds to both.
    hopspire::app::DesktopControls controls{touch, [this] { ++settingsOpened; }};

    void SetUp() override { touch.addListener(&finger); }
    // Members are destroyed after TearDown, finger before eng, so the listener is taken off while
    // both still exist.
    void TearDown() override { touch.removeListener(&finger); }
    // Each event, then a frame so the touch screen delivers it.
    std::vector<std::string> feed(const std::vector<SDL_Event>& events) {
        finger.seen.clear();
        for (const SDL_Event& e : events) {
            controls.handleEvent(e, 1080, 2400);
            eng.runFrame(1.0f / 60);
        }
        return finger.seen;
    }
};

TEST_F(DesktopControlsTest, KeysAndPadChargeTowardTheirSideAndReleaseJumps) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expect;
    };
    const std::vector<Case> cases = {
        {"right arrow, held with repeats", {key(SDL_KEYDOWN, SDLK_RIGHT), key(SDL_KEYDOWN, SDLK_RIGHT, true),
                                            key(SDL_KEYUP, SDLK_RIGHT)}, {"down:right", "up:right"}},
        {"A key", {key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYUP, SDLK_a)}, {"down:left", "up:left"}},
        // One finger: the other side while one is held neither presses nor lets go.
        {"left then right", {key(SDL_KEYDOWN, SDLK_LEFT), key(SDL_KEYDOWN, SDLK_d), key(SDL_KEYUP, SDLK_d),
                             key(SDL_KEYUP, SDLK_LEFT)}, {"down:left", "up:left"}},
        {"d-pad right with south", {pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                                    pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
                                    pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}, {"down:right", "up:right"}},
        {"south without a direction", {pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
                                       pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}, {}},
        {"other keys", {key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.events), c.expect);
        EXPECT_FALSE(controls.holding());
        // The d-pad case never releases its direction; without this the next case, south alone,
        // would start with right still held.
        feed({pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)});
    }
}

TEST_F(DesktopControlsTest, EscapeOpensTheSettingsAndDropsACharge) {
    EXPECT_EQ(feed({key(SDL_KEYDOWN, SDLK_RIGHT), key(SDL_KEYDOWN, SDLK_ESCAPE)}),
              (std::vector<std::string>{"down:right", "up:right"}));
    EXPECT_EQ(settingsOpened, 1);
    // The arrow's own release later sends nothing more; a held Escape opens nothing twice.
    EXPECT_EQ(feed({key(SDL_KEYUP, SDLK_RIGHT), key(SDL_KEYDOWN, SDLK_ESCAPE, true)}), std::vector<std::string>{});
    // The counter is not reset between feeds, so a total still at 1 shows that the repeated Escape
    // added nothing.
    EXPECT_EQ(settingsOpened, 1);
}

} // namespace
