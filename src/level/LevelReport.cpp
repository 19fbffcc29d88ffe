/*
 * Turns the result of a level check into a pass or fail verdict, a text report, JSON and a
 * picture. Each function only reads the result; the picture also takes the tower's boxes from the
 * simulator. Traps and the start are indices into the result's places, so they hold only together
 * with that same list. The route's starts run parallel to its jumps, while its landings may be one
 * short.
 */
#include "level/LevelReport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace hopspire::level {

// A search cut short by the place limit fails even if it reached the goal, because places it never
// explored could be traps. The chained route must arrive as well: a shortest route in the graph is
// not enough.
bool passes(const CheckResult& r) { return r.finished && r.goalReachable && r.traps.empty() && r.routeComplete; }

std::string describe(const CheckResult& r) {
    std::string out;
    out += fmt::format("resting places found: {}\n", r.places.size());
    out += fmt::format("jumps simulated: {}\n", r.simulations);
    if (!r.finished) out += "exploration stopped early: too many resting places\n";
    // With no start there is no place to index, so this return has to come before the lookup of
    // the start's toGoal below.
    if (r.start < 0) return out + "the frog does not come to rest at the start\n";
    out += fmt::format("goal reachable: {}\n", r.goalReachable ? "yes" : "no");
    out += fmt::format("traps: {}\n", r.traps.size());
    for (int t : r.traps) {
        const Place& p = r.places[static_cast<std::size_t>(t)];
        out += fmt::format("  trap: {} at x {:.2f}, y {:.2f}\n", p.key.support, p.at.frog.x, p.at.frog.y);
    }
    if (r.goalReachable) {
        out += fmt::format("shortest route: {} jumps\n", r.places[static_cast<std::size_t>(r.start)].toGoal);
        // This count can differ from the shortest route above, as the chained route may take
        // detours from its real landings.
        out += fmt::format("route from real landings: {} jumps{}\n", r.route.size(),
                           r.routeComplete ? "" : " (it does not reach the goal)");
        for (std::size_t i = 0; i < r.route.size(); ++i) {
            const Jump& j = r.route[i];
            // A jump that reaches the goal or is lost adds no landing. In a complete route of 3
            // jumps there are 2 landings, so jumps 1 and 2 get a slot and jump 3 keeps "the goal".
            std::string to = r.routeComplete && i + 1 == r.route.size() ? "the goal" : "nowhere";
            if (i < r.routeLandings.size()) to = fmt::format("{} slot {}", r.routeLandings[i].support,
                                                            r.routeLandings[i].slot);
            const engine::Vec3 from = r.routeStarts[i].frog;
            const std::string wait = j.waitSteps > 0 ? fmt::format(" after {} steps still", j.waitSteps) : "";
            out += fmt::format("  {:2}. from ({:6.2f}, {:6.2f}) {:5} hold {:2} steps (charge {:4.1f}){} -> {}\n", i + 1,
                               from.x, from.y, j.right ? "right" : "left", j.holdSteps, j.charge(), wait, to);
        }
    }
    return out;
}

nlohmann::json toJson(const CheckResult& r, const CheckOptions& options) {
    auto jumpJson = [](const Jump& j) {
        nlohmann::json out{{"right", j.right}, {"holdSteps", j.holdSteps}};
        if (j.waitSteps > 0) out["waitSteps"] = j.waitSteps;
        return out;
    };
    nlohmann::json places = nlohmann::json::array();
    for (const Place& p : r.places) {
        nlohmann::json o{{"support", p.key.support}, {"slot", p.key.slot}, {"x", p.at.frog.x},
                         {"y", p.at.frog.y}, {"fromStart", p.fromStart}, {"toGoal", p.toGoal}};
        // Traps have no next jump, so the key is missing for them.
        if (p.next) o["next"] = jumpJson(*p.next);
        places.push_back(std::move(o));
    }
    nlohmann::json route = nlohmann::json::array();
    for (const Jump& j : r.route) route.push_back(jumpJson(j));
    return {{"slotWidth", options.slotWidth}, {"places", std::move(places)}, {"start", r.start},
            {"goalReachable", r.goalReachable}, {"traps", r.traps}, {"route", std::move(route)},
            {"routePlaces", r.routePlaces}, {"routeComplete", r.routeComplete}, {"simulations", r.simulations},
            {"finished", r.finished}};
}

