#pragma once
#include "platform/core/Vec.h"

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

// Where the game screen sits in a window: the largest rectangle of the design aspect,
// centred, bars on the other sides. Output (drawable) pixels.
struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Viewport&) const = default;
};

// The desktop window: keeps the portrait design aspect by letterboxing, resizable, F11
// toggles full screen (also without a window manager, where the window itself covers the
// display), high-DPI aware.
class Window {
public:
    static constexpr int DesignWidth = 1080;
    static constexpr int DesignHeight = 2400;

    // Opens a window `height` window units tall (shrunk to fit the desktop), or with 0 one
    // that fits the display (firstSize); null with an error line when there is no display.
    static std::unique_ptr<Window> open(const std::string& title = "hopspire", int height = 0,
                                        const std::string& iconFile = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }

    // Reacts to resizes and F11; true when the event was the window's own business.
    bool handleEvent(const SDL_Event& event);
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    // The letterboxed game screen in drawable pixels; its size is the engine's screen size.
    Viewport viewport() const;
    // A position in window coordinates (as mouse and touch events report them) as a
    // game-screen pixel; empty over the bars or outside the window.
    std::optional<Vec2> toScreen(Vec2 windowPixel) const;

    // The first window on a display of this usable size: 90 % of its height in the portrait
    // design aspect, narrowed to 90 % of its width on a display too narrow for that.
    struct Size {
        int w = 0, h = 0;
        bool operator==(const Size&) const = default;
    };
    static Size firstSize(int usableW, int usableH);

    // The math behind the two above, without a window.
    static Viewport letterbox(int drawableW, int drawableH, int designW = DesignWidth,
                              int designH = DesignHeight);
    static std::optional<Vec2> mapToScreen(Vec2 windowPixel, Vec2 windowSize, Vec2 drawableSize,
                                           const Viewport& viewport);

private:
    explicit Window(SDL_Window* w) : window_(w) {}
    Vec2 windowSize() const;
    Vec2 drawableSize() const;

    SDL_Window* window_ = nullptr;
    bool fullscreen_ = false;
    // Full screen done by the window itself (no window manager to ask), and where it was before.
    bool coversDisplay_ = false;
    int restoreX_ = 0, restoreY_ = 0, restoreW_ = 0, restoreH_ = 0;
};

} // namespace engine
