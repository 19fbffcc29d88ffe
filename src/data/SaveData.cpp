/*
 * Holds the counters to their range, announces token changes on the event bus, and turns the
 * record into JSON and back. Reading goes through readInto, which fills a detached scratch record;
 * fromJson copies that into a listening record only after every check has passed, so a bad text
 * never yields a half-filled one. ResetAll, copyFieldsFrom, toJson and readInto each list the
 * fields by hand and must change together: a field written by toJson but not read by readInto
 * makes the game refuse its own saves as having an unknown field.
 */
#include "data/SaveData.h"

#include "core/ChessData.h"
#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace hopspire {

using nlohmann::json;

SaveData::SaveData() {
    ResetAll();
    if (Game::evnetMgr) {
        // The bus is remembered so that the destructor unregisters from the one used here, even if
        // Game::evnetMgr has changed since. Without a bus at this moment the record never listens.
        _bus = Game::evnetMgr;
        _bus->addListener(EEvent::RestartGame, this, [this](BaseData* data) { OnRestartGameListener(data); });
    }
}

// The member defaults are those of ResetAll; ResetAll itself would touch the shared input flag.
SaveData::SaveData(Detached) {}

SaveData::~SaveData() {
    // A later record may be allocated at this address; a stale registration would swallow its own.
    if (_bus) _bus->removeListener(EEvent::RestartGame, this);
}

void SaveData::ChangeChessNum(std::int32_t value) {
    // The sum is made in 64 bits, so it cannot overflow before it is clamped: 99'999'990 plus 20
    // gives 99'999'999, and 3 minus 5 gives 0. The event goes out even when clamping leaves the
    // count as it was.
    _chessNum = clampCount(std::int64_t(_chessNum) + value);
    if (Game::evnetMgr) {
        ChessData data(_chessNum);
        Game::evnetMgr->sendEvent(EEvent::ChessChange, &data);
    }
}

void SaveData::UpdateChessNum(std::int32_t value) {
    _chessNum = clampCount(value);
    if (Game::evnetMgr) {
        // The event data lives on the stack and is gone once this block ends.
        ChessData data(_chessNum);
        Game::evnetMgr->sendEvent(EEvent::ChessChange, &data);
    }
}

void SaveData::ResetAll() {
    _height = 0;
    _usedTime = 0;
    _jumpTimes = 0;
    _chessNum = 0;
    _lastSavePosition = {0, 0};
    _savePointsActive = {};
    _setting = hopspire::GlobalSetting();
    frogPos = {0, 0, 0};
    restPos = {0, 0, 0};
    // Shared by the whole game, not part of the record: constructing a listening record, as
    // fromJson does, also lets player input through again.
    DynamicGameData::StopPlayerInput = false;
}

void SaveData::OnRestartGameListener(BaseData*) {
    // Goes through UpdateChessNum so that ChessChange is sent. Its listeners run before the lines
    // below, so they still see the old run's time, jumps and positions.
    UpdateChessNum(0);
    _usedTime = 0;
    _jumpTimes = 0;
    _lastSavePosition = {0, 0};
    frogPos = {0, 0, 0};
    restPos = {0, 0, 0};
}

// Copies everything except _bus, so the target keeps its own registration and its destructor still
// removes it.
void SaveData::copyFieldsFrom(const SaveData& o) {
    _height = o._height;
    _usedTime = o._usedTime;
    _jumpTimes = o._jumpTimes;
    _savePointsActive = o._savePointsActive;
    _lastSavePosition = o._lastSavePosition;
    _setting = o._setting;
    _chessNum = o._chessNum;
    showChessBtn = o.showChessBtn;
    hideChessTip = o.hideChessTip;
    frogPos = o.frogPos;
    restPos = o.restPos;
    privacyEnsure = o.privacyEnsure;
}

