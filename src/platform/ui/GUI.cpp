/*
 * Draws an immediate-mode label by translating its style into the renderer's text style and
 * shifting its rectangle, keeping nothing between calls.
 */
#include "platform/ui/GUI.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderContext.h"

namespace engine::ui::GUI {

void Label(const RectF& position, std::string_view text, const GUIStyle& style) {
    if (text.empty() || !Engine::exists()) return;
    auto* ctx = Engine::current().system<RenderContext>();
    if (!ctx || !ctx->renderer) return;
    TextStyle s;
    // A negative size falls back to the default 28 as well, not just zero.
    s.fontSize = static_cast<float>(style.fontSize > 0 ? style.fontSize : GUIStyle::DefaultFontSize);
    s.color = style.normal.textColor;
    s.alignment = style.alignment;
    s.wrap = style.wordWrap;
    s.richText = style.richText;
    RectF box{position.x + style.contentOffset.x, position.y + style.contentOffset.y, position.w, position.h};
    ctx->renderer->drawText(text, box, s);
}

} // namespace engine::ui::GUI