bool drawPng(const JumpSimulator& world, const CheckResult& r, const std::string& file, std::string& error) {
    const auto& boxes = world.boxes();
    if (boxes.empty()) {
        error = "the tower has nothing to draw";
        return false;
    }
    // The drawing covers the ledges and the goal; the long floor and walls are cut to it.
    float minX = -14, maxX = 14, minY = -3, maxY = 0;
    // Only goal boxes raise the top edge here; the resting places then raise it further, with 2
    // units of room above the frog.
    for (const auto& b : boxes)
        if (b.goal) maxY = std::max(maxY, b.max.y);
    for (const Place& p : r.places) maxY = std::max(maxY, p.at.frog.y + 2);
    // A tall tower is drawn smaller so that the picture stays one a viewer can open.
    const float scale = std::clamp(kMaxPngHeight / (maxY - minY + 3), 4.0f, 20.0f);
    // Marks stay big enough to see at any scale.
    auto atLeast = [&](float size, float pixels) { return std::max(size, pixels / scale); };
    const int w = static_cast<int>((maxX - minX) * scale), h = static_cast<int>((maxY - minY + 3) * scale);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = std::string("cannot make a picture: ") + SDL_GetError();
        return false;
    }
    auto px = [&](float x) { return static_cast<int>((x - minX) * scale); };
    // Picture rows count downwards, so y is flipped: maxY + 3 lands on row 0.
    auto py = [&](float y) { return static_cast<int>((maxY + 3 - y) * scale); };
    auto fill = [&](float x0, float y0, float x1, float y1, Uint8 cr, Uint8 cg, Uint8 cb) {
        // The flip makes y1, the upper edge, the rectangle's top. A side that rounds to nothing
        // still gets one pixel, and SDL clips whatever reaches past the picture.
        SDL_Rect rect{px(x0), py(y1), std::max(1, px(x1) - px(x0)), std::max(1, py(y0) - py(y1))};
        SDL_FillRect(s, &rect, SDL_MapRGB(s->format, cr, cg, cb));
    };
    // Later fills cover earlier ones, so the order is background, boxes, places, then the route on
    // top.
    fill(minX, minY, maxX, maxY + 3, 24, 30, 48);
    for (const auto& b : boxes) {
        if (b.goal) fill(b.min.x, b.min.y, b.max.x, b.max.y, 230, 190, 40);
        else if (b.moving) fill(b.min.x, b.min.y, b.max.x, b.max.y, 90, 160, 220);
        else fill(b.min.x, b.min.y, b.max.x, b.max.y, 150, 140, 130);
    }
    auto dot = [&](engine::Vec3 p, float size, Uint8 cr, Uint8 cg, Uint8 cb) {
        fill(p.x - size, p.y - size, p.x + size, p.y + size, cr, cg, cb);
    };
    for (std::size_t i = 0; i < r.places.size(); ++i) {
        bool trap = std::find(r.traps.begin(), r.traps.end(), static_cast<int>(i)) != r.traps.end();
        dot(r.places[i].at.frog, atLeast(0.2f, 1.5f), trap ? 230 : 80, trap ? 40 : 220, trap ? 40 : 90);
    }
    // The route: its places joined by a line of dots.
    std::vector<engine::Vec3> stops;
    // These are the spots jumps start from, so the line ends where the last jump takes off and not
    // at the goal.
    for (const RestState& st : r.routeStarts) stops.push_back(st.frog);
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // Both ends are included, which makes 41 dots for each stretch.
        for (int k = 0; k <= 40; ++k) {
            float t = static_cast<float>(k) / 40;
            engine::Vec3 a = stops[i], b = stops[i + 1];
            dot({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0}, atLeast(0.08f, 0.5f), 255, 255, 255);
        }
    }
    for (const auto& st : stops) dot(st, atLeast(0.3f, 2.0f), 255, 255, 255);
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    // The error text is fetched before the surface is freed, so that no later SDL call can replace
    // it.
    if (!ok) error = "cannot write " + file + ": " + SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

} // namespace hopspire::level
