/*
 * Cuts UTF-8 text by visible characters for typing effects. Each walk moves by whole code points,
 * and with rich text on it first asks `tagAt` whether a tag starts at the position, since tags
 * take no place in the count. `visibleLength` and `prefix` share these rules, so a count from the
 * first fits the second.
 */
#include "platform/tween/TextReveal.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine::TextReveal {

namespace {
// Bytes of the code point starting at text[i]; a broken sequence counts as one byte.
std::size_t codePointLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. A
    // stray continuation byte falls through to 1, which keeps every walk moving forward.
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

constexpr std::array<std::string_view, 6> TagNames{"b", "i", "u", "s", "color", "size"};

struct Tag {
    std::size_t length = 0; // 0: not a tag
    bool closing = false;
    std::string_view name;
};

// A rich-text tag at text[i]: <name>, <name=value> or </name> of a known name.
Tag tagAt(std::string_view text, std::size_t i) {
    if (text[i] != '<') return {};
    std::size_t end = text.find('>', i + 1);
    if (end == std::string_view::npos) return {};
    std::string_view body = text.substr(i + 1, end - i - 1);
    Tag t;
    if (!body.empty() && body[0] == '/') {
        t.closing = true;
        body.remove_prefix(1);
    }
    std::size_t nameEnd = std::min(body.find('='), body.size());
    if (t.closing && nameEnd != body.size()) return {};
    t.name = body.substr(0, nameEnd);
    if (std::find(TagNames.begin(), TagNames.end(), t.name) == TagNames.end()) return {};
    if (!t.closing && t.name != "b" && t.name != "i" && t.name != "u" && t.name != "s" && nameEnd == body.size())
        return {}; // colour and size need a value
    t.length = end - i + 1;
    return t;
}
} // namespace

std::size_t visibleLength(std::string_view text, bool richText) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (richText) {
            if (Tag t = tagAt(text, i); t.length) {
                i += t.length;
                continue;
            }
        }
        i += codePointLength(text, i);
        ++count;
    }
    return count;
}

// With "<b>ab</b>c", a count of 1 gives "<b>a</b>" and a count of 2 gives "<b>ab</b>". A count
// beyond the end gives the whole text, plus closers for tags left open.
std::string prefix(std::string_view text, std::size_t count, bool richText) {
    std::string out;
    std::vector<std::string_view> open;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (richText) {
            if (Tag t = tagAt(text, i); t.length) {
                if (!t.closing) {
                    if (shown == count) break; // would open a span with nothing in it yet
                    open.push_back(t.name);
                } else {
                    // Searches from the innermost tag outwards. A closing tag for an open span is
                    // still copied at the cut; one without a match is copied only before it.
                    auto it = std::find(open.rbegin(), open.rend(), t.name);
                    if (it == open.rend()) {
                        if (shown == count) break;
                    } else {
                        // `std::next(it).base()` is the forward iterator to the same element, so
                        // the matched tag goes together with any opened inside it.
                        open.erase(std::next(it).base(), open.end());
                    }
                }
                out.append(text.substr(i, t.length));
                i += t.length;
                continue;
            }
        }
        if (shown == count) break;
        std::size_t n = codePointLength(text, i);
        out.append(text.substr(i, n));
        i += n;
        ++shown;
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += "</" + std::string(*it) + ">";
    return out;
}

std::string codePointsFrom(std::string_view text, std::size_t from) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < from && i < text.size(); ++k) i += codePointLength(text, i);
    return std::string(text.substr(std::min(i, text.size())));
}

} // namespace engine::TextReveal
