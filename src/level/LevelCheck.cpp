#include "level/LevelCheck.h"

#include "gameplay/PlayerController.h"
#include "level/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace hopspire::level {

PlaceKey keyOf(const std::string& support, float localX, float slotWidth) {
    return {support, static_cast<int>(std::floor(localX / slotWidth))};
}

int CheckResult::find(const PlaceKey& key) const {
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].key == key) return static_cast<int>(i);
    return -1;
}

int CheckResult::nearest(const std::string& support, float localX, float slotWidth) const {
    if (int exact = find(keyOf(support, localX, slotWidth)); exact >= 0) return exact;
    int best = -1;
    float bestGap = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].key.support != support) continue;
        float gap = std::fabs(places[i].localX - localX);
        if (gap < bestGap) {
            bestGap = gap;
            best = static_cast<int>(i);
        }
    }
    return best;
}

namespace {

// Waits tried on a moving ledge: a ledge's whole round trip is a few hundred steps.
constexpr int kWaitStride = 10;
constexpr int kMaxWait = 300;

std::vector<Jump> jumpsToTry(float chargeStep) {
    const int stride = std::max(1, static_cast<int>(std::lround(chargeStep / PlayerController::kForceStep)));
    const int maxHold = static_cast<int>(
        std::lround((PlayerController::kMaxForce - PlayerController::kStartForce) / PlayerController::kForceStep));
    std::vector<Jump> out;
    for (bool right : {false, true})
        for (int hold = 0; hold <= maxHold; hold += stride) out.push_back({right, hold});
    return out;
}

// Jumps to the goal from here along an edge: 1 straight in, else one more than its target.
int viaEdge(const std::vector<Place>& places, const Edge& e) {
    if (e.to < 0) return 1;
    int t = places[static_cast<std::size_t>(e.to)].toGoal;
    return t < 0 ? -1 : t + 1;
}

// How many neighbouring charges of an edge land in the same place too: with a wide band, a
// start a little off still ends where the route expects it.
int marginOf(const std::vector<Edge>& edges, std::size_t i) {
    int margin = 0;
    for (int dir : {-1, 1}) {
        for (int k = static_cast<int>(i) + dir; k >= 0 && k < static_cast<int>(edges.size()); k += dir) {
            const Edge& n = edges[static_cast<std::size_t>(k)];
            if (n.jump.right != edges[i].jump.right || n.to != edges[i].to) break;
            ++margin;
        }
    }
    return margin;
}

// Landings alike: the same place, or both in the goal.
bool alike(const Landing& a, const Landing& b, float slotWidth) {
    if (a.kind != b.kind) return false;
    if (a.kind != Landing::Kind::Rest) return true;
    return keyOf(a.support, a.localX, slotWidth) == keyOf(b.support, b.localX, slotWidth);
}

// How many charges next to task k (same side, same wait) land as it does.
int bandOf(const std::vector<JumpSimulator::Task>& tasks, const std::vector<Landing>& landings, std::size_t k,
           float slotWidth) {
    int band = 0;
    const Jump& j = tasks[k].second;
    for (int dir : {-1, 1}) {
        for (int i = static_cast<int>(k) + dir; i >= 0 && i < static_cast<int>(tasks.size()); i += dir) {
            const Jump& n = tasks[static_cast<std::size_t>(i)].second;
            if (n.right != j.right || n.waitSteps != j.waitSteps ||
                !alike(landings[static_cast<std::size_t>(i)], landings[k], slotWidth))
                break;
            ++band;
        }
    }
    return band;
}

std::vector<Edge> waysOf(const std::vector<Place>& places, const Place& p) {
    std::vector<std::pair<std::pair<int, int>, Edge>> ranked;
    for (std::size_t i = 0; i < p.edges.size(); ++i) {
        int d = viaEdge(places, p.edges[i]);
        if (d < 0 || d > p.toGoal + 2) continue;
        ranked.push_back({{d, -marginOf(p.edges, i)}, p.edges[i]});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Edge> out;
    for (auto& [rank, e] : ranked) out.push_back(e);
    return out;
}

// Of the edges that start a shortest route, the one with the widest band.
std::optional<Jump> pickNext(const std::vector<Place>& places, const Place& p) {
    const auto& edges = p.edges;
    int bestIdx = -1, bestMargin = -1;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (viaEdge(places, edges[i]) != p.toGoal) continue;
        const int margin = marginOf(edges, i);
        if (margin > bestMargin) {
            bestMargin = margin;
            bestIdx = static_cast<int>(i);
        }
    }
    if (bestIdx < 0) return std::nullopt;
    return edges[static_cast<std::size_t>(bestIdx)].jump;
}

} // namespace

