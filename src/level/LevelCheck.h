#pragma once
#include "level/JumpSimulator.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace hopspire::level {

// A resting place: the ledge under the frog and a slot of its width. Landings in the same
// slot are taken as the same place, and the first one found stands for all of them.
struct PlaceKey {
    std::string support;
    int slot = 0;
    bool operator==(const PlaceKey&) const = default;
    // Spelled out: the browser build's standard library has no three-way string compare.
    bool operator<(const PlaceKey& o) const { return std::tie(support, slot) < std::tie(o.support, o.slot); }
};

struct Edge {
    Jump jump;
    // The place the jump comes to rest on; -1 for the goal.
    int to = -1;
};

struct Place {
    PlaceKey key;
    RestState at;
    float localX = 0;
    std::vector<Edge> edges;
    // Jumps from the start and to the goal along the shortest routes; -1 when there is none.
    int fromStart = -1;
    int toGoal = -1;
    // The jump that starts a shortest route to the goal from here, then the other jumps that
    // lead to the goal at all, best first (fewest jumps, then the widest band of charges
    // landing alike).
    std::optional<Jump> next;
    std::vector<Edge> ways;
};

struct CheckOptions {
    // Width of a resting place's slot in world units.
    float slotWidth = 1.0f;
    // Charges tried: 5, 5 + chargeStep, ... up to 36.
    float chargeStep = 1.0f;
    // Stop exploring beyond this many places (a runaway tower); reported as unfinished.
    int maxPlaces = 5000;
    // Worker processes for the jumps: 0 for one per core this process may use, 1 for none.
    // The figures are the same whatever the number.
    int workers = 0;
};

struct CheckResult {
    std::vector<Place> places;
    int start = -1;
    bool finished = true;
    bool goalReachable = false;
    // Places reachable from the start from which the goal cannot be reached.
    std::vector<int> traps;
    // The route from the start, chained from the real landings of its jumps: the jumps, the
    // state each starts from, and the places it rests on (the last jump reaches the goal and
    // rests nowhere; a place is -1 when the landing opened a slot the search never saw).
    std::vector<Jump> route;
    std::vector<RestState> routeStarts;
    std::vector<int> routePlaces;
    std::vector<PlaceKey> routeLandings;
    bool routeComplete = false;
    int simulations = 0;

    int find(const PlaceKey& key) const;
    // The place that stands for a landing: the same slot, else the nearest slot on the same
    // ledge; -1 when the ledge has no known place.
    int nearest(const std::string& support, float localX, float slotWidth) const;
};

PlaceKey keyOf(const std::string& support, float localX, float slotWidth);

// Tries every charge to both sides from every resting place reachable from where the frog
// settles after being set down at `start`.
CheckResult checkLevel(JumpSimulator& world, engine::Vec3 start, const CheckOptions& options = {});

} // namespace hopspire::level
