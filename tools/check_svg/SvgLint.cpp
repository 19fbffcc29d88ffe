/*
 * Scans SVG source as plain text and returns a list of fault messages, without building a document
 * tree. The check first cuts the input into opening tags, then reads the size from the root, then
 * inspects the tags one by one, and finally resolves the url() references. The tag pass also fills
 * the set of ids that the reference pass looks names up in, so it has to finish first. Most faults
 * are collected rather than ending the check, so one run can report several.
 */
#include "SvgLint.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace hopspire {
namespace {

// Elements the rasteriser ignores or that pull in outside content.
constexpr std::string_view kBannedElements[] = {
    "filter", "mask", "clipPath", "text", "tspan", "style", "image", "use", "pattern",
    "foreignObject", "symbol", "script", "marker", "textPath",
};
// Both href spellings are listed because names are matched whole: a search for href does not match
// inside xlink:href.
constexpr std::string_view kBannedAttributes[] = {
    "class", "filter", "mask", "clip-path", "href", "xlink:href",
};

// The hyphen and colon count as name characters, which keeps a search for width from matching
// inside stroke-width.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

// Value of attribute `name` inside one tag's text, if present.
bool attribute(std::string_view tag, std::string_view name, std::string& value) {
    // Tries each occurrence of the name until one stands alone and is followed by an equals sign
    // and a quoted value. A match at position 0 is the element's own name, so <filter id='f'> has
    // no filter attribute. On false, value keeps whatever it held before.
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        bool startOk = pos > 0 && !isNameChar(tag[pos - 1]);
        size_t after = pos + name.size();
        while (after < tag.size() && (tag[after] == ' ' || tag[after] == '\t' || tag[after] == '\n'))
            ++after;
        if (startOk && after < tag.size() && tag[after] == '=') {
            size_t q = after + 1;
            while (q < tag.size() && (tag[q] == ' ' || tag[q] == '\n')) ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                // The value ends at the same kind of quote that opened it, so the other kind may
                // appear inside.
                size_t end = tag.find(tag[q], q + 1);
                if (end == std::string_view::npos) return false;
                value = std::string(tag.substr(q + 1, end - q - 1));
                return true;
            }
        }
        pos += name.size();
    }
    return false;
}

// Accepts a plain number or one ending in px, so "100" and "100px" both give 100 while "100%"
// fails. The out value is written even on failure, so callers must go by the result.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end != text.c_str() && (*end == '\0' || std::string_view(end) == "px");
}

// The text is a view into the string given to check, so a Tag must not outlive that string.
struct Tag {
    std::string name;
    std::string_view text;  // everything between '<' and '>'
};

}  // namespace