namespace {

// The places found so far, looked up by their slot.
struct PlaceIndex {
    CheckResult& r;
    float slotWidth;
    std::map<PlaceKey, int> index;

    int lookup(const PlaceKey& key) const {
        auto it = index.find(key);
        return it == index.end() ? -1 : it->second;
    }
    int lookup(const Landing& l) const { return lookup(keyOf(l.support, l.localX, slotWidth)); }
    int add(const Landing& l) {
        PlaceKey key = keyOf(l.support, l.localX, slotWidth);
        if (int known = lookup(key); known >= 0) return known;
        index[key] = static_cast<int>(r.places.size());
        Place p;
        p.key = key;
        p.at = l.at;
        p.localX = l.localX;
        r.places.push_back(std::move(p));
        return static_cast<int>(r.places.size()) - 1;
    }
};

// Every place the frog can get to from the start, with the jumps between them.
// A whole round of places at once, so the jumps can go to the workers; the landings are
// taken in the order one place after the other would give, so the places and their numbers
// do not depend on how the jumps were shared out.
void explore(JumpSimulator& world, const std::vector<Jump>& jumps, const CheckOptions& options, PlaceIndex& places) {
    CheckResult& r = places.r;
    std::vector<int> round{r.start};
    while (!round.empty()) {
        std::vector<JumpSimulator::Task> tasks;
        tasks.reserve(round.size() * jumps.size());
        for (int at : round)
            for (const Jump& j : jumps) tasks.push_back({r.places[static_cast<std::size_t>(at)].at, j});
        const std::vector<Landing> landings = world.jumps(tasks);
        std::vector<int> next;
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            const int at = round[t / jumps.size()];
            const Jump& j = tasks[t].second;
            const Landing& l = landings[t];
            if (l.kind == Landing::Kind::Lost) continue;
            int to = -1;
            if (l.kind == Landing::Kind::Rest) {
                if (static_cast<int>(r.places.size()) >= options.maxPlaces && places.lookup(l) < 0) {
                    r.finished = false;
                    continue;
                }
                to = places.add(l);
                Place& target = r.places[static_cast<std::size_t>(to)];
                if (target.fromStart < 0) {
                    target.fromStart = r.places[static_cast<std::size_t>(at)].fromStart + 1;
                    next.push_back(to);
                }
            }
            r.places[static_cast<std::size_t>(at)].edges.push_back({j, to});
        }
        round = std::move(next);
    }
}

// Jumps to the goal from every place, the traps (no way there), and each place's next jump
// and ways on.
void measureDistances(CheckResult& r) {
    // Relax until nothing changes (the graph is small).
    for (bool changed = true; changed;) {
        changed = false;
        for (Place& p : r.places) {
            for (const Edge& e : p.edges) {
                int d = viaEdge(r.places, e);
                if (d > 0 && (p.toGoal < 0 || d < p.toGoal)) {
                    p.toGoal = d;
                    changed = true;
                }
            }
        }
    }
    for (std::size_t i = 0; i < r.places.size(); ++i) {
        Place& p = r.places[i];
        if (p.toGoal < 0) r.traps.push_back(static_cast<int>(i));
        else {
            p.next = pickNext(r.places, p);
            p.ways = waysOf(r.places, p);
        }
    }
}

