/*
 * Turns what the level checker found into the route a climber follows, and finds the entry of that
 * route for a frog at rest. planClimb takes a kept route if the cache has one; otherwise it builds
 * the tower in a simulator, has it checked from kFrogStart and hands the result to makeRoute.
 * makeRoute keeps two things: the simulated way from the start, step by step, and a table of
 * places that each know their next jump. lookup reads that table, so it has to use the slot width
 * the places were made with.
 */
#include "level/ClimbRoute.h"

#include "level/LevelReport.h"
#include "level/RouteCache.h"

#include <cmath>
#include <limits>

namespace hopspire::level {

// An exact slot match ends the search at once; the two fallbacks are gathered in the same pass.
// The pointer leads into `places`, so it holds only until that vector changes, and it is null when
// there are no places.
const RoutePlace* ClimbRoute::lookup(const std::string& support, float localX, engine::Vec3 position) const {
    const PlaceKey key = keyOf(support, localX, slotWidth);
    const RoutePlace* sameLedge = nullptr;
    float ledgeGap = std::numeric_limits<float>::max();
    const RoutePlace* anywhere = nullptr;
    float gap = std::numeric_limits<float>::max();
    for (const RoutePlace& p : places) {
        if (p.support == key.support) {
            if (p.slot == key.slot) return &p;
            if (float g = std::fabs(p.localX - localX); g < ledgeGap) {
                ledgeGap = g;
                sameLedge = &p;
            }
        }
        // Distance is the sum of both axes: a place 3 across and 4 up counts as 7. On a tie the
        // earlier place stays.
        const float g = std::fabs(p.position.x - position.x) + std::fabs(p.position.y - position.y);
        if (g < gap) {
            gap = g;
            anywhere = &p;
        }
    }
    // A place on the same ledge wins even when one on another ledge is nearer.
    return sameLedge ? sameLedge : anywhere;
}

namespace {

const MoverPhase* moverAt(const RestState& s, const std::string& support) {
    for (const MoverPhase& m : s.movers)
        if (m.path == support) return &m;
    return nullptr;
}

bool onCrumbling(const RestState& s, const std::string& support) {
    for (const CrumbleState& c : s.crumbles)
        if (support.compare(0, c.path.size(), c.path) == 0) return true;
    return false;
}

std::optional<MoverPhase> syncFor(const RestState& at, const std::string& from, const std::string& to) {
    // Waiting on a crumbling ledge would drop the frog; there the jump goes at once.
    if (onCrumbling(at, from)) return std::nullopt;
    const MoverPhase* m = moverAt(at, from);
    // When both ledges move, the one jumped from sets the timing. An empty `to` (the goal) has no
    // mover to look for.
    if (!m && !to.empty()) m = moverAt(at, to);
    if (!m) return std::nullopt;
    return *m;
}

} // namespace

ClimbRoute makeRoute(const CheckResult& r, const CheckOptions& options, const std::string& tower) {
    ClimbRoute route;
    route.tower = tower;
    route.slotWidth = options.slotWidth;
    route.fromStart = r.route;
    if (r.start >= 0) route.startKey = r.places[static_cast<std::size_t>(r.start)].key;
    for (std::size_t i = 0; i < r.route.size() && i < r.routeStarts.size(); ++i) {
        ClimbRoute::Step st;
        st.jump = r.route[i];
        if (i < r.routeLandings.size()) st.lands = r.routeLandings[i];
        // Each step leaves from where the one before it landed: step 2 starts on landing 1, step 0
        // on the start's own support. The landings may therefore be at most one shorter than the
        // steps.
        const std::string from = i == 0 ? route.startKey.support : r.routeLandings[i - 1].support;
        st.sync = syncFor(r.routeStarts[i], from, st.lands ? st.lands->support : std::string());
        route.steps.push_back(std::move(st));
    }
    for (const Place& p : r.places) {
        // Places without a way on are left out, so lookup cannot return one that has no jump to
        // offer.
        if (!p.next) continue;
        RoutePlace rp;
        rp.support = p.key.support;
        rp.slot = p.key.slot;
        rp.localX = p.localX;
        rp.position = p.at.frog;
        rp.next = *p.next;
        rp.toGoal = p.toGoal;
        std::string target;
        for (const Edge& e : p.edges)
            if (e.jump == *p.next && e.to >= 0) {
                target = r.places[static_cast<std::size_t>(e.to)].key.support;
                rp.nextSupport = target;
                rp.nextSlot = r.places[static_cast<std::size_t>(e.to)].key.slot;
            }
        rp.sync = syncFor(p.at, p.key.support, target);
        // The chosen jump goes in first and is skipped in the loop below, so it is not tried
        // twice.
        rp.ways.push_back({rp.next, rp.sync});
        for (const Edge& e : p.ways) {
            if (e.jump == rp.next) continue;
            const std::string to = e.to >= 0 ? r.places[static_cast<std::size_t>(e.to)].key.support : std::string();
            rp.ways.push_back({e.jump, syncFor(p.at, p.key.support, to)});
        }
        route.places.push_back(std::move(rp));
    }
    return route;
}

std::optional<ClimbRoute> planClimb(const std::filesystem::path& assets, const std::string& towerAddress,
                                    std::string& error, const std::string& level,
                                    const std::filesystem::path& keepIn) {
    const RouteCache cache(keepIn);
    const std::string key = keepIn.empty() ? std::string() : RouteCache::keyFor(assets, towerAddress, level);
    if (auto kept = cache.find(key)) return kept;
    auto world = JumpSimulator::fromCatalog(assets, towerAddress, error, level);
    if (!world) return std::nullopt;
    // The same options go to the checker and to makeRoute, so the route's slot width is the one
    // its slots were cut with.
    CheckOptions options;
    CheckResult result = checkLevel(*world, kFrogStart, options);
    // Only a climbable tower reaches cache.keep; one that fails is simulated again at the next
    // call.
    if (!result.goalReachable) {
        error = "the tower \"" + towerAddress + "\" cannot be climbed:\n" + describe(result);
        return std::nullopt;
    }
    ClimbRoute route = makeRoute(result, options, world->towerName());
    cache.keep(key, route);
    return route;
}

} // namespace hopspire::level
