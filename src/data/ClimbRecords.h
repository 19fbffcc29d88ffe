#pragma once
#include "data/ClimbStats.h"
#include "data/GhostTrack.h"
#include "platform/save/SaveStore.h"

#include <string>
#include <vector>

namespace hopspire {

// What is kept about the climbs of one map beside the save record: the stats, the best
// finished climb's ghost, and the track of the climb going on. Each has a table of its own in
// the save store with a row per map, keyed by the map's catalog address, so a practice map's
// bests never mix with the tower's. Loaded with the record; written by the same saves.
class ClimbRecords {
public:
    // The game's own tower. An older build kept its records, the only ones it had, in the
    // record's table under the plain keys below: they read as the tower's until the tower has
    // rows of its own (which the next save writes). They stay as they were.
    static constexpr const char* kHomeMap = "levels/tower";
    struct Kind {
        const char* table;
        const char* oldKey;
    };
    static constexpr Kind kStats{"climb_stats", "ClimbStats"};
    static constexpr Kind kGhost{"climb_ghosts", "ClimbGhost"};
    // Written only by the pause and quit saves (it grows with the climb; landings would write
    // it again and again). A climb whose track fell behind its clock (a kill after the last
    // quit) cannot leave a ghost.
    static constexpr Kind kTrack{"climb_tracks", "ClimbTrack"};

    ClimbStats stats;
    GhostTrack ghost;
    GhostTrack track;
    // The track holds every counted step of this climb.
    bool trackWhole = true;

    // The map these records are of (kHomeMap until load names another).
    const std::string& map() const { return _map; }

    // Reads the map's rows (an empty `map` is the home map); one that cannot be read back is
    // moved aside (never overwritten) with an error line, and its defaults are used.
    void load(engine::SaveStore& store, const std::string& map = {});
    // The rows to write: the stats always, the ghost when it changed, the track on a pause or
    // quit save (`background` false) when it changed.
    std::vector<engine::SaveStore::Entry> encode(bool background);

    // Starts a new climb: stats, track.
    void newClimb();
    // The climb reached the goal: its track becomes the ghost when it is the fastest yet.
    void finished(bool fastest);

private:
    std::string _map = kHomeMap;
    bool _ghostChanged = false;
    std::int64_t _trackWritten = -1;
};

} // namespace hopspire
