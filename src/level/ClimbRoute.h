#pragma once
#include "level/LevelCheck.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hopspire::level {

// What the climber does from each resting place the checker found: the first jump of a
// shortest way to the goal from there.
struct RoutePlace {
    // Paths from the tower's root object (its name first).
    std::string support;
    int slot = 0;
    float localX = 0;
    engine::Vec3 position{};
    Jump next;
    int toGoal = 0;
    // Where `next` comes to rest in the simulation; empty when it reaches the goal.
    std::string nextSupport;
    int nextSlot = 0;
    // Other ways on, best first, each with its timing: tried in turn when the frog comes back
    // to this place, so a landing that keeps going wrong does not repeat for ever.
    struct Way {
        Jump jump;
        std::optional<MoverPhase> sync;
        bool operator==(const Way&) const = default;
    };
    std::vector<Way> ways;
    // Jumps from or onto a moving ledge are timed: press when that ledge is where it was
    // when the jump was simulated (x and heading).
    std::optional<MoverPhase> sync;
    bool operator==(const RoutePlace&) const = default;
};

struct ClimbRoute {
    std::string tower;
    float slotWidth = 1;
    std::vector<RoutePlace> places;
    // The route from the start as simulated: followed as long as every landing is the one
    // simulated, then the places' own jumps take over.
    struct Step {
        Jump jump;
        std::optional<MoverPhase> sync;
        // Where it comes to rest; empty for the jump into the goal.
        std::optional<PlaceKey> lands;
        bool operator==(const Step&) const = default;
    };
    std::vector<Jump> fromStart;
    std::vector<Step> steps;
    PlaceKey startKey;

    // The place for a frog resting on `support` at `localX`: the same slot, else the nearest
    // slot of that ledge, else the nearest place of the tower to `position`.
    const RoutePlace* lookup(const std::string& support, float localX, engine::Vec3 position) const;
    bool operator==(const ClimbRoute&) const = default;
};

ClimbRoute makeRoute(const CheckResult& r, const CheckOptions& options, const std::string& tower);

// Checks the catalog's tower and returns the route; none (with `error`) when the tower
// cannot be climbed. `level`, when given, is the map its TowerMap reads instead (--level).
// Runs an engine of its own: call it before the game's engine exists. With `keepIn`, a
// route planned before from the same files is taken from that folder, and a new one is kept
// there (see RouteCache).
std::optional<ClimbRoute> planClimb(const std::filesystem::path& assets, const std::string& towerAddress,
                                    std::string& error, const std::string& level = {},
                                    const std::filesystem::path& keepIn = {});

} // namespace hopspire::level
