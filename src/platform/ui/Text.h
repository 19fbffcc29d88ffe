#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace engine::ui {

// A text in its rectangle. fontSize is in design units (scaled with the canvas); with
// richText, <color=#rrggbb> spans colour what they enclose. Not a raycast target unless
// asked, so labels on buttons do not swallow the press.
class Text : public Graphic {
public:
    Text() { color = {0, 0, 0, 1}; raycastTarget = false; }

    std::string text;
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;

    void draw(Renderer& renderer, const UiSpace& space) override;
    // Style the renderer gets for a given pixel scale.
    TextStyle styleAt(float pixelScale) const;

    // Graphic's properties plus "fontSize"; strings: "text".
    bool setAnimatedFloat(std::string_view property, float value) override;
    bool setAnimatedString(std::string_view property, std::string_view value) override;

    static void describe(Fields<Text>& f);
};

} // namespace engine::ui