std::vector<std::string> SvgLint::check(std::string_view svg, SvgHeader* headerOut) {
    std::vector<std::string> faults;
    std::vector<Tag> tags;
    size_t pos = 0;
    while ((pos = svg.find('<', pos)) != std::string_view::npos) {
        // Comments are skipped before looking for a closing bracket, since they may hold brackets
        // or whole elements that must not be linted.
        if (svg.substr(pos, 4) == "<!--") {
            size_t end = svg.find("-->", pos + 4);
            if (end == std::string_view::npos) {
                faults.push_back("unterminated comment");
                break;
            }
            pos = end + 3;
            continue;
        }
        size_t end = svg.find('>', pos);
        if (end == std::string_view::npos) {
            faults.push_back("unterminated tag at byte " + std::to_string(pos));
            // Scanning stops here, but the tags gathered so far still go through the checks below.
            break;
        }
        std::string_view text = svg.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        // Closing tags, the XML prolog and doctype lines are dropped, so the first stored tag is
        // the first real element.
        if (text.empty() || text[0] == '/' || text[0] == '?' || text[0] == '!') continue;
        size_t n = 0;
        while (n < text.size() && isNameChar(text[n])) ++n;
        tags.push_back({std::string(text.substr(0, n)), text});
    }

    SvgHeader header;
    // Input without any element lands here too; the header then keeps its zeros and false flags.
    if (tags.empty() || tags.front().name != "svg") {
        faults.push_back("the first element is not <svg>");
    } else {
        std::string_view root = tags.front().text;
        std::string value;
        if (attribute(root, "width", value)) {
            header.hasWidth = parseNumber(value, header.width) && header.width > 0;
            if (!header.hasWidth) faults.push_back("width is not a positive number: \"" + value + "\"");
        } else {
            faults.push_back("no width on <svg>");
        }
        if (attribute(root, "height", value)) {
            header.hasHeight = parseNumber(value, header.height) && header.height > 0;
            if (!header.hasHeight) faults.push_back("height is not a positive number: \"" + value + "\"");
        } else {
            faults.push_back("no height on <svg>");
        }
        if (attribute(root, "viewBox", value)) {
            std::istringstream in(value);
            int count = 0;
            std::string part;
            // The count is tested before reading, which keeps a fifth number from being written
            // past the array. One comma directly after a number is consumed, so "0,0,100,50" reads
            // like "0 0 100 50".
            while (count < 4 && in >> header.viewBox[count]) {
                ++count;
                if (in.peek() == ',') in.get();
            }
            // The origin may be any number, but the size must be positive because the scale
            // computation divides by it.
            header.hasViewBox = count == 4 && header.viewBox[2] > 0 && header.viewBox[3] > 0;
            if (!header.hasViewBox) faults.push_back("viewBox is not four numbers with a positive size");
        } else {
            faults.push_back("no viewBox on <svg>");
        }
        if (header.hasWidth && header.hasHeight && header.hasViewBox) {
            // Non-uniform scaling would squash the drawing: nanosvg stretches the viewBox to the box.
            double sx = header.width / header.viewBox[2];
            // For a 100x100 box over a 100x50 viewBox, sx is 1 and sy is 2, so sy / sx = 2 is
            // reported. Both ratios are tested because either scale may be the larger; 1.001
            // leaves room for rounding.
            double sy = header.height / header.viewBox[3];
            if (sx / sy > 1.001 || sy / sx > 1.001)
                faults.push_back("width/height and viewBox have different aspect ratios");
        }
    }

    std::set<std::string> ids;
    for (const Tag& tag : tags) {
        for (std::string_view banned : kBannedElements)
            if (tag.name == banned) faults.push_back("unsupported element <" + tag.name + ">");
        std::string value;
        for (std::string_view banned : kBannedAttributes)
            if (attribute(tag.text, banned, value))
                faults.push_back("unsupported attribute " + std::string(banned) + " on <" + tag.name + ">");
        if (attribute(tag.text, "id", value) && !ids.insert(value).second)
            faults.push_back("duplicate id \"" + value + "\"");
        // In bounding-box units the rasteriser reads a bare number as pixels, not as a fraction of
        // the shape, so "y2=1" paints the whole shape in the last stop colour. Percentages work.
        if (tag.name == "linearGradient" || tag.name == "radialGradient") {
            std::string units;
            // A missing gradientUnits counts as bounding-box units, which is the SVG default.
            bool userSpace = attribute(tag.text, "gradientUnits", units) && units == "userSpaceOnUse";
            if (!userSpace) {
                // Offending coordinates are gathered into one message per gradient: x2='0' y2='1'
                // adds " x2=0 y2=1". Absent coordinates are not reported.
                std::string bare;
                for (std::string_view coord : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"}) {
                    if (attribute(tag.text, coord, value) && value.find('%') == std::string::npos)
                        bare += " " + std::string(coord) + "=" + value;
                }
                std::string id;
                attribute(tag.text, "id", id);
                if (!bare.empty())
                    faults.push_back("gradient \"" + id + "\" in bounding-box units needs percentages, not" + bare);
            }
        }
    }
    // Every url(#name) must point at a defined paint server; a dangling one renders as nothing.
    for (const Tag& tag : tags) {
        // This is a separate pass so that a shape may refer to a gradient defined later in the
        // drawing.
        size_t at = 0;
        while ((at = tag.text.find("url(", at)) != std::string_view::npos) {
            size_t close = tag.text.find(')', at);
            if (close == std::string_view::npos) {
                faults.push_back("unterminated url( in <" + tag.name + ">");
                break;
            }
            // Skips the four characters of "url(", so url(#g) leaves #g, and the id lookup then
            // drops the hash.
            std::string_view ref = tag.text.substr(at + 4, close - at - 4);
            if (ref.empty() || ref[0] != '#') {
                faults.push_back("external reference url(" + std::string(ref) + ")");
            } else if (!ids.count(std::string(ref.substr(1)))) {
                faults.push_back("url(" + std::string(ref) + ") names no element");
            }
            at = close;
        }
    }
    // The header is handed out even when there are faults, so callers should test the has flags
    // before using a size.
    if (headerOut) *headerOut = header;
    return faults;
}

}  // namespace hopspire
