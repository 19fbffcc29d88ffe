#pragma once
#include <cstddef>
#include <string_view>

namespace engine {

// Decodes one UTF-8 code point at s[i], advancing i; malformed bytes read as U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i);

} // namespace engine
