#pragma once
#include "platform/core/Vec.h"
#include "platform/render/Renderer.h"

namespace engine::ui {

// Where one UI node sits on the screen. Its own units are design units, y up, measured
// from its pivot; `origin` is the pivot in screen pixels and `scale` maps one design unit
// to screen pixels (y is negative because the screen's y points down).
struct UiSpace {
    Vec2 origin{};
    Vec2 scale{1, -1};
    Vec2 rectMin{}; // lower-left corner of the node's rectangle, relative to its pivot
    Vec2 rectSize{};

    // The rectangle in screen pixels (origin top-left).
    RectF screenRect() const {
        Vec2 a{origin.x + scale.x * rectMin.x, origin.y + scale.y * rectMin.y};
        Vec2 b{origin.x + scale.x * (rectMin.x + rectSize.x), origin.y + scale.y * (rectMin.y + rectSize.y)};
        float x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
        return {x0, y0, a.x < b.x ? b.x - a.x : a.x - b.x, a.y < b.y ? b.y - a.y : a.y - b.y};
    }
    // Screen pixels per design unit along y, the size text is drawn at.
    float pixelScale() const { return scale.y < 0 ? -scale.y : scale.y; }
};

} // namespace engine::ui
