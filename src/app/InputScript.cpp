/*
 * Turns JSON Lines text into a list of checked actions that can be looked up by frame. load reads
 * the file under a size limit and hands the text to parse, which puts each non-blank line through
 * readAction and gives up at the first bad one, so a caller gets the whole script or nothing. The
 * actions are then sorted by frame, and actionsAt depends on that order for its binary search.
 */
#include "app/InputScript.h"

#include "platform/core/BoundedFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace hopspire::app {

namespace {
using nlohmann::json;

// Returns the reason a line is bad, or an empty string.
std::string readAction(const json& j, ScriptAction& a) {
    if (!j.is_object()) return "expected a JSON object";
    // A misspelt key would be an action quietly not taken.
    for (const auto& [key, value] : j.items()) {
        static const char* const Known[] = {"frame", "t", "touch", "x", "y", "click", "app"};
        if (std::find(std::begin(Known), std::end(Known), key) == std::end(Known))
            return "unknown key \"" + key + "\" (known: frame, t, touch, x, y, click, app)";
    }
    auto frame = j.find("frame");
    if (frame == j.end() || !frame->is_number_integer()) return "\"frame\" must be a whole number";
    // Compared as 64 bits, so a number too large for an int is refused here rather than cut down
    // by the conversion below. The upper bound equals Options::MaxFrames.
    if (frame->get<std::int64_t>() < 0 || frame->get<std::int64_t>() > 100'000'000) return "\"frame\" out of range";
    a.frame = frame->get<int>();

    int kinds = static_cast<int>(j.contains("touch")) + static_cast<int>(j.contains("click")) +
                static_cast<int>(j.contains("app"));
    // Once touch and click are ruled out further down, this check is what guarantees that
    // j.at("app") finds its key.
    if (kinds != 1) return "expected exactly one of \"touch\", \"click\" or \"app\"";

    auto coordinate = [&](const char* key, float& out) -> std::string {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return std::string("\"") + key + "\" must be a number";
        double v = it->get<double>();
        // The negated form also refuses a NaN, since every ordered comparison with one is false.
        if (!(v >= -100000 && v <= 100000)) return std::string("\"") + key + "\" out of range";
        out = static_cast<float>(v);
        return {};
    };
    // A touch's time within its frame, in seconds: it then takes effect at the physics step
    // that time falls in.
    if (auto t = j.find("t"); t != j.end()) {
        if (!j.contains("touch")) return "\"t\" is only for touches";
        if (!t->is_number() || !(t->get<double>() >= 0 && t->get<double>() <= 1)) return "\"t\" must be 0 to 1 seconds";
        // Without "t" the field keeps its default of -1, which marks a touch that has no time of
        // its own.
        a.inFrame = static_cast<float>(t->get<double>());
    }
    if (auto t = j.find("touch"); t != j.end()) {
        std::string phase = t->is_string() ? t->get<std::string>() : "";
        if (phase == "down" || phase == "move") {
            a.kind = phase == "down" ? ScriptAction::Kind::TouchDown : ScriptAction::Kind::TouchMove;
            if (auto e = coordinate("x", a.position.x); !e.empty()) return e;
            if (auto e = coordinate("y", a.position.y); !e.empty()) return e;
        } else if (phase == "up") {
            // An up carries no place: "x" and "y" are accepted beside it but not read, so the
            // position stays at its default.
            a.kind = ScriptAction::Kind::TouchUp;
        } else {
            return "\"touch\" must be \"down\", \"move\" or \"up\"";
        }
        return {};
    }
    if (auto c = j.find("click"); c != j.end()) {
        if (!c->is_string() || c->get<std::string>().empty()) return "\"click\" must name an object path";
        a.kind = ScriptAction::Kind::Click;
        a.target = c->get<std::string>();
        return {};
    }
    const json& app = j.at("app");
    std::string what = app.is_string() ? app.get<std::string>() : "";
    if (what == "pause") a.kind = ScriptAction::Kind::AppPause;
    else if (what == "resume") a.kind = ScriptAction::Kind::AppResume;
    else if (what == "quit") a.kind = ScriptAction::Kind::AppQuit;
    else return "\"app\" must be \"pause\", \"resume\" or \"quit\"";
    return {};
}
} // namespace

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!engine::BoundedFile::read(file, engine::BoundedFile::InputLimit, text, error)) return std::nullopt;
    return parse(file.string(), text, error);
}

std::optional<InputScript> InputScript::parse(const std::string& label, const std::string& text, std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank lines are counted before they are skipped, so the reported number matches the
        // file: after one blank line, a fault in the next is reported at 2.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // With exceptions turned off, a syntax error comes back as a discarded value and becomes
        // an ordinary message below.
        json j = json::parse(line, nullptr, false);
        ScriptAction a;
        a.line = number;
        std::string reason = j.is_discarded() ? "not valid JSON" : readAction(j, a);
        if (!reason.empty()) {
            error = label + ":" + std::to_string(number) + ": " + reason;
            return std::nullopt;
        }
        script.actions_.push_back(std::move(a));
    }
    // Lines may come in any frame order. The stable sort keeps file order within a frame, so a
    // down written before an up of the same frame stays before it.
    std::stable_sort(script.actions_.begin(), script.actions_.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
    return script;
}

// Finds the first action not before the frame, then collects while the frame matches. With actions
// at 3, 5, 5 and 9, asking for 5 gives two, while asking for 4 lands on the first 5 and gives
// none. The pointers refer into this script's own list and must not be used after it is gone.
std::vector<const ScriptAction*> InputScript::actionsAt(int frame) const {
    std::vector<const ScriptAction*> out;
    auto it = std::lower_bound(actions_.begin(), actions_.end(), frame,
                               [](const ScriptAction& a, int f) { return a.frame < f; });
    for (; it != actions_.end() && it->frame == frame; ++it) out.push_back(&*it);
    return out;
}

} // namespace hopspire::app
