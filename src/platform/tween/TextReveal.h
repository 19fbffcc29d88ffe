#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Typing helpers over UTF-8 text (code points, not bytes).
namespace TextReveal {
// Visible characters: code points, not counting rich-text tags when richText is set.
std::size_t visibleLength(std::string_view text, bool richText);
// The first `count` visible characters; with richText, every tag that opened before the
// cut and is still open is closed after it, in reverse order.
std::string prefix(std::string_view text, std::size_t count, bool richText);
// Code points of `text` from the `from`-th on (plain, tags not recognised).
std::string codePointsFrom(std::string_view text, std::size_t from);
} // namespace TextReveal

} // namespace engine