json SaveData::toJson() const {
    json points = json::object();
    // JSON keys are strings: index 7 is stored as "7", the one spelling parseIndex accepts for it.
    for (const auto& [index, active] : _savePointsActive) points[std::to_string(index)] = active;
    return json{
        {"schemaVersion", kSchemaVersion},
        {"_height", _height},
        {"_usedTime", _usedTime},
        {"_jumpTimes", _jumpTimes},
        {"_savePointsActive", points},
        {"_lastSavePosition", {_lastSavePosition.x, _lastSavePosition.y}},
        {"_setting",
         {{"isPause", _setting.isPause},
          {"isMusicOff", _setting.isMusicOff},
          {"isSoundOff", _setting.isSoundOff},
          {"isGuideEnd", _setting.isGuideEnd},
          {"isAudioChosen", _setting.isAudioChosen}}},
        {"_chessNum", _chessNum},
        {"showChessBtn", showChessBtn},
        {"hideChessTip", hideChessTip},
        {"frogPos", {frogPos.x, frogPos.y, frogPos.z}},
        {"restPos", {restPos.x, restPos.y, restPos.z}},
        {"privacyEnsure", privacyEnsure},
    };
}

// JSON has no NaN or infinity. The library writes such a float as null, which toFloat then refuses
// on reading.
std::string SaveData::toJsonText() const { return toJson().dump(); }

std::string SaveData::PlayerView() const {
    const json all = toJson();
    json seen = json::object();
    // Each name must be a key that toJson writes, since at() throws on one that is missing.
    for (const char* field : {"_jumpTimes", "_chessNum", "frogPos", "_usedTime"}) seen[field] = all.at(field);
    return seen.dump();
}

namespace {

// Reads one JSON object field by field; the first problem wins and names the field's path.
class FieldReader {
public:
    // Keeps references to the object and the error text, so both must outlive the reader. The
    // error must be empty at the start, as any text in it counts as a failure.
    FieldReader(const json& obj, std::string path, std::string& error)
        : obj_(obj), path_(std::move(path)), error_(error) {}

    // Returns false in every case, so a caller can report and leave in one statement.
    bool fail(std::string_view name, std::string_view what) {
        if (error_.empty()) error_ = path_ + std::string(name) + ": " + std::string(what);
        return false;
    }
    bool failed() const { return !error_.empty(); }

    // After a failure this hands out nothing, so the remaining reads do no work and readInto can
    // ignore their results. A field found is marked as seen for noOthers.
    const json* field(std::string_view name) {
        if (failed()) return nullptr;
        auto it = obj_.find(name);
        if (it == obj_.end()) {
            fail(name, "missing");
            return nullptr;
        }
        seen_.emplace(name);
        return &*it;
    }

    bool boolean(std::string_view name, bool& out) {
        const json* v = field(name);
        if (!v) return false;
        if (!v->is_boolean()) return fail(name, "expected true or false, got " + v->dump());
        out = v->get<bool>();
        return true;
    }

    // Absent leaves `out` as it is; present, it must be true or false.
    bool optionalBoolean(std::string_view name, bool& out) {
        if (failed()) return false;
        if (obj_.find(name) == obj_.end()) return true;
        return boolean(name, out);
    }

