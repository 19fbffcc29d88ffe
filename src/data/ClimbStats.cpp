/*
 * Measures the current climb against the bests kept across climbs, and converts both to JSON text
 * and back. Reaching a floor or the goal stamps a time into the climb, updates the matching best
 * and returns a split whose serial is one above the last. Starting a new climb replaces only the
 * climb part, so bests and serials carry on. Reading is strict: a record loads whole or not at
 * all, with the first problem reported as text.
 */
#include "data/ClimbStats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace hopspire {

namespace {
using nlohmann::json;

// Bounds a stored figure must keep: far beyond any climb, well inside what the counters hold.
constexpr double kMaxCount = 1e9;
constexpr double kMaxSeconds = 1e9;

json optionalNumber(const std::optional<float>& v) { return v ? json(*v) : json(nullptr); }

// Checked reading with a sticky error: once `error` is set, `field` returns null and the others
// return false without changing it. fromJson can therefore chain reads without testing each
// result, and the message that survives names the first fault.
struct Reader {
    std::string error;

    const json* field(const json& o, const char* key, const char* where) {
        if (!error.empty()) return nullptr;
        auto it = o.find(key);
        if (it == o.end()) {
            error = std::string(where) + "." + key + " is missing";
            return nullptr;
        }
        return &*it;
    }
    bool count(const json& o, const char* key, const char* where, std::int32_t& out) {
        const json* v = field(o, key, where);
        if (!v) return false;
        // Compared as double before the narrowing read, so 5000000000 is refused instead of
        // wrapping in 32 bits; 1e9 itself still fits. A number written as 3.0 is a float to the
        // parser and is refused too.
        if (!v->is_number_integer() || v->get<double>() < 0 || v->get<double>() > kMaxCount) {
            error = std::string(where) + "." + key + " is not a count";
            return false;
        }
        out = v->get<std::int32_t>();
        return true;
    }
    bool seconds(const json& v, const std::string& what, float& out) {
        if (!error.empty()) return false;
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
            v.get<double>() > kMaxSeconds) {
            error = what + " is not a play time";
            return false;
        }
        out = v.get<float>();
        return true;
    }
    bool optionalSeconds(const json& v, const std::string& what, std::optional<float>& out) {
        // Null is a valid answer meaning no time yet; a missing key is not, since fromJson fetches
        // keyed values through `field` first.
        if (v.is_null()) {
            out.reset();
            return error.empty();
        }
        float s = 0;
        if (!seconds(v, what, s)) return false;
        out = s;
        return true;
    }
    bool flag(const json& o, const char* key, const char* where, bool& out) {
        const json* v = field(o, key, where);
        if (!v) return false;
        if (!v->is_boolean()) {
            error = std::string(where) + "." + key + " is not true or false";
            return false;
        }
        out = v->get<bool>();
        return true;
    }
    bool array(const json& v, const std::string& what) {
        if (!error.empty()) return false;
        if (!v.is_array() || v.size() > ClimbStats::kMaxFloors) {
            error = what + " is not a list of floors";
            return false;
        }
        return true;
    }
};
} // namespace

void ClimbStats::newClimb() { climb = Climb(); }

ClimbStats::Floor& ClimbStats::floorAt(int floor) {
    // Floors count from 1 and the list from 0. Out-of-range floors are clamped, so 0 lands on the
    // first entry; asking for floor 3 of an empty list creates entries 1 to 3.
    const auto index = static_cast<std::size_t>(std::clamp(floor, 1, static_cast<int>(kMaxFloors)) - 1);
    if (climb.floors.size() <= index) climb.floors.resize(index + 1);
    return climb.floors[index];
}

std::optional<ClimbStats::Split> ClimbStats::reachFloor(int floor, float time) {
    Floor& f = floorAt(floor);
    // Only the first arrival counts: falling back and climbing up again keeps the earlier time.
    if (f.reached) return std::nullopt;
    f.reached = time;
    // Floor 1 is stamped but yields no split and no best.
    if (floor < 2) return std::nullopt;
    const auto index = static_cast<std::size_t>(floor - 1);
    if (best.splits.size() <= index) best.splits.resize(index + 1);
    Split s;
    s.floor = floor;
    s.time = time;
    // The delta is taken before the best is overwritten: with a best of 40 and a time of 37.5 it
    // is -2.5, and the best becomes 37.5. A first arrival sets no delta.
    if (auto& b = best.splits[index]) {
        s.delta = time - *b;
        b = std::min(*b, time);
    } else {
        b = time;
    }
    s.serial = _lastSplit.serial + 1;
    _lastSplit = s;
    return s;
}

std::optional<ClimbStats::Split> ClimbStats::finish(float time, std::int32_t jumps) {
    // A repeated call changes nothing until newClimb clears the flag.
    if (climb.finished) return std::nullopt;
    climb.finished = true;
    climb.finishTime = time;
    climb.finishJumps = jumps;
    // Capped at the bound `count` accepts, so the saved figure can be read back.
    best.finished = std::min<std::int32_t>(best.finished + 1, static_cast<std::int32_t>(kMaxCount));
    Split s;
    // Floor 0 marks the split of the goal; reachFloor starts its splits at 2.
    s.floor = 0;
    s.time = time;
    if (best.time) s.delta = time - *best.time;
    // The two bests are kept apart and may come from different climbs: 300 s with 80 jumps, then
    // 280 s with 90, leaves 280 and 80. Both are set together, which fromJson checks.
    best.time = best.time ? std::min(*best.time, time) : time;
    best.jumps = best.jumps ? std::min(*best.jumps, jumps) : jumps;
    s.serial = _lastSplit.serial + 1;
    _lastSplit = s;
    return s;
}

