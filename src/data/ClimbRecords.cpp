#include "data/ClimbRecords.h"

#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <optional>
#include <string_view>

namespace hopspire {

namespace {
// Kept aside with an error line when it cannot be read back; nothing when absent.
template <class Record>
std::optional<Record> readRow(engine::SaveStore& store, std::string_view table, const std::string& key) {
    const auto text = store.load(table, key);
    if (!text) return std::nullopt;
    std::string why;
    if (auto record = Record::fromJson(*text, why)) return record;
    const std::string what = std::string(table) + " row " + key;
    if (const auto aside = store.keepAside(table, key))
        engine::Log::error(what + " cannot be read back (" + why + "); kept it aside as " + *aside +
                           ", starting from defaults");
    else
        engine::Log::error(what + " cannot be read back (" + why + "); starting from defaults");
    return std::nullopt;
}

// The map's row of `kind`; for the home map without one, what an older build kept. `missing`
// is set when the map has no readable row of its own, so that the next save writes one (also
// in place of one kept aside, which must not bring an older build's row back).
template <class Record>
Record readKind(engine::SaveStore& store, const ClimbRecords::Kind& kind, const std::string& map, bool& missing) {
    missing = true;
    if (store.exists(kind.table, map)) {
        auto record = readRow<Record>(store, kind.table, map);
        missing = !record;
        return record.value_or(Record());
    }
    if (map == ClimbRecords::kHomeMap)
        return readRow<Record>(store, engine::SaveStore::kRecords, kind.oldKey).value_or(Record());
    return Record();
}
} // namespace

void ClimbRecords::load(engine::SaveStore& store, const std::string& map) {
    _map = map.empty() ? kHomeMap : map;
    bool statsMissing = false, ghostMissing = false, trackMissing = false;
    stats = readKind<ClimbStats>(store, kStats, _map, statsMissing);
    ghost = readKind<GhostTrack>(store, kGhost, _map, ghostMissing);
    track = readKind<GhostTrack>(store, kTrack, _map, trackMissing);
    // A track that stopped short of the clock missed steps; one that ran past it belongs to a
    // climb that was not saved.
    trackWhole = track.steps() == stats.climb.steps;
    if (!trackWhole) track.clear();
    // A row the map does not have yet is written by the next save (the stats by every one), so
    // an older build's row is read once and then never again.
    _trackWritten = trackMissing ? -1 : track.steps();
    _ghostChanged = ghostMissing;
}

std::vector<engine::SaveStore::Entry> ClimbRecords::encode(bool background) {
    std::vector<engine::SaveStore::Entry> out;
    out.push_back({kStats.table, _map, stats.toJsonText()});
    if (_ghostChanged) {
        out.push_back({kGhost.table, _map, ghost.toJsonText()});
        _ghostChanged = false;
    }
    if (!background && track.steps() != _trackWritten) {
        out.push_back({kTrack.table, _map, track.toJsonText()});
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
