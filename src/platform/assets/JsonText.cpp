/*
 * Turns JSON text into nlohmann documents, or only checks it, and converts such documents and
 * escapes their keys. The parser runs in event mode: parseInto hands it a DomBuilder,
 * checkJsonText a Checker, and both answer its events with true to go on or false to stop. Both
 * count open containers against MaxDepth and keep their message in an error member that the caller
 * copies out after the run. toOrderedJson recurses once per level, which that limit bounds for
 * documents parsed here.
 */
#include "platform/assets/JsonText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
// Deeper documents are refused before anything recursive (copies, dumps, builds) meets them.
constexpr int MaxDepth = 256;

// The library's message without its "[json.exception.parse_error.101] " prefix; line and
// column stay.
std::string parseMessage(const nlohmann::detail::exception& e) {
    std::string what = e.what();
    // The cut is made only when the message starts with a bracket, so a "] " further on in a
    // message without the prefix stays.
    if (auto close = what.find("] "); what.starts_with("[") && close != std::string::npos) what.erase(0, close + 2);
    return what;
}

// Builds the document from the parser's events in one pass. The library's own filtering
// parser rescans every object for discarded members each time a member object ends, which
// made a catalog of 40 000 entries take seconds; this builder touches each value once.
// Ordered objects keep a key index while they are open so a repeated key (the last one
// wins, as in the library) is found without a scan.
template <class Json>
class DomBuilder {
public:
    using String = typename Json::string_t;
    // True for ordered_json, whose object is a vector of pairs that finds a key by scanning. The
    // map behind nlohmann::json looks keys up itself and needs no index.
    static constexpr bool Ordered = !std::is_same_v<typename Json::object_t, typename nlohmann::json::object_t>;

