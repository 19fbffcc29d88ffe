/*
 * Turns JSON values into typed component fields, checking each value's shape before the output is
 * written. Scalar and list readers share a few private helpers that report a mismatch through the
 * context and return false, so a caller can stop at the first problem. A successful read converts
 * at once, except for object paths: those are checked here, handed to the context with a callback,
 * and filled in when the object tree exists. Anything such a callback refers to must therefore
 * stay in place until then.
 */
#include "platform/core/Fields.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace engine {

namespace {

// Integers are told apart from other numbers so "expected integer, got number" reads right.
std::string typeName(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer";
    case nlohmann::json::value_t::number_float: return "number";
    case nlohmann::json::value_t::string: return "string";
    // The length is part of the name, so three numbers given for a pair read as "expected [x, y],
    // got array of 3".
    case nlohmann::json::value_t::array: return "array of " + std::to_string(j.size());
    case nlohmann::json::value_t::object: return "object";
    default: return j.type_name();
    }
}

// The result is always false, which lets a reader report and leave in one return statement.
bool wrongType(const nlohmann::json& j, const std::string& expected, FieldContext& ctx) {
    ctx.fail("expected " + expected + ", got " + typeName(j));
    return false;
}

bool readNumber(const nlohmann::json& j, float& out, FieldContext& ctx, const char* expected) {
    if (!j.is_number()) return wrongType(j, expected, ctx);
    out = j.get<float>();
    return true;
}

