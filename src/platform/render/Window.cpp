/*
 * Opens the game's SDL window in the portrait design aspect and switches it in and out of full
 * screen. Sizes come in two units: window units for placement and pointer input, drawable pixels
 * for output. letterbox() fits the picture into the drawable, and mapToScreen() uses that
 * rectangle to turn a pointer position into a game pixel. viewport() and toScreen() feed them
 * sizes read from SDL at each call, so a resize leaves nothing stale here.
 */
#include "platform/render/Window.h"

#include "platform/core/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>

namespace engine {

namespace {
// Whether a window manager answers full-screen requests for this window (always so outside X11).
bool windowManagerPresent(SDL_Window* window);
} // namespace

Window::Size Window::firstSize(int usableW, int usableH) {
    // Unknown display size: 1080 * 900 / 2400 gives a window of 405 x 900.
    if (usableW <= 0 || usableH <= 0) return {DesignWidth * 900 / DesignHeight, 900};
    Size s;
    s.h = std::max(200, usableH * 9 / 10);
    s.w = std::max(90, s.h * DesignWidth / DesignHeight);
    // A usable area of 400 x 1000 first gives 405 x 900; 405 exceeds the 360 allowed, so the
    // result becomes 360 x 800.
    if (const int widest = usableW * 9 / 10; s.w > widest && widest >= 90) {
        s.w = widest;
        s.h = std::max(200, s.w * DesignHeight / DesignWidth);
    }
    return s;
}

Viewport Window::letterbox(int drawableW, int drawableH, int designW, int designH) {
    if (drawableW <= 0 || drawableH <= 0 || designW <= 0 || designH <= 0) return {};
    // integer cross-multiplication so the exact design size maps to itself
    long long wide = static_cast<long long>(drawableW) * designH;
    // Compares the two aspects without dividing; long long keeps the products from overflowing. A
    // 1920 x 1080 drawable gives wide 4608000 and tall 1166400, so the picture is 486 x 1080 at x
    // = 717.
    long long tall = static_cast<long long>(drawableH) * designW;
    Viewport v;
    if (wide > tall) { // too wide: bars left and right
        v.h = drawableH;
        v.w = std::max(1, static_cast<int>(tall / designH));
    } else { // too tall (or exact): bars top and bottom
        v.w = drawableW;
        v.h = std::max(1, static_cast<int>(wide / designW));
    }
    v.x = (drawableW - v.w) / 2;
    v.y = (drawableH - v.h) / 2;
    return v;
}

std::optional<Vec2> Window::mapToScreen(Vec2 windowPixel, Vec2 windowSize, Vec2 drawableSize,
                                        const Viewport& viewport) {
    if (windowSize.x <= 0 || windowSize.y <= 0 || viewport.w <= 0 || viewport.h <= 0) return std::nullopt;
    // Scale to drawable pixels first, since the viewport is measured in them. With a 960 x 540
    // window over a 1920 x 1080 drawable, (480, 270) becomes (960, 540), then (243, 540) inside
    // the 486-wide picture.
    Vec2 d{windowPixel.x * drawableSize.x / windowSize.x, windowPixel.y * drawableSize.y / windowSize.y};
    Vec2 s{d.x - viewport.x, d.y - viewport.y};
    if (s.x < 0 || s.y < 0 || s.x >= viewport.w || s.y >= viewport.h) return std::nullopt;
    return s;
}

std::unique_ptr<Window> Window::open(const std::string& title, int height, const std::string& iconFile) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("window: no video: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Rect usable{0, 0, 0, 0};
    // On failure the zero size makes firstSize() use its fallback and skips the shrinking of a
    // requested height.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    int width = 0;
    if (height <= 0) {
        const Size first = firstSize(usable.w, usable.h);
        width = first.w;
        height = first.h;
    } else {
        if (usable.h > 0) height = std::min(height, usable.h - 60);
        // Applied after the shrinking, so the 200 minimum wins even on a very low display.
        height = std::max(height, 200);
        width = std::max(90, height * DesignWidth / DesignHeight);
    }
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        Log::error(std::string("window: cannot open: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w, 90, 200);
    if (!iconFile.empty()) {
        if (SDL_Surface* icon = IMG_Load(iconFile.c_str())) {
            SDL_SetWindowIcon(w, icon);
            SDL_FreeSurface(icon);
        } else {
            Log::error("window: cannot load icon " + iconFile + ": " + IMG_GetError());
        }
    }
    return std::unique_ptr<Window>(new Window(w));
}

Window::~Window() {
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::handleEvent(const SDL_Event& event) {
    // Key repeats are ignored, or holding F11 would keep flipping the mode.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
        toggleFullscreen();
        return true;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(window_))
        return event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED;
    return false;
}

void Window::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_) {
        // Decided on entry and kept until leaving, so the way out matches the way in even if a
        // window manager starts or stops meanwhile.
        coversDisplay_ = !windowManagerPresent(window_);
        if (!coversDisplay_) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // Nobody would answer the request (SDL would only think the window is full screen
        // and draw for a size it does not have): the window covers the display itself.
        SDL_GetWindowPosition(window_, &restoreX_, &restoreY_);
        // Position and size are stored before the border goes and the window grows; leaving
        // restores these values.
        SDL_GetWindowSize(window_, &restoreW_, &restoreH_);
        SDL_Rect bounds{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
            Log::error(std::string("window: no display size for full screen: ") + SDL_GetError());
            // The window is still unchanged here, so clearing both flags lets the next toggle try
            // to enter again.
            fullscreen_ = coversDisplay_ = false;
            return;
        }
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else if (!coversDisplay_) {
        SDL_SetWindowFullscreen(window_, 0);
    } else {
        coversDisplay_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, restoreW_, restoreH_);
        SDL_SetWindowPosition(window_, restoreX_, restoreY_);
    }
}

Vec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Viewport Window::viewport() const {
    Vec2 d = drawableSize();
    return letterbox(static_cast<int>(d.x), static_cast<int>(d.y));
}

std::optional<Vec2> Window::toScreen(Vec2 windowPixel) const {
    return mapToScreen(windowPixel, windowSize(), drawableSize(), viewport());
}

} // namespace engine

// Xlib last: its macros (None, Bool, Status, True, False) stay out of the code above.
#include <SDL2/SDL_syswm.h>
#ifdef HOPSPIRE_HAVE_XLIB
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace engine {
namespace {
bool windowManagerPresent(SDL_Window* window) {
#ifdef HOPSPIRE_HAVE_XLIB
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the struct, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    ::Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions names its own window here.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // With True the atom is only looked up, not created; None means no client has ever used the
    // name on this display.
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    // An atom outlives the program that made it, so the root window must really hold the property.
    // A missing one also returns Success, but with a count of 0.
    const bool present = status == Success && data && count == 1;
    if (data) XFree(data);
    return present;
#else
    (void)window;
    return true;
#endif
}
} // namespace
} // namespace engine
