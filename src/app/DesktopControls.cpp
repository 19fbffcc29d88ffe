#include "app/DesktopControls.h"

#include "platform/input/Touchscreen.h"

#include <SDL.h>

namespace hopspire::app {

namespace {

int keySide(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT:
    case SDLK_a:
        return -1;
    case SDLK_RIGHT:
    case SDLK_d:
        return 1;
    default:
        return 0;
    }
}

} // namespace

DesktopControls::DesktopControls(engine::Touchscreen& touch, std::function<void()> openSettings)
    : _touch(touch), _openSettings(std::move(openSettings)) {}

void DesktopControls::_press(int side, int screenWidth, int screenHeight) {
    // A second side while one is held is ignored: one finger, one charge.
    if (_side != 0 || _touch.isPressed()) return;
    _side = side;
    // Low on that half, clear of the HUD's buttons at the top.
    const float x = static_cast<float>(screenWidth) * (side < 0 ? 0.25f : 0.75f);
    const float y = static_cast<float>(screenHeight) * 0.7f;
    _touch.press({x, y});
}

void DesktopControls::_release(int side) {
    if (_side == 0 || side != _side) return;
    _side = 0;
    _touch.release();
}

bool DesktopControls::handleEvent(const SDL_Event& event, int screenWidth, int screenHeight) {
    switch (event.type) {
    case SDL_KEYDOWN: {
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            if (!_openSettings || event.key.repeat) return _openSettings != nullptr;
            // A charge in progress must not survive into the settings.
            _release(_side);
            _openSettings();
            return true;
        }
        const int side = keySide(event.key.keysym.sym);
        if (side == 0) return false;
        if (!event.key.repeat) _press(side, screenWidth, screenHeight);
        return true;
    }
    case SDL_KEYUP: {
        const int side = keySide(event.key.keysym.sym);
        if (side == 0) return false;
        _release(side);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: {
            const int side = event.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT ? -1 : 1;
            if (down) _padSide = side;
            else if (_padSide == side) _padSide = 0;
            return true;
        }
        case SDL_CONTROLLER_BUTTON_A:
            // The south button charges toward the side the d-pad holds; without one it does nothing.
            if (down && _padSide != 0) _press(_padSide, screenWidth, screenHeight);
            else if (!down) _release(_side);
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            if (down && _openSettings) {
                _release(_side);
                _openSettings();
            }
            return _openSettings != nullptr;
        default:
            return false;
        }
    }
    case SDL_CONTROLLERDEVICEADDED:
        // Buttons arrive only from an opened pad; it stays open for the rest of the run.
        if (SDL_IsGameController(event.cdevice.which)) SDL_GameControllerOpen(event.cdevice.which);
        return true;
    default:
        return false;
    }
}

} // namespace hopspire::app