    static bool toFloat(const json& v, float& out, std::string& what) {
        if (!v.is_number()) {
            what = "expected a number, got " + v.dump();
            return false;
        }
        const double d = v.get<double>();
        // Checked before the cast, because a double such as 1e39 is finite but does not fit a
        // float.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            what = "number out of range: " + v.dump();
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool number(std::string_view name, float& out, float min, float max) {
        const json* v = field(name);
        if (!v) return false;
        std::string what;
        if (!toFloat(*v, out, what)) return fail(name, what);
        // `out` already holds the refused value here, so the target must be one that is dropped on
        // failure, like the scratch record.
        if (out < min || out > max) return fail(name, "out of range " + range(min, max) + ": " + v->dump());
        return true;
    }

    static std::string range(double min, double max) {
        auto text = [](double d) {
            // to_string gives six decimals: "359999.000000" loses its zeros, then the dot, and
            // reads "359999".
            std::string s = std::to_string(d);
            s.erase(s.find_last_not_of('0') + 1);
            if (!s.empty() && s.back() == '.') s.pop_back();
            return s;
        };
        return "[" + text(min) + ", " + text(max) + "]";
    }

    bool integer(std::string_view name, std::int32_t& out, std::int64_t min, std::int64_t max) {
        const json* v = field(name);
        if (!v) return false;
        // A number written as 5.0 is a floating-point value to the parser and is refused.
        if (!v->is_number_integer()) return fail(name, "expected a whole number, got " + v->dump());
        // The parser stores non-negative numbers as unsigned. They are compared as such, since
        // 18446744073709551615 read as a signed number would become -1 and be reported wrongly.
        // This branch does not test `min`, so `min` must not be above 0.
        if (v->is_number_unsigned() ? v->get<std::uint64_t>() > static_cast<std::uint64_t>(max)
                                    : (v->get<std::int64_t>() < min || v->get<std::int64_t>() > max))
            return fail(name, "out of range " + range(double(min), double(max)) + ": " + v->dump());
        out = static_cast<std::int32_t>(v->get<std::int64_t>());
        return true;
    }

    // N comes from the caller's array, so the length must match exactly: [1, 2] is refused for
    // frogPos, which takes three.
    template <std::size_t N>
    bool vector(std::string_view name, float (&out)[N], float limit) {
        const json* v = field(name);
        if (!v) return false;
        if (!v->is_array() || v->size() != N)
            return fail(name, "expected " + std::to_string(N) + " numbers, got " + v->dump());
        for (std::size_t i = 0; i < N; ++i) {
            std::string what;
            if (!toFloat((*v)[i], out[i], what)) return fail(name, what);
            if (std::fabs(out[i]) > limit) return fail(name, "out of range " + range(-limit, limit) + ": " + v->dump());
        }
        return true;
    }

    // Absent leaves `out` as it is and says so through `present`.
    template <std::size_t N>
    bool optionalVector(std::string_view name, float (&out)[N], float limit, bool& present) {
        present = false;
        if (failed()) return false;
        if (obj_.find(name) == obj_.end()) return true;
        present = true;
        return vector(name, out, limit);
    }

    // Fields this version does not know mean the record is not ours to rewrite.
    bool noOthers() {
        // Also false after any earlier failure, so this one call at the end of an object settles
        // all the reads before it.
        if (failed()) return false;
        for (auto it = obj_.begin(); it != obj_.end(); ++it)
            if (!seen_.count(it.key())) return fail(it.key(), "unknown field");
        return true;
    }

private:
    const json& obj_;
    std::string path_;
    std::string& error_;
    std::set<std::string, std::less<>> seen_;
};

// Save point indices are sibling positions written by to_string: "0", "17", never "+1" or "07".
bool parseIndex(const std::string& key, std::int32_t& out) {
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    // Writing the number back catches spellings that parse but are not canonical: "07" gives 7,
    // then "7", which differs. Two keys can therefore never mean the same index.
    if (ec != std::errc() || end != key.data() + key.size() || v < 0 || std::to_string(v) != key) return false;
    out = v;
    return true;
}

} // namespace

bool SaveData::readInto(SaveData& out, std::string_view text, std::string& error) {
    error.clear();
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    const auto versionIt = doc.find("schemaVersion");
    if (versionIt == doc.end()) {
        error = "schemaVersion: missing";
        return false;
    }
    if (!versionIt->is_number_integer()) {
        error = "schemaVersion: expected a whole number, got " + versionIt->dump();
        return false;
    }
    // The version is judged before any other field, so a record from a newer build is reported as
    // such and not by the first field unknown here. Version 2 ends here; 0 or -3 falls to the
    // check below.
    if (versionIt->is_number_unsigned() ? versionIt->get<std::uint64_t>() > std::uint64_t(kSchemaVersion)
                                        : versionIt->get<std::int64_t>() > kSchemaVersion) {
        error = "written by a newer version of the game (schema " + versionIt->dump() + ")";
        return false;
    }
    if (versionIt->get<std::int64_t>() < 1) {
        error = "unknown schema version " + versionIt->dump();
        return false;
    }
    FieldReader top(doc, "", error);
    // Read only to mark it as seen; otherwise noOthers would refuse it.
    top.field("schemaVersion");
    float lastPos[2] = {}, frog[3] = {}, rest[3] = {};
    bool hasRest = false;
    top.number("_height", out._height, -kMaxCoordinate, kMaxCoordinate);
    top.number("_usedTime", out._usedTime, 0.0f, kMaxUsedTime);
    top.integer("_jumpTimes", out._jumpTimes, 0, kMaxCount);
    if (const json* points = top.field("_savePointsActive")) {
        if (!points->is_object()) return top.fail("_savePointsActive", "expected an object");
        for (auto it = points->begin(); it != points->end(); ++it) {
            std::int32_t index = 0;
            if (!parseIndex(it.key(), index))
                return top.fail("_savePointsActive", "bad save point index \"" + it.key() + "\"");
            if (!it.value().is_boolean())
                return top.fail("_savePointsActive." + it.key(), "expected true or false, got " + it.value().dump());
            out._savePointsActive[index] = it.value().get<bool>();
        }
    }
    top.vector("_lastSavePosition", lastPos, kMaxCoordinate);
    if (const json* setting = top.field("_setting")) {
        if (!setting->is_object()) return top.fail("_setting", "expected an object");
        // Shares `error` with `top`, so a failure in here also stops the outer reads. The prefix
        // gives messages such as "_setting.isPause: missing".
        FieldReader s(*setting, "_setting.", error);
        s.boolean("isPause", out._setting.isPause);
        s.boolean("isMusicOff", out._setting.isMusicOff);
        s.boolean("isSoundOff", out._setting.isSoundOff);
        s.boolean("isGuideEnd", out._setting.isGuideEnd);
        // Records written before the switches were remembered lack it: nothing was chosen.
        s.optionalBoolean("isAudioChosen", out._setting.isAudioChosen);
        if (!s.noOthers()) return false;
    }
    top.integer("_chessNum", out._chessNum, 0, kMaxCount);
    top.boolean("showChessBtn", out.showChessBtn);
    top.boolean("hideChessTip", out.hideChessTip);
    top.vector("frogPos", frog, kMaxCoordinate);
    top.optionalVector("restPos", rest, kMaxCoordinate, hasRest);
    top.boolean("privacyEnsure", out.privacyEnsure);
    // The only check on the results of the plain reads above; past this line every value is
    // present and in range.
    if (!top.noOthers()) return false;
    out._lastSavePosition = {lastPos[0], lastPos[1]};
    out.frogPos = {frog[0], frog[1], frog[2]};
    // An older record knew one resting place, and was put back there.
    out.restPos = hasRest ? engine::Vec3{rest[0], rest[1], rest[2]} : out.frogPos;
    return true;
}

std::unique_ptr<SaveData> SaveData::fromJson(std::string_view text, std::string& error) {
    // Detached, so a refused text neither registers a listener nor touches the input flag.
    SaveData scratch{Detached{}};
    if (!readInto(scratch, text, error)) return nullptr;
    // Listening first, then the stored values replace the defaults.
    auto record = std::make_unique<SaveData>();
    record->copyFieldsFrom(scratch);
    return record;
}

bool SaveData::isValidJson(std::string_view text, std::string& error) {
    SaveData scratch{Detached{}};
    return readInto(scratch, text, error);
}

} // namespace hopspire
