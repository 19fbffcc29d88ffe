#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace engine {

// Reads values out of a parsed JSON document, remembering the first problem as
// "<json path>: <what is wrong>". Absent (or null) optional keys leave the output alone.
// Loaders of outside data derive their own readers from it.
class JsonReader {
public:
    std::string error;

    bool fail(const std::string& at, const std::string& why) {
        if (error.empty()) error = (at.empty() ? "/" : at) + ": " + why;
        return false;
    }
    bool object(const nlohmann::json& j, const std::string& at) {
        return j.is_object() || fail(at, std::string("expected an object, got ") + j.type_name());
    }
    bool text(const nlohmann::json& o, const char* key, const std::string& at, std::string& out, bool required) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return required ? fail(at + "/" + key, "missing") : true;
        if (!it->is_string()) return fail(at + "/" + key, std::string("expected a string, got ") + it->type_name());
        out = it->get<std::string>();
        return true;
    }
    bool number(const nlohmann::json& o, const char* key, const std::string& at, float& out) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return true;
        if (!it->is_number()) return fail(at + "/" + key, std::string("expected a number, got ") + it->type_name());
        out = it->get<float>();
        return true;
    }
    bool flag(const nlohmann::json& o, const char* key, const std::string& at, bool& out) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return true;
        if (!it->is_boolean()) return fail(at + "/" + key, std::string("expected true or false, got ") + it->type_name());
        out = it->get<bool>();
        return true;
    }
    // The array under `key`, or null when it is absent; a non-array fails and clears `ok`.
    const nlohmann::json* array(const nlohmann::json& o, const char* key, const std::string& at, bool& ok) {
        auto it = o.find(key);
        if (it == o.end() || it->is_null()) return nullptr;
        if (!it->is_array()) {
            ok = fail(at + "/" + key, std::string("expected an array, got ") + it->type_name());
            return nullptr;
        }
        return &*it;
    }
};

} // namespace engine
