#pragma once
#include <functional>

union SDL_Event;

namespace engine {
class Touchscreen;
}

namespace hopspire::app {

// Keyboard and gamepad play on the desktop. Holding Left/Right (or A/D), or the d-pad
// left/right together with the south button, charges toward that side; letting go jumps.
// Both go through the touch screen as a virtual finger on that half of the screen, so the
// game sees exactly what a real touch would give it. Escape (and a pad's start button) is
// the back key.
class DesktopControls {
public:
    // `openSettings` is what Escape does (the app closes the top layer by its close button,
    // or opens the settings as the HUD's settings button does); empty means Escape is left alone.
    DesktopControls(engine::Touchscreen& touch, std::function<void()> openSettings = {});

    // Call once per SDL event with the current screen size in pixels. True when the event
    // was used here (a key or button of the controls).
    bool handleEvent(const SDL_Event& event, int screenWidth, int screenHeight);

    // The virtual finger is down.
    bool holding() const { return _side != 0; }

private:
    void _press(int side, int screenWidth, int screenHeight);
    void _release(int side);

    engine::Touchscreen& _touch;
    std::function<void()> _openSettings;
    int _side = 0; // -1 left, +1 right, 0 none
    int _padSide = 0; // d-pad direction currently held
};

} // namespace hopspire::app