// The route itself is chained from real landings, not from the place found first in a slot:
// where a jump comes down off the plan, every charge is tried from the exact spot.
void chainRoute(JumpSimulator& world, const std::vector<Jump>& jumps, const CheckOptions& options,
                const PlaceIndex& places, const Landing& first) {
    CheckResult& r = places.r;
    const Place& s = r.places[static_cast<std::size_t>(r.start)];
    auto score = [&](const Landing& l) {
        if (l.kind == Landing::Kind::Goal) return 0;
        if (l.kind != Landing::Kind::Rest) return std::numeric_limits<int>::max();
        int p = places.lookup(l);
        return p < 0 || r.places[static_cast<std::size_t>(p)].toGoal < 0
                   ? std::numeric_limits<int>::max()
                   : r.places[static_cast<std::size_t>(p)].toGoal;
    };
    // A spot a little off its slot's first landing may not get as far with the plan: then
    // the best of every charge is taken, and of equally good ones the place the route has
    // been to least, so that it moves on instead of hopping to and fro.
    std::map<PlaceKey, int> visits;
    auto rank = [&](const Landing& l) {
        int seen = 0;
        if (l.kind == Landing::Kind::Rest)
            if (auto it = visits.find(keyOf(l.support, l.localX, options.slotWidth)); it != visits.end())
                seen = it->second;
        return std::pair{score(l), seen};
    };
    Landing cur = first;
    ++visits[keyOf(cur.support, cur.localX, options.slotWidth)];
    const int limit = 3 * s.toGoal + 10;
    while (static_cast<int>(r.route.size()) < limit) {
        int here = r.nearest(cur.support, cur.localX, options.slotWidth);
        if (here < 0 || !r.places[static_cast<std::size_t>(here)].next) break;
        Jump j = *r.places[static_cast<std::size_t>(here)].next;
        Landing l = world.jump(cur.at, j);
        const int want = r.places[static_cast<std::size_t>(here)].toGoal - 1;
        // Of the charges that do best, the one whose neighbours land alike: a start or a
        // moment a little off still gets there.
        auto pickBest = [&](const std::vector<JumpSimulator::Task>& tasks, const std::vector<Landing>& alts) {
            int bestBand = -1;
            for (std::size_t k = 0; k < alts.size(); ++k) {
                const auto rk = rank(alts[k]);
                if (rk > rank(l)) continue;
                const int band = bandOf(tasks, alts, k, options.slotWidth);
                if (rk < rank(l) || band > bestBand) {
                    l = alts[k];
                    j = tasks[k].second;
                    bestBand = band;
                }
            }
        };
        if (rank(l) > std::pair{want, 0}) {
            std::vector<JumpSimulator::Task> tasks;
            for (const Jump& alt : jumps) tasks.push_back({cur.at, alt});
            pickBest(tasks, world.jumps(tasks));
        }
        if (rank(l) > std::pair{want, 0} && !cur.at.carrier.empty()) {
            // On a moving ledge the frog can stand and let the ledge take it to a spot the
            // plan works from: the shortest wait that does best, of every charge.
            std::vector<JumpSimulator::Task> tasks;
            for (int wait = kWaitStride; wait <= kMaxWait; wait += kWaitStride)
                for (const Jump& alt : jumps) tasks.push_back({cur.at, Jump{alt.right, alt.holdSteps, wait}});
            pickBest(tasks, world.jumps(tasks));
        }
        r.route.push_back(j);
        r.routeStarts.push_back(cur.at);
        if (l.kind == Landing::Kind::Goal) {
            r.routeComplete = true;
            break;
        }
        if (l.kind != Landing::Kind::Rest) break;
        r.routePlaces.push_back(places.lookup(l));
        r.routeLandings.push_back(keyOf(l.support, l.localX, options.slotWidth));
        ++visits[r.routeLandings.back()];
        cur = l;
    }
}

} // namespace

CheckResult checkLevel(JumpSimulator& world, engine::Vec3 start, const CheckOptions& options) {
    CheckResult r;
    const int simsBefore = world.simulations();
    Landing first = world.settle(start);
    if (first.kind != Landing::Kind::Rest) {
        r.simulations = world.simulations() - simsBefore;
        return r;
    }
    PlaceIndex places{r, options.slotWidth, {}};
    r.start = places.add(first);
    r.places[0].fromStart = 0;

    const std::vector<Jump> jumps = jumpsToTry(options.chargeStep);
    world.setWorkers(options.workers > 0 ? options.workers : WorkerPool::availableCores());
    explore(world, jumps, options, places);
    measureDistances(r);
    r.goalReachable = r.places[static_cast<std::size_t>(r.start)].toGoal > 0;
    if (r.goalReachable) chainRoute(world, jumps, options, places, first);
    r.simulations = world.simulations() - simsBefore;
    return r;
}

} // namespace hopspire::level
