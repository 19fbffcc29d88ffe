#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace engine {

// Parses JSON text without throwing; a syntax error comes back as
// "parse error at line L, column C: <what went wrong>".
bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error);
bool parseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& error);

// The same check as parseJsonText, same error lines included, without building the
// document: for text that is only checked. `rootIsObject` says whether its root is an object.
bool checkJsonText(std::string_view text, std::string& error, bool* rootIsObject = nullptr);

// The ordered document that parsing `doc.dump()` would give, without the text: members in
// the sorted order `doc` keeps them in, non-negative integers as unsigned numbers, numbers
// that are not finite as null (dump writes them as null).
nlohmann::ordered_json toOrderedJson(const nlohmann::json& doc);

// One key as a JSON pointer segment ("~" -> "~0", "/" -> "~1").
std::string escapePointer(std::string_view key);

} // namespace engine
