/*
 * Turns a UTF-8 string into lines of coloured runs in two passes. The first cuts the string into
 * word, space and break tokens, resolving colour tags as it goes, so the second never sees markup.
 * The second fills lines greedily, token by token, asking the caller's measuring function for each
 * width and starting a new line when the next word would not fit. Widths summed while filling only
 * steer the wrapping; once all lines stand, they are replaced by measurements of the finished
 * runs.
 */
#include "platform/render/RichText.h"

#include "platform/render/Utf8.h"

#include <cmath>

namespace engine {

namespace {

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// A Break has empty text, and a Space is a single blank even where the source had a tab.
struct Token {
    enum Kind { Word, Space, Break } kind;
    std::string text;
    Color color;
};

// Takes six or eight hex digits of either case and leaves `out` untouched on failure. With six,
// alpha comes from `base`; "ff8000" gives 255, 128, 0, so about 1, 0.5, 0.
bool parseHexColor(std::string_view hex, Color base, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k < hex.size() / 2; ++k) {
        unsigned byte = 0;
        for (int d = 0; d < 2; ++d) {
            char c = hex[k * 2 + d];
            int n = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (n < 0) return false;
            byte = byte * 16 + n;
        }
        v[k] = byte;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, hex.size() == 8 ? v[3] / 255.0f : base.a};
    return true;
}

// Splits text into words, spaces, line breaks and single characters of space-less scripts,
// each with the colour its <color> spans give it.
std::vector<Token> tokenize(std::string_view s, Color base, bool rich) {
    std::vector<Token> out;
    // The base colour at the bottom is never popped, so back() is valid even after a stray closing
    // tag.
    std::vector<Color> stack{base};
    auto push = [&](Token::Kind kind, std::string_view text) {
        Color c = stack.back();
        // Only a word of the same colour is continued, so a colour change inside a word starts a
        // new token and a line may break there.
        if (kind == Token::Word && !out.empty() && out.back().kind == Token::Word && out.back().color == c &&
            !out.back().text.empty()) {
            // continue the current word unless its last character breaks anywhere
            std::size_t j = 0;
            std::string_view last = out.back().text;
            char32_t lastCp = 0;
            while (j < last.size()) lastCp = nextCodePoint(last, j);
            if (!breaksAnywhere(lastCp)) {
                out.back().text += text;
                return;
            }
        }
        out.push_back({kind, std::string(text), c});
    };
    std::size_t i = 0;
    while (i < s.size()) {
        if (rich && s[i] == '<') {
            if (s.substr(i, 8) == "</color>") {
                if (stack.size() > 1) stack.pop_back();
                i += 8;
                continue;
            }
            if (s.substr(i, 8) == "<color=#") {
                auto close = s.find('>', i);
                Color c;
                // A tag that doesn't parse falls through and is laid out as ordinary text. Alpha
                // falls back to the base colour's, not the enclosing span's.
                if (close != std::string_view::npos && parseHexColor(s.substr(i + 8, close - i - 8), base, c)) {
                    stack.push_back(c);
                    i = close + 1;
                    continue;
                }
            }
        }
        std::size_t start = i;
        char32_t cp = nextCodePoint(s, i);
        std::string_view piece = s.substr(start, i - start);
        if (cp == '\n') {
            out.push_back({Token::Break, {}, stack.back()});
        } else if (cp == ' ' || cp == '\t') {
            out.push_back({Token::Space, " ", stack.back()});
        } else if (breaksAnywhere(cp)) {
            out.push_back({Token::Word, std::string(piece), stack.back()});
        } else {
            push(Token::Word, piece);
        }
    }
    return out;
}

} // namespace

std::vector<TextLine> layoutText(std::string_view utf8, Color baseColor, bool richText, float wrapWidth,
                                 const std::function<int(const std::string&)>& textWidth) {
    std::vector<TextLine> lines(1);
    auto tokens = tokenize(utf8, baseColor, richText);
    // Rounded to the nearest pixel, 99.6 to 100; zero means no wrapping, which widths under half a
    // pixel also give.
    const int limit = wrapWidth > 0 ? static_cast<int>(std::floor(wrapWidth + 0.5f)) : 0;

    auto append = [&](const std::string& text, Color c, int w) {
        auto& line = lines.back();
        if (!line.runs.empty() && line.runs.back().color == c) line.runs.back().text += text;
        else line.runs.push_back({text, c});
        line.width += w;
    };
    // Can reach back through several runs, since blanks of different colours sit in separate ones.
    auto trimTrailingSpace = [&] {
        auto& line = lines.back();
        while (!line.runs.empty() && !line.runs.back().text.empty() && line.runs.back().text.back() == ' ') {
            line.runs.back().text.pop_back();
            line.width -= textWidth(" ");
            if (line.runs.back().text.empty()) line.runs.pop_back();
        }
    };
    auto newLine = [&] {
        trimTrailingSpace();
        lines.emplace_back();
    };

    for (const auto& t : tokens) {
        if (t.kind == Token::Break) {
            newLine();
            continue;
        }
        int w = textWidth(t.text);
        if (t.kind == Token::Space) {
            // Also drops blanks that open the text or follow an explicit break, but only while
            // wrapping is on.
            if (limit > 0 && lines.back().runs.empty()) continue; // no leading space on a wrapped line
            append(t.text, t.color, w);
            continue;
        }
        // With limit 100, a line at 80 and a word of 30 make 110, so the word moves down and
        // newLine trims the blank before it. An empty line takes the word regardless, which avoids
        // a blank line above it.
        if (limit > 0 && lines.back().width + w > limit && !lines.back().runs.empty()) newLine();
        if (limit > 0 && w > limit) {
            // a word wider than the box: break it between characters
            std::size_t i = 0;
            std::string piece;
            while (i < t.text.size()) {
                std::size_t start = i;
                nextCodePoint(t.text, i);
                std::string next = piece + t.text.substr(start, i - start);
                // A non-empty piece is required, so a character wider than the box still gets a
                // line. With limit 25 and characters 10 wide, "abcde" becomes "ab", "cd", "e".
                if (!piece.empty() && lines.back().width + textWidth(next) > limit) {
                    append(piece, t.color, textWidth(piece));
                    newLine();
                    piece = t.text.substr(start, i - start);
                } else {
                    piece = std::move(next);
                }
            }
            // The remainder leaves its line open, so following tokens continue after it.
            if (!piece.empty()) append(piece, t.color, textWidth(piece));
            continue;
        }
        append(t.text, t.color, w);
    }
    // The last line never goes through newLine, so it is trimmed here.
    trimTrailingSpace();
    // widths of whole runs (kerning across token joins)
    for (auto& line : lines) {
        line.width = 0;
        for (auto& run : line.runs) line.width += textWidth(run.text);
    }
    return lines;
}

} // namespace engine