// Unset values are written as null rather than left out, because fromJson treats a missing key as
// an error. The last split is not stored.
nlohmann::json ClimbStats::toJson() const {
    json floors = json::array();
    for (const Floor& f : climb.floors)
        floors.push_back({{"time", f.time}, {"jumps", f.jumps}, {"reached", optionalNumber(f.reached)}});
    json splits = json::array();
    for (const auto& s : best.splits) splits.push_back(optionalNumber(s));
    return {{"schemaVersion", kSchemaVersion},
            {"climb",
             {{"falls", climb.falls},
              {"longFalls", climb.longFalls},
              {"biggestFall", climb.biggestFall},
              {"heightLost", climb.heightLost},
              {"steps", climb.steps},
              {"floors", floors},
              {"finished", climb.finished},
              {"finishTime", climb.finishTime},
              {"finishJumps", climb.finishJumps}}},
            {"best",
             {{"time", optionalNumber(best.time)},
              {"jumps", best.jumps ? json(*best.jumps) : json(nullptr)},
              {"finished", best.finished},
              {"splits", splits}}},
            {"ghostOn", ghostOn ? json(*ghostOn) : json(nullptr)}};
}

std::string ClimbStats::toJsonText() const { return toJson().dump(); }

std::optional<ClimbStats> ClimbStats::fromJson(std::string_view text, std::string& error) {
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    const json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    Reader r;
    ClimbStats out;
    if (const json* v = r.field(j, "schemaVersion", "stats"); v && (!v->is_number_integer() ||
                                                                    v->get<std::int64_t>() != kSchemaVersion))
        r.error = "stats.schemaVersion is not " + std::to_string(kSchemaVersion);
    const json* c = r.field(j, "climb", "stats");
    if (c && !c->is_object()) r.error = "stats.climb is not an object";
    // An empty error here proves that `c` is non-null and an object, so it can be dereferenced.
    if (r.error.empty()) {
        Climb& k = out.climb;
        r.count(*c, "falls", "climb", k.falls);
        r.count(*c, "longFalls", "climb", k.longFalls);
        r.count(*c, "biggestFall", "climb", k.biggestFall);
        r.count(*c, "heightLost", "climb", k.heightLost);
        if (const json* v = r.field(*c, "steps", "climb")) {
            // The limit is 5e10, past 32 bits, hence the 64-bit read.
            if (!v->is_number_integer() || v->get<double>() < 0 || v->get<double>() > kMaxSeconds * 50)
                r.error = "climb.steps is not a count";
            else
                k.steps = v->get<std::int64_t>();
        }
        if (const json* v = r.field(*c, "floors", "climb"); v && r.array(*v, "climb.floors")) {
            for (std::size_t i = 0; i < v->size() && r.error.empty(); ++i) {
                const json& f = (*v)[i];
                const std::string where = "climb.floors[" + std::to_string(i) + "]";
                if (!f.is_object()) {
                    r.error = where + " is not an object";
                    break;
                }
                Floor floor;
                if (const json* t = r.field(f, "time", where.c_str())) r.seconds(*t, where + ".time", floor.time);
                r.count(f, "jumps", where.c_str(), floor.jumps);
                if (const json* t = r.field(f, "reached", where.c_str()))
                    r.optionalSeconds(*t, where + ".reached", floor.reached);
                k.floors.push_back(floor);
            }
        }
        r.flag(*c, "finished", "climb", k.finished);
        if (const json* v = r.field(*c, "finishTime", "climb")) r.seconds(*v, "climb.finishTime", k.finishTime);
        r.count(*c, "finishJumps", "climb", k.finishJumps);
    }
    const json* b = r.field(j, "best", "stats");
    if (b && !b->is_object()) r.error = "stats.best is not an object";
    if (r.error.empty()) {
        if (const json* v = r.field(*b, "time", "best")) r.optionalSeconds(*v, "best.time", out.best.time);
        // Null is let through before `count`, which would refuse it.
        if (const json* v = r.field(*b, "jumps", "best"); v && !v->is_null()) {
            std::int32_t n = 0;
            if (r.count(*b, "jumps", "best", n)) out.best.jumps = n;
        }
        r.count(*b, "finished", "best", out.best.finished);
        if (const json* v = r.field(*b, "splits", "best"); v && r.array(*v, "best.splits")) {
            for (std::size_t i = 0; i < v->size() && r.error.empty(); ++i) {
                std::optional<float> s;
                r.optionalSeconds((*v)[i], "best.splits[" + std::to_string(i) + "]", s);
                out.best.splits.push_back(s);
            }
        }
    }
    if (const json* v = r.field(j, "ghostOn", "stats")) {
        if (v->is_boolean()) out.ghostOn = v->get<bool>();
        else if (!v->is_null()) r.error = "stats.ghostOn is not true, false or null";
    }
    // finish sets both together, so a record with only one of them cannot come from it.
    if (r.error.empty() && out.best.time.has_value() != out.best.jumps.has_value())
        r.error = "best.time and best.jumps disagree about a finished climb";
    if (!r.error.empty()) {
        error = r.error;
        return std::nullopt;
    }
    return out;
}

} // namespace hopspire
