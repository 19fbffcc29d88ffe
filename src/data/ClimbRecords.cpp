#include "data/ClimbRecords.h"

#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <optional>

namespace hopspire {

namespace {
template <class Record>
std::optional<Record> loadOne(engine::SaveStore& store, const char* key) {
    if (!store.exists(key)) return std::nullopt;
    const auto text = store.load(key);
    if (!text) return std::nullopt;
    std::string why;
    if (auto record = Record::fromJson(*text, why)) return record;
    if (const auto aside = store.keepAside(key))
        engine::Log::error(std::string(key) + " cannot be read back (" + why + "); kept it aside as " + *aside +
                           ", starting from defaults");
    else
        engine::Log::error(std::string(key) + " cannot be read back (" + why + "); starting from defaults");
    return std::nullopt;
}
} // namespace

void ClimbRecords::load(engine::SaveStore& store) {
    stats = loadOne<ClimbStats>(store, ClimbStats::kKey).value_or(ClimbStats());
    ghost = loadOne<GhostTrack>(store, GhostTrack::kKey).value_or(GhostTrack());
    track = loadOne<GhostTrack>(store, kTrackKey).value_or(GhostTrack());
    // A track that stopped short of the clock missed steps; one that ran past it belongs to a
    // climb that was not saved.
    trackWhole = track.steps() == stats.climb.steps;
    if (!trackWhole) track.clear();
    _trackWritten = track.steps();
    _ghostChanged = false;
}

std::vector<std::pair<std::string, std::string>> ClimbRecords::encode(bool background) {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back(ClimbStats::kKey, stats.toJsonText());
    if (_ghostChanged) {
        out.emplace_back(GhostTrack::kKey, ghost.toJsonText());
        _ghostChanged = false;
    }
    if (!background && track.steps() != _trackWritten) {
        out.emplace_back(kTrackKey, track.toJsonText());
        _trackWritten = track.steps();
    }
    return out;
}

void ClimbRecords::newClimb() {
    stats.newClimb();
    track.clear();
    trackWhole = true;
}

void ClimbRecords::finished(bool fastest) {
    if (!fastest || !trackWhole || track.empty()) return;
    ghost = track;
    _ghostChanged = true;
}

} // namespace hopspire