// Numbers of a fixed-size array, with the element named when one is wrong.
bool readFloats(const nlohmann::json& j, float* out, std::size_t minCount, std::size_t maxCount,
                const std::string& expected, FieldContext& ctx) {
    // `out` must have room for maxCount floats. Entries past the JSON array's length are not
    // written, so callers preset them to the defaults for optional components.
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return wrongType(j, expected, ctx);
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.fail("expected " + expected + ", element " + std::to_string(i) + " is " + typeName(j[i]));
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readInt32(const nlohmann::json& j, int& out, FieldContext& ctx, const char* expected) {
    if (!j.is_number_integer()) return wrongType(j, expected, ctx);
    // Unsigned values are compared as 64-bit unsigned first: 18446744073709551615 read as signed
    // would become -1 and pass the range check. 2147483647 is accepted, 2147483648 is not.
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            ctx.fail("integer " + j.dump() + " is out of the 32-bit range");
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        ctx.fail("integer " + j.dump() + " is out of the 32-bit range");
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

template <class T, class F>
bool readList(const nlohmann::json& j, std::vector<T>& out, FieldContext& ctx, const std::string& expected,
              F&& readOne) {
    if (!j.is_array()) return wrongType(j, expected, ctx);
    // Elements go into a local vector, so a bad one halfway leaves `out` as it was. An empty array
    // succeeds and empties the list. `readOne` has to report its own error, since nothing is added
    // here.
    std::vector<T> values(j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!readOne(j[i], values[i])) return false;
    out = std::move(values);
    return true;
}

// A path as written: "" and "." name the template's root, a leading "./" is allowed.
std::string normalisePath(std::string path) {
    // The root becomes an empty path; repeated prefixes are all stripped, so "././Arm/Hand" ends
    // up as "Arm/Hand".
    if (path == ".") return {};
    while (path.starts_with("./")) path.erase(0, 2);
    return path;
}

} // namespace

bool readField(const nlohmann::json& j, bool& out, FieldContext& ctx) {
    if (!j.is_boolean()) return wrongType(j, "boolean", ctx);
    out = j.get<bool>();
    return true;
}

bool readField(const nlohmann::json& j, int& out, FieldContext& ctx) { return readInt32(j, out, ctx, "integer"); }

bool readField(const nlohmann::json& j, float& out, FieldContext& ctx) { return readNumber(j, out, ctx, "number"); }

bool readField(const nlohmann::json& j, double& out, FieldContext& ctx) {
    if (!j.is_number()) return wrongType(j, "number", ctx);
    out = j.get<double>();
    return true;
}

bool readField(const nlohmann::json& j, std::string& out, FieldContext& ctx) {
    if (!j.is_string()) return wrongType(j, "string", ctx);
    out = j.get<std::string>();
    return true;
}

bool readField(const nlohmann::json& j, Vec2& out, FieldContext& ctx) {
    float v[2];
    if (!readFloats(j, v, 2, 2, "[x, y]", ctx)) return false;
    out = {v[0], v[1]};
    return true;
}

bool readField(const nlohmann::json& j, Vec3& out, FieldContext& ctx) {
    // The third entry stays 0 when only two numbers are given: [3, 4] reads as (3, 4, 0).
    float v[3] = {0, 0, 0};
    if (!readFloats(j, v, 2, 3, "[x, y] or [x, y, z]", ctx)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool readField(const nlohmann::json& j, Color& out, FieldContext& ctx) {
    const char* expected = "colour [r, g, b(, a)] or \"#rrggbb(aa)\"";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        bool shape = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        // Alpha starts at 1 and keeps that value for the six-digit form.
        float channels[4] = {1, 1, 1, 1};
        // Channel i takes the characters at 1 + 2i and 2 + 2i; the accepted lengths are odd, so
        // the second one always exists. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502, 0, and
        // alpha 1. A bad digit clears `shape`, which also ends the loop.
        for (std::size_t i = 0; shape && 1 + 2 * i < s.size(); ++i) {
            int hi = hexDigit(s[1 + 2 * i]), lo = hexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0) shape = false;
            else channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!shape) {
            ctx.fail(std::string("expected ") + expected + ", got \"" + s + "\"");
            return false;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    float v[4] = {1, 1, 1, 1};
    if (!readFloats(j, v, 3, 4, expected, ctx)) return false;
    // Only the array form needs this check, as two hex digits cannot exceed 255/255. An omitted
    // alpha is the preset 1 and passes.
    for (float c : v)
        if (c < 0 || c > 1) {
            ctx.fail("colour channels go from 0 to 1, got " + j.dump());
            return false;
        }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool readField(const nlohmann::json& j, std::vector<float>& out, FieldContext& ctx) {
    return readList(j, out, ctx, "array of numbers", [&](const nlohmann::json& e, float& v) {
        // The comma expression stores the element and then yields true.
        if (e.is_number()) return v = e.get<float>(), true;
        ctx.fail("expected array of numbers, got " + typeName(e) + " in it");
        return false;
    });
}

bool readField(const nlohmann::json& j, std::vector<std::string>& out, FieldContext& ctx) {
    return readList(j, out, ctx, "array of strings", [&](const nlohmann::json& e, std::string& v) {
        if (e.is_string()) return v = e.get<std::string>(), true;
        ctx.fail("expected array of strings, got " + typeName(e) + " in it");
        return false;
    });
}

bool readField(const nlohmann::json& j, std::vector<Vec2>& out, FieldContext& ctx) {
    return readList(j, out, ctx, "array of [x, y]", [&](const nlohmann::json& e, Vec2& v) { return readField(e, v, ctx); });
}

bool readField(const nlohmann::json& j, std::vector<Vec3>& out, FieldContext& ctx) {
    // Elements follow the single Vec3 rules, so [x, y] is accepted here too, with z = 0.
    return readList(j, out, ctx, "array of [x, y, z]", [&](const nlohmann::json& e, Vec3& v) { return readField(e, v, ctx); });
}

bool readReference(const nlohmann::json& j, FieldContext& ctx, std::function<bool(SceneObject*)> assign) {
    // Null needs no lookup, so it is assigned immediately. For a path, true only means the value
    // is well formed; whether the object exists and fits is settled when the context resolves it.
    if (j.is_null()) return assign(nullptr);
    if (!j.is_string()) return wrongType(j, "object path or null", ctx);
    ctx.deferReference(normalisePath(j.get<std::string>()), std::move(assign));
    return true;
}

bool readEnumValue(const nlohmann::json& j, int& out, FieldContext& ctx) {
    // The number is checked against the int range only, not against the enumerators of the target
    // type.
    return readInt32(j, out, ctx, "integer (enumeration value)");
}

bool readReferenceList(const nlohmann::json& j, FieldContext& ctx, std::function<void(std::size_t)> resize,
                       std::function<bool(std::size_t, SceneObject*)> assign) {
    if (!j.is_array()) return wrongType(j, "array of object paths", ctx);
    // All elements are checked before anything is resized or deferred, so a malformed list leaves
    // the target list untouched.
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!j[i].is_null() && !j[i].is_string()) {
            ctx.fail("expected array of object paths, element " + std::to_string(i) + " is " + typeName(j[i]));
            return false;
        }
    // The slots must exist before any deferred callback runs, because `assign` writes to them by
    // index.
    resize(j.size());
    // One callable is shared by all the deferred entries and lives until the last of them is
    // released.
    auto shared = std::make_shared<std::function<bool(std::size_t, SceneObject*)>>(std::move(assign));
    for (std::size_t i = 0; i < j.size(); ++i) {
        // A null keeps its position: for ["A", null, "B"] only slots 0 and 2 are deferred, and
        // slot 1 stays as `resize` left it.
        if (j[i].is_null()) continue;
        ctx.deferReference(normalisePath(j[i].get<std::string>()),
                           [shared, i](SceneObject* o) { return (*shared)(i, o); });
    }
    return true;
}

} // namespace engine
