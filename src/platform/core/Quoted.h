#pragma once
#include <string>

namespace engine {

// A name as error lines show it: in double quotes.
inline std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

} // namespace engine
