#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hopspire {

// The story of the climb and the bests over all climbs of one map, kept in the save store
// beside the record (ClimbRecords), so the record itself is untouched. A restart begins a
// new climb's figures and keeps the bests.
class ClimbStats {
public:
    static constexpr std::int32_t kSchemaVersion = 1;
    // A map has at most this many floors.
    static constexpr std::size_t kMaxFloors = 4096;

    struct Floor {
        float time = 0;          // play time spent on this floor
        std::int32_t jumps = 0;  // jumps made from it
        std::optional<float> reached; // play time at which it was first reached
    };

    struct Climb {
        // Landings lower than the frog last stood, in the height check's whole units.
        std::int32_t falls = 0;
        // Falls the height check counts as long (the return-token tip's measure).
        std::int32_t longFalls = 0;
        std::int32_t biggestFall = 0;
        std::int32_t heightLost = 0;
        // Physics steps the play clock has counted: the ghost's step number.
        std::int64_t steps = 0;
        std::vector<Floor> floors;
        bool finished = false;
        float finishTime = 0;
        std::int32_t finishJumps = 0;
    };

    struct Bests {
        std::optional<float> time;
        std::optional<std::int32_t> jumps;
        std::int32_t finished = 0;
        // Per floor: the earliest play time it was ever reached.
        std::vector<std::optional<float>> splits;
    };

    // The newest split, for the HUD: which floor (0 = the goal), when, and against the best
    // before it (nothing the first time). `serial` grows with each one.
    struct Split {
        int floor = 0;
        float time = 0;
        std::optional<float> delta;
        std::uint32_t serial = 0;
    };

    Climb climb;
    Bests best;
    // The player's choice for the ghost; unset shows it once there is one.
    std::optional<bool> ghostOn;

    // Begins a new climb: the climb's figures go, the bests and the ghost choice stay.
    void newClimb();
    // Floor `floor` (1 = the lowest) was reached at play time `time`; from floor 2 on, the
    // first time in a climb, it is a split: returned, and compared with the best.
    std::optional<Split> reachFloor(int floor, float time);
    // The goal was reached; once per climb. Returns the split of the goal.
    std::optional<Split> finish(float time, std::int32_t jumps);
    Floor& floorAt(int floor);
    const Split& lastSplit() const { return _lastSplit; }

    nlohmann::json toJson() const;
    std::string toJsonText() const;
    // Nothing (and `error` says why) when the text is not a complete, valid record.
    static std::optional<ClimbStats> fromJson(std::string_view text, std::string& error);

private:
    Split _lastSplit;
};

} // namespace hopspire
