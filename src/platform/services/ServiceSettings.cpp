/*
 * Builds the service settings from a JSON file and then adds the client token, which comes from
 * the environment or a separate file. `load` runs `loadFile`, which reads bounded text and hands
 * it to `parse`, and it searches for the token only once that has succeeded. Inside `parse` a
 * single `Reader` walks the sections and keeps the first fault, after which the remaining reads
 * give nothing and the whole result is dropped. A bad settings file therefore fails the load,
 * while a missing or malformed token costs only a warning and leaves an empty `Secret`.
 */
#include "platform/services/ServiceSettings.h"

#include "platform/core/Log.h"
#include "platform/core/BoundedFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace engine {

namespace {

using nlohmann::json;

// Holds `file` by reference, so the name must outlive the reader; within `parse` it does.
struct Reader {
    const std::string& file;
    std::string* error;
    bool ok = true;

    void fail(const std::string& path, const std::string& what) {
        if (!ok) return; // the first fault is the one worth reading
        ok = false;
        if (error) *error = file + ": " + (path.empty() ? "/" : path) + ": " + what;
    }

    // The object at `path`, refusing keys it does not know (typos would silently drop a setting).
    const json* object(const json& parent, const std::string& key, const std::string& path,
                       const std::set<std::string>& known) {
        auto it = parent.find(key);
        if (it == parent.end()) return fail(path, "missing"), nullptr;
        if (!it->is_object()) return fail(path, "expected an object"), nullptr;
        // The token names are tested before the unknown-key check so that they get their own
        // message at every level read through here. The message gives the key's path but not its
        // value.
        for (auto& [k, v] : it->items()) {
            if (k == "clientToken" || k == "token")
                return fail(path + "/" + k, std::string("the client token does not belong in a shipped file; set ") +
                                                ServiceSettings::TokenVariable + " or use the token file"),
                       nullptr;
            if (!known.count(k)) return fail(path + "/" + k, "unknown setting"), nullptr;
        }
        return &*it;
    }

    // Returns an empty string once anything has failed or when the parent section is absent, so
    // callers can read field after field without testing each one. The empty strings never get
    // out, because `parse` tests `ok` before returning.
    template <class Check>
    std::string text(const json* parent, const std::string& key, const std::string& path, Check check,
                     const char* expected) {
        if (!parent || !ok) return {};
        auto it = parent->find(key);
        if (it == parent->end()) return fail(path, "missing"), std::string();
        if (!it->is_string()) return fail(path, std::string("expected a string: ") + expected), std::string();
        auto s = it->get<std::string>();
        if (!check(s)) return fail(path, "\"" + s + "\" is not " + expected), std::string();
        return s;
    }
};

// True for an empty string, so callers that need content also check the length.
template <class Pred>
bool all(const std::string& s, Pred p) {
    for (unsigned char c : s)
        if (!p(c)) return false;
    return true;
}

bool isLowerAlnum(unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'z'); }
bool isLowerHex(unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }

void warn(const std::string& line) { Log::info("warning: " + line); }

// Strips whitespace at both ends, including the carriage return of a CRLF line: " ab\r" becomes
// "ab", and a blank string becomes empty.
std::string trimmed(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    while (!s.empty() && !notSpace(s.back())) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && !notSpace(s[b])) ++b;
    return s.substr(b);
}

bool wellFormedToken(const std::string& t) {
    return t.size() == 40 && all(t, [](unsigned char c) { return std::isalnum(c) != 0; });
}

} // namespace

