/*
 * Turns SDL mouse and finger events into press, move and release calls on the touch screen. Each
 * event is filtered first, then its position is mapped to screen pixels and its timestamp becomes
 * an offset from the latest poll. The held flags let one pointer at a time own the touch, from its
 * press to its release.
 */
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

#include <SDL.h>

namespace engine {

Vec2 InputSystem::toScreen(float x, float y, bool normalised, std::uint32_t windowId) const {
    if (normalised) {
        int w = 0, h = 0;
        // With a window mapping the result is in window pixels, which the caller must still pass
        // through that mapping. Otherwise the engine's screen size scales straight to screen
        // pixels.
        if (windowToScreen_) {
            if (SDL_Window* win = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(win, &w, &h);
        }
        if (w > 0 && h > 0) {
            x *= static_cast<float>(w);
            y *= static_cast<float>(h);
            normalised = false; // now window pixels
        } else {
            Engine* e = Engine::exists() ? &Engine::current() : nullptr;
            float sw = e ? static_cast<float>(e->screenWidth()) : 1.0f;
            float sh = e ? static_cast<float>(e->screenHeight()) : 1.0f;
            return {x * sw, y * sh};
        }
    }
    return {x, y};
}

void InputSystem::notePoll() {
    lastPoll_ = SDL_GetTicks();
    pollKnown_ = true;
}

float InputSystem::sinceLastPoll(std::uint32_t timestamp) const {
    // Negative tells the touch screen that the time within the frame is unknown.
    if (!pollKnown_) return -1;
    // Unsigned difference: right across the tick counter's wrap too.
    const std::uint32_t ms = timestamp - lastPoll_;
    // A stamp just before the poll wraps to a huge difference and counts as 0: with lastPoll_
    // 1000, stamp 1016 gives 0.016 and stamp 990 gives 0.
    return ms > 60'000u ? 0.0f : static_cast<float>(ms) / 1000.0f;
}

bool InputSystem::feedSdlEvent(const SDL_Event& ev) {
    // Set before any filtering, so even an ignored event makes beginFrame start noting poll times.
    // Until the first one is noted, touches go out untimed.
    deviceSeen_ = true;
    const float at = sinceLastPoll(ev.common.timestamp);
    auto mapWindow = [&](Vec2 p) -> std::optional<Vec2> { return windowToScreen_ ? windowToScreen_(p) : p; };
    switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN: {
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
        // While a finger or the button is down, a second press is refused, so its owner's release
        // is the one that ends the touch.
        if (fingerHeld_ || mouseHeld_) return false;
        auto p = mapWindow({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
        if (!p) return false;
        mouseHeld_ = true;
        touch_.press(*p, at);
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) return false;
        auto p = mapWindow({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
        if (!p) return false;
        touch_.move(*p, at);
        return true;
    }
    case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseHeld_) return false;
        // No position is mapped here, so letting go outside the picture still ends the touch.
        mouseHeld_ = false;
        touch_.release(at);
        return true;
    case SDL_FINGERDOWN: {
        if (fingerHeld_ || mouseHeld_) return false;
        Vec2 raw = toScreen(ev.tfinger.x, ev.tfinger.y, true, ev.tfinger.windowID);
        std::optional<Vec2> p = raw;
        // Window pixels still need the letterbox mapping; screen pixels do not.
        if (windowToScreen_ && SDL_GetWindowFromID(ev.tfinger.windowID)) p = mapWindow(raw);
        if (!p) return false;
        fingerHeld_ = true;
        // Motion and release are matched against this id, which has meaning only while fingerHeld_
        // is true.
        primaryFinger_ = static_cast<std::int64_t>(ev.tfinger.fingerId);
        touch_.press(*p, at);
        return true;
    }
    case SDL_FINGERMOTION: {
        if (!fingerHeld_ || static_cast<std::int64_t>(ev.tfinger.fingerId) != primaryFinger_) return false;
        Vec2 raw = toScreen(ev.tfinger.x, ev.tfinger.y, true, ev.tfinger.windowID);
        std::optional<Vec2> p = raw;
        if (windowToScreen_ && SDL_GetWindowFromID(ev.tfinger.windowID)) p = mapWindow(raw);
        if (!p) return false;
        touch_.move(*p, at);
        return true;
    }
    case SDL_FINGERUP:
        if (!fingerHeld_ || static_cast<std::int64_t>(ev.tfinger.fingerId) != primaryFinger_) return false;
        fingerHeld_ = false;
        touch_.release(at);
        return true;
    default: return false;
    }
}

} // namespace engine
