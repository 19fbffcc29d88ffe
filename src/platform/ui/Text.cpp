/*
 * Turns a text component's fields into a renderer style and draws the string in its screen
 * rectangle, and lets animation and field descriptions reach those fields by name.
 */
#include "platform/ui/Text.h"

namespace engine::ui {

TextStyle Text::styleAt(float pixelScale) const {
    TextStyle s;
    // Design units become pixels: size 40 at a pixelScale of 1.5 is drawn at 60.
    s.fontSize = static_cast<float>(fontSize) * pixelScale;
    s.color = drawColor();
    s.alignment = alignment;
    s.wrap = wrap;
    s.richText = richText;
    return s;
}

void Text::draw(Renderer& renderer, const UiSpace& space) {
    if (text.empty()) return;
    TextStyle s = styleAt(space.pixelScale());
    // A fully transparent or zero-sized text never reaches the renderer.
    if (s.color.a <= 0 || s.fontSize <= 0) return;
    renderer.drawText(text, space.screenRect(), s);
}

bool Text::setAnimatedFloat(std::string_view property, float value) {
    if (property == "fontSize") {
        // The cast drops the fraction, so an animated 40.9 gives size 40.
        fontSize = static_cast<int>(value);
        return true;
    }
    return Graphic::setAnimatedFloat(property, value);
}

bool Text::setAnimatedString(std::string_view property, std::string_view value) {
    if (property != "text") return false;
    text = value;
    return true;
}

void Text::describe(Fields<Text>& f) {
    f("text", &Text::text);
    f("fontSize", &Text::fontSize);
    // A pointer to an inherited member has the base class in its type; the cast makes it a member
    // of Text, as Fields<Text> is given elsewhere.
    f("color", static_cast<decltype(Text::color) Text::*>(&Text::color));
    f("alignment", &Text::alignment);
    f("wrap", &Text::wrap);
    f("richText", &Text::richText);
    f("raycastTarget", static_cast<decltype(Text::raycastTarget) Text::*>(&Text::raycastTarget));
}

} // namespace engine::ui