    explicit DomBuilder(Json& root) : root_(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(typename Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(typename Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(typename Json::number_float_t v, const String&) { return put(Json(v)); }
    // The parser passes its token buffer by non-const reference, so the text can be moved out
    // instead of copied.
    bool string(String& v) { return put(Json(std::move(v))); }
    bool binary(typename Json::binary_t& v) { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Makes or finds the member and points slot_ at it; the value comes with the next event. For
    // {"a":1,"b":2,"a":3} the third key finds position 0, so 3 replaces 1 and the order stays a,
    // b.
    bool key(String& k) {
        Level& top = stack_.back();
        auto& members = top.node->template get_ref<typename Json::object_t&>();
        if constexpr (Ordered) {
            // Made at the first key, so arrays and empty objects never pay for a map.
            if (!top.index) top.index = std::make_unique<std::unordered_map<String, std::size_t>>();
            // The size before the append is the position the new member will get. The index takes
            // a copy of the key, which leaves `k` whole for the move below.
            auto [it, fresh] = top.index->try_emplace(k, members.size());
            if (fresh) {
                // Appending through the underlying vector skips ordered_map's own emplace, which
                // searches the members for the key first.
                members.Container::emplace_back(std::move(k), nullptr);
                slot_ = &members.Container::back().second;
            } else {
                slot_ = &(members.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
            }
        } else {
            slot_ = &members[std::move(k)];
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = parseMessage(e);
        return false;
    }

    std::string error;

private:
    struct Level {
        // Points at the root or into the parent container. It stays valid while this level is
        // open, because the parent gains no element until this one has closed.
        Json* node;
        std::unique_ptr<std::unordered_map<String, std::size_t>> index;
    };

    // Where the next value goes: the root, the end of the open array, or the member whose
    // key came last.
    Json* place(Json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json* parent = stack_.back().node;
        if (parent->is_array()) {
            auto& items = parent->template get_ref<typename Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }
    bool open(Json&& container) {
        // Tested before the container is stored: with 255 open the next one becomes level 256,
        // with 256 open it is refused. Returning false ends the parse without a parse_error event,
        // so this message stands.
        if (static_cast<int>(stack_.size()) >= MaxDepth) {
            error = "nested deeper than " + std::to_string(MaxDepth) + " levels";
            return false;
        }
        stack_.push_back({place(std::move(container)), nullptr});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Level> stack_;
    // Set by key() and used by the very next value. A nested object may move it, which is fine
    // because the outer object gets a new key before its next value.
    Json* slot_ = nullptr;
};

// The parser's events with nothing built: the depth and the errors as DomBuilder has them.
class Checker {
public:
    using Json = nlohmann::json;
    bool null() { return value(false); }
    bool boolean(bool) { return value(false); }
    bool number_integer(Json::number_integer_t) { return value(false); }
    bool number_unsigned(Json::number_unsigned_t) { return value(false); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(false); }
    bool string(Json::string_t&) { return value(false); }
    bool binary(Json::binary_t&) { return value(false); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t&) { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = parseMessage(e);
        return false;
    }

    std::string error;
    bool rootIsObject = false;

private:
    // Only the first value decides rootIsObject: for [{}] the array sets it to false and the inner
    // object no longer changes it.
    bool value(bool object) {
        if (first_) rootIsObject = object;
        first_ = false;
        return true;
    }
    bool open(bool object) {
        if (depth_ >= MaxDepth) {
            error = "nested deeper than " + std::to_string(MaxDepth) + " levels";
            return false;
        }
        value(object);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    int depth_ = 0;
    bool first_ = true;
};

// The document is built in a local and moved to `out` only after a full parse, so on failure `out`
// keeps what it held. `error` is written only on failure.
template <class Json>
bool parseInto(std::string_view text, Json& out, std::string& error) {
    Json doc;
    DomBuilder<Json> builder(doc);
    bool ok = false;
    try {
        // sax_parse is strict by default, so anything but whitespace after the root value is an
        // error.
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // An exception that gets out of the parser or the builder, such as a failed allocation,
        // becomes an ordinary error.
        builder.error = e.what();
    }
    if (!ok) {
        error = builder.error.empty() ? "not valid JSON" : builder.error;
        return false;
    }
    out = std::move(doc);
    return true;
}
} // namespace

bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    return parseInto(text, out, error);
}

// Members keep their written order here, while the nlohmann::json overload sorts them by key.
bool parseJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& error) {
    return parseInto(text, out, error);
}

// Stores no values. `rootIsObject` may be null, and it is written only when the text is valid.
bool checkJsonText(std::string_view text, std::string& error, bool* rootIsObject) {
    Checker checker;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &checker);
    } catch (const std::exception& e) {
        checker.error = e.what();
    }
    if (!ok) {
        error = checker.error.empty() ? "not valid JSON" : checker.error;
        return false;
    }
    if (rootIsObject) *rootIsObject = checker.rootIsObject;
    return true;
}

nlohmann::ordered_json toOrderedJson(const nlohmann::json& doc) {
    using nlohmann::ordered_json;
    switch (doc.type()) {
    case nlohmann::json::value_t::object: {
        ordered_json out = ordered_json::object();
        auto& members = out.get_ref<ordered_json::object_t&>();
        members.reserve(doc.size());
        // Keys in `doc` are already unique, so appending straight to the vector can skip the
        // search for a duplicate, which would make the cost of a large object quadratic.
        for (const auto& [key, value] : doc.items()) members.Container::emplace_back(key, toOrderedJson(value));
        return out;
    }
    case nlohmann::json::value_t::array: {
        ordered_json out = ordered_json::array();
        auto& items = out.get_ref<ordered_json::array_t&>();
        items.reserve(doc.size());
        for (const auto& value : doc) items.push_back(toOrderedJson(value));
        return out;
    }
    case nlohmann::json::value_t::string: return ordered_json(doc.get_ref<const std::string&>());
    case nlohmann::json::value_t::boolean: return ordered_json(doc.get<bool>());
    case nlohmann::json::value_t::number_integer: {
        const auto v = doc.get<nlohmann::json::number_integer_t>();
        // The parser reads digits without a minus sign as unsigned, so a signed 5 becomes an
        // unsigned 5 while -5 stays signed.
        if (v >= 0) return ordered_json(static_cast<nlohmann::json::number_unsigned_t>(v));
        return ordered_json(v);
    }
    case nlohmann::json::value_t::number_unsigned: return ordered_json(doc.get<nlohmann::json::number_unsigned_t>());
    case nlohmann::json::value_t::number_float: {
        const double v = doc.get<double>();
        if (!std::isfinite(v)) return ordered_json(nullptr);
        return ordered_json(v);
    }
    case nlohmann::json::value_t::binary: { // dumped as an object of its bytes and subtype
        const auto& bin = doc.get_binary();
        ordered_json bytes = ordered_json::array();
        // Bytes 1 and 2 without a subtype give {"bytes":[1,2],"subtype":null}.
        for (std::uint8_t b : bin) bytes.push_back(static_cast<nlohmann::json::number_unsigned_t>(b));
        ordered_json out = ordered_json::object();
        out["bytes"] = std::move(bytes);
        out["subtype"] = bin.has_subtype() ? ordered_json(static_cast<nlohmann::json::number_unsigned_t>(bin.subtype()))
                                           : ordered_json(nullptr);
        return out;
    }
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: break;
    }
    return ordered_json(nullptr);
}

// Each input character is looked at once and the output never again, so the "~" of an inserted
// "~1" is not escaped a second time: "a/b~c" gives "a~1b~0c".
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
