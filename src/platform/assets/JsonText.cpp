#include "platform/assets/JsonText.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Deeper documents are refused before anything recursive (copies, dumps, builds) meets them.
constexpr int MaxDepth = 256;

struct TooDeep {};

template <class Json>
bool parseInto(std::string_view text, Json& out, std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end(), [](int depth, nlohmann::json::parse_event_t, Json&) {
            if (depth > MaxDepth) throw TooDeep{};
            return true;
        });
        return true;
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(MaxDepth) + " levels";
    } catch (const nlohmann::json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " prefix; keep line and column.
        std::string what = e.what();
        if (auto close = what.find("] "); what.starts_with("[") && close != std::string::npos) what.erase(0, close + 2);
        error = what;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}
} // namespace

bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    return parseInto(text, out, error);
}

bool parseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& error) {
    return parseInto(text, out, error);
}

std::string escapePointer(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

} // namespace engine
