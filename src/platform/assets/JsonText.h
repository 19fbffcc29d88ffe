#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace engine {

// Parses JSON text without throwing; a syntax error comes back as
// "parse error at line L, column C: <what went wrong>".
bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error);
bool parseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& error);

// One key as a JSON pointer segment ("~" -> "~0", "/" -> "~1").
std::string escapePointer(std::string_view key);

} // namespace engine
