/*
 * Runs the linter on small SVG strings built in memory. One test feeds it acceptable art and
 * expects no faults and the right header; the other walks a table of broken inputs and looks for a
 * telling word in the messages. Both lean on a helper that supplies a valid root element, so a
 * case spells out just the part it is about.
 */
#include "SvgLint.h"

#include <gtest/gtest.h>

#include <string>

using hopspire::SvgLint;

namespace {

// The default root has a 100x50 size and a matching viewBox, so it adds no faults of its own to
// those of the body.
std::string wrap(const std::string& body, const std::string& root = R"(width="100" height="50" viewBox="0 0 100 50")") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

bool mentions(const std::vector<std::string>& faults, const std::string& word) {
    for (const auto& f : faults)
        if (f.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(SvgLint, CleanArtPassesAndReportsItsSize) {
    hopspire::SvgHeader header;
    // The raw string needs its own delimiter because url(#g) followed by a quote would end a plain
    // one early.
    auto faults = SvgLint::check(wrap(R"svg(<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%">
        <stop offset="0" stop-color="#fff"/></linearGradient>
        <radialGradient id="u" gradientUnits="userSpaceOnUse" cx="50" cy="20" r="30"/></defs>
        <!-- a <text> inside a comment is fine -->
        <rect width="100" height="50" fill="url(#g)"/><circle cx="5" cy="5" r="3" fill="url(#u)"/>)svg"),
                                 &header);
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(header.width, 100);
    EXPECT_EQ(header.height, 50);
    EXPECT_EQ(header.viewBox[2], 100);
}

TEST(SvgLint, FindsFaults) {
    struct Case {
        const char* what;
        std::string svg;
        const char* expected;
    };
    // Other faults may appear beside the expected one: the filter case also reports the filter
    // attribute. In the last case, 90 characters keep the 85 of the root tag plus "<rect", which
    // cuts off the closing </svg> whose bracket would otherwise end the tag.
    const Case cases[] = {
        {"no viewBox", wrap("<rect width='1' height='1'/>", R"(width="10" height="10")"), "viewBox"},
        {"no width", wrap("<rect/>", R"(height="10" viewBox="0 0 10 10")"), "no width"},
        {"bad height", wrap("<rect/>", R"(width="10" height="abc" viewBox="0 0 10 10")"), "height"},
        {"squashed", wrap("<rect/>", R"(width="100" height="100" viewBox="0 0 100 50")"), "aspect"},
        {"empty viewBox", wrap("<rect/>", R"(width="10" height="10" viewBox="0 0 0 10")"), "viewBox"},
        {"text element", wrap("<text x='1'>hi</text>"), "<text>"},
        {"filter", wrap("<filter id='f'/><rect filter='url(#f)'/>"), "<filter>"},
        {"css class", wrap("<rect class='a'/>"), "class"},
        {"dangling gradient", wrap("<rect fill='url(#nope)'/>"), "names no element"},
        {"external paint", wrap("<rect fill='url(other.svg#a)'/>"), "external"},
        {"duplicate id", wrap("<linearGradient id='a'/><linearGradient id='a'/>"), "duplicate"},
        {"fractional gradient", wrap("<linearGradient id='a' x2='0' y2='1'/><rect fill='url(#a)'/>"),
         "percentages"},
        {"fractional radial", wrap("<radialGradient id='a' cx='0.5'/><rect fill='url(#a)'/>"), "cx=0.5"},
        {"not svg", "<html></html>", "not <svg>"},
        {"cut off", wrap("<rect width='1'").substr(0, 90), "unterminated"},
    };
    for (const Case& c : cases) {
        auto faults = SvgLint::check(c.svg);
        EXPECT_TRUE(mentions(faults, c.expected)) << c.what << ": no fault mentioning " << c.expected;
    }
}
