#pragma once
#include <algorithm>
#include <cctype>
#include <string_view>

namespace engine {

// How action and binding names are compared: without regard to case.
inline bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
// An id written "{...}" is the id within the braces.
inline std::string_view stripBraces(std::string_view s) {
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') return s.substr(1, s.size() - 2);
    return s;
}

} // namespace engine
