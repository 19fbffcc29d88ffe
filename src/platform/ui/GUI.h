#pragma once
#include "platform/core/Vec.h"
#include "platform/render/Renderer.h"

#include <string_view>

namespace engine::ui {

struct GUIStyleState {
    Color textColor{0, 0, 0, 1};
};

// How an immediate-mode label looks. fontSize 0 means the default size; the text is laid
// out in the label's rectangle moved by contentOffset.
struct GUIStyle {
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    GUIStyleState normal;
    Vec2 contentOffset{};
    bool wordWrap = false;
    bool richText = true;

    static constexpr int DefaultFontSize = 28;
};

// Immediate-mode drawing in screen pixels (origin top-left), for onGUI. Nothing is drawn
// on frames without a renderer.
namespace GUI {
void Label(const RectF& position, std::string_view text, const GUIStyle& style);
}

} // namespace engine::ui
