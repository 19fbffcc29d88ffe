#pragma once
#include "platform/tween/ScrambleMode.h"
#include "platform/tween/Tween.h"

#include <string>

namespace engine::ui {
class Image;
class Text;
} // namespace engine::ui

namespace engine {

// Fades the image's alpha from its value when the tween begins to endAlpha.
Tween DOFade(ui::Image& image, float endAlpha, float duration);

// Types endValue into the text: the revealed share of its characters (code points) follows
// the eased progress; the rest of the starting text shows after them until covered. With
// richText, tags count as no characters and the partial text keeps its tags balanced.
Tween DOText(ui::Text& text, std::string endValue, float duration, bool richText = true,
             ScrambleMode scramble = ScrambleMode::None);

} // namespace engine
