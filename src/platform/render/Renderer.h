#pragma once
#include "platform/core/Vec.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A rectangle in output pixels, origin top-left, y down.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct TextStyle {
    float fontSize = 40; // output pixels
    Color color{0, 0, 0, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    // <color=#rrggbb>...</color> spans change the colour of what they enclose.
    bool richText = true;
};

// A decoded image (SVG or PNG) the renderer can draw; rasterised at the size it is drawn.
class Image {
public:
    virtual ~Image() = default;
    virtual int naturalWidth() const = 0;
    virtual int naturalHeight() const = 0;
};

// The drawing surface of one frame: the SDL renderer in a window, the software renderer
// headless. Coordinates are output pixels.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Decodes an image file (.svg or .png); null with an error line when it cannot.
    virtual std::shared_ptr<Image> loadImage(const std::string& file) = 0;

    virtual void clear(Color color) = 0;
    virtual void fillRect(const RectF& rect, Color color) = 0;
    // `tint` multiplies the image's colours and alpha; rotation is clockwise in degrees
    // about the rectangle's centre.
    virtual void drawImage(const Image& image, const RectF& dst, Color tint, float rotationDegrees = 0,
                           bool flipX = false, bool flipY = false) = 0;
    virtual void drawText(std::string_view utf8, const RectF& box, const TextStyle& style) = 0;
    // Size of the laid-out text; wrapWidth <= 0 means no wrapping.
    virtual Vec2 measureText(std::string_view utf8, float fontSize, float wrapWidth) = 0;
};

} // namespace engine
