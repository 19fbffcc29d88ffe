#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hopspire {

// What the root <svg> element declares about its size.
struct SvgHeader {
    double width = 0;
    double height = 0;
    double viewBox[4] = {0, 0, 0, 0};
    bool hasWidth = false;
    bool hasHeight = false;
    bool hasViewBox = false;
};

// Text-level checks for art that the game's rasteriser (SDL2_image's built-in SVG reader) can draw:
// it silently drops what it does not understand, so a missing gradient or an unsupported element
// only shows up as a hole in the picture. Each returned line names one fault; empty means clean.
class SvgLint {
public:
    static std::vector<std::string> check(std::string_view svg, SvgHeader* header = nullptr);
};

}  // namespace hopspire