std::optional<ServiceSettings> ServiceSettings::parse(const std::string& text, const std::string& fileName,
                                                      std::string* error) {
    Reader r{fileName, error};
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // turns into an ordinary error.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        r.fail("", "not valid JSON");
        return std::nullopt;
    }
    if (!root.is_object()) {
        r.fail("", "expected an object");
        return std::nullopt;
    }
    // `object` looks up a key in a parent, so the root is wrapped in one to get the same
    // unknown-key check. The empty path makes a stray key read "/foo". `top` points into
    // `wrapper`, which has to stay in scope as long as `top` is used.
    json wrapper{{"root", root}};
    const json* top = r.object(wrapper, "root", "", {"version", "ads", "store", "analytics"});
    if (!top) return std::nullopt;
    auto version = top->find("version");
    if (version == top->end()) r.fail("/version", "missing");
    else if (!version->is_number_integer() || version->get<int>() != 1) r.fail("/version", "expected 1");

    ServiceSettings s;
    // `object` does not look at `ok` itself, so each section is opened only while no fault has
    // been recorded.
    const json* ads = r.ok ? r.object(*top, "ads", "/ads", {"slots"}) : nullptr;
    const json* slots = ads ? r.object(*ads, "slots", "/ads/slots", {"lift", "quickBack"}) : nullptr;
    auto nineDigits = [](const std::string& v) {
        return v.size() == 9 && all(v, [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    s.adSlots.lift = r.text(slots, "lift", "/ads/slots/lift", nineDigits, "a slot id of nine digits");
    s.adSlots.quickBack = r.text(slots, "quickBack", "/ads/slots/quickBack", nineDigits, "a slot id of nine digits");

    const json* store = r.ok ? r.object(*top, "store", "/store", {"clientId", "serverUrl"}) : nullptr;
    s.clientId = r.text(store, "clientId", "/store/clientId",
                        [](const std::string& v) { return v.size() == 18 && all(v, isLowerAlnum); },
                        "a client id of 18 lowercase letters and digits");
    // The prefix is 8 characters long, so a length above 8 demands at least one character after
    // it. The match is case-sensitive.
    s.serverUrl = r.text(store, "serverUrl", "/store/serverUrl",
                         [](const std::string& v) { return v.rfind("https://", 0) == 0 && v.size() > 8; },
                         "a secure (https://) address");

    const json* analytics = r.ok ? r.object(*top, "analytics", "/analytics", {"appKey", "channel"}) : nullptr;
    s.analyticsKey = r.text(analytics, "appKey", "/analytics/appKey",
                            [](const std::string& v) { return v.size() == 24 && all(v, isLowerHex); },
                            "an application key of 24 lowercase hex digits");
    s.analyticsChannel = r.text(analytics, "channel", "/analytics/channel",
                                [](const std::string& v) {
                                    return !v.empty() && v.size() <= 16 &&
                                           all(v, [](unsigned char c) { return c >= 'a' && c <= 'z'; });
                                },
                                "a channel of lowercase letters");
    if (!r.ok) return std::nullopt;
    return s;
}

std::optional<ServiceSettings> ServiceSettings::loadFile(const std::filesystem::path& file, std::string* error) {
    std::string text, why;
    if (std::error_code ec; !std::filesystem::exists(file, ec)) {
        if (error) *error = file.string() + ": /: cannot be read";
        return std::nullopt;
    }
    if (!BoundedFile::read(file, BoundedFile::SettingsLimit, text, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    return parse(text, file.string(), error);
}

// Variables that are set but empty count as unset. With neither available the path is empty, and
// `findClientToken` then leaves it out of its list.
std::filesystem::path ServiceSettings::defaultTokenFile(const std::function<const char*(const char*)>& getenv) {
    if (const char* x = getenv("XDG_CONFIG_HOME"); x && *x) return std::filesystem::path(x) / "hopspire" / "token";
    if (const char* h = getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config" / "hopspire" / "token";
    return {};
}

// The first source that exists decides. A malformed variable or an unreadable or malformed file
// ends the search with an empty `Secret` instead of falling through to the next place, so a
// mistake is reported and not hidden by an older token elsewhere.
Secret ServiceSettings::findClientToken(const TokenSources& sources) {
    std::function<const char*(const char*)> getenv = sources.getenv;
    if (!getenv) getenv = [](const char* name) { return std::getenv(name); };

    if (const char* v = getenv(TokenVariable); v && *v) {
        std::string t = trimmed(v);
        if (wellFormedToken(t)) return Secret(std::move(t));
        warn(std::string("the client token in ") + TokenVariable + " is not 40 letters and digits; it is ignored");
        return {};
    }
    std::vector<std::filesystem::path> files;
    if (!sources.file.empty()) files.push_back(sources.file);
    if (auto d = defaultTokenFile(getenv); !d.empty()) files.push_back(d);
    for (auto& f : files) {
        std::error_code ec;
        // A path that is absent or is a directory is passed over quietly; only a regular file
        // counts as a source.
        if (!std::filesystem::is_regular_file(f, ec)) continue;
        std::string text, why;
        if (!BoundedFile::read(f, BoundedFile::SettingsLimit, text, why)) {
            warn("the client token file " + f.string() + " cannot be read; it is ignored");
            return {};
        }
        // Only the first line counts, so later lines may hold anything. Without a newline `find`
        // gives npos and the whole text is taken.
        std::string line = trimmed(text.substr(0, text.find('\n')));
        if (!wellFormedToken(line)) {
            warn("the client token file " + f.string() + " does not hold 40 letters and digits; it is ignored");
            return {};
        }
        struct stat st{};
        // The mask covers every group and other permission bit: 0640 leaves 040 and warns, 0600
        // leaves 0. The token is used either way.
        if (::stat(f.c_str(), &st) == 0 && (st.st_mode & 077))
            warn("the client token file " + f.string() + " is readable by other users; make it owner-only (0600)");
        return Secret(std::move(line));
    }
    // Reached only when the variable was unset or empty and no candidate was a regular file.
    warn(std::string("no client token: set ") + TokenVariable +
         " (or write it to the token file); the local services run without one");
    return {};
}

std::optional<ServiceSettings> ServiceSettings::load(const std::filesystem::path& file, const TokenSources& sources) {
    std::string error;
    auto s = loadFile(file, &error);
    if (!s) {
        Log::error("service settings: " + error);
        return std::nullopt;
    }
    s->clientToken = findClientToken(sources);
    return s;
}

} // namespace engine
