#pragma once
#include "platform/render/Renderer.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
    std::string text;
    Color color;
};
struct TextLine {
    std::vector<TextRun> runs;
    int width = 0;
};

// Lays text out in lines no wider than `wrapWidth` pixels (0: only its own line breaks), in
// runs of one colour each. Rich text takes <color=#RRGGBB[AA]>...</color> spans; words of
// scripts written without spaces break between any two characters, and a word wider than the
// box between characters too. `textWidth` measures a run in the font it will be drawn in.
std::vector<TextLine> layoutText(std::string_view utf8, Color baseColor, bool richText, float wrapWidth,
                                 const std::function<int(const std::string&)>& textWidth);

} // namespace engine
