#pragma once
#include "data/ClimbStats.h"
#include "data/GhostTrack.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class SaveStore;
}

namespace hopspire {

// What is kept about climbs beside the save record, each under a key of its own: the stats,
// the best finished climb's ghost, and the track of the climb going on. Loaded with the
// record; written after it by the same saves.
class ClimbRecords {
public:
    // The track of the climb going on, written only by the pause and quit saves (it grows with
    // the climb; landings would write it again and again). A climb whose track fell behind
    // its clock (a kill after the last quit) cannot leave a ghost.
    static constexpr const char* kTrackKey = "ClimbTrack";

    ClimbStats stats;
    GhostTrack ghost;
    GhostTrack track;
    // The track holds every counted step of this climb.
    bool trackWhole = true;

    // Reads the three keys; one that cannot be read back is moved aside (never overwritten)
    // with an error line, and its defaults are used.
    void load(engine::SaveStore& store);
    // The records to write: the stats always, the ghost when it changed, the track on a
    // pause or quit save (`background` false) when it changed.
    std::vector<std::pair<std::string, std::string>> encode(bool background);

    // Starts a new climb: stats, track.
    void newClimb();
    // The climb reached the goal: its track becomes the ghost when it is the fastest yet.
    void finished(bool fastest);

private:
    bool _ghostChanged = false;
    std::int64_t _trackWritten = -1;
};

} // namespace hopspire
