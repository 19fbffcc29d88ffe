#include "gameplay/level/ClimbRoute.h"
#include "gameplay/level/LevelCheck.h"
#include "gameplay/level/LevelReport.h"
#include "gameplay/level/LevelWorld.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

namespace {

using namespace hopspire::level;

nlohmann::json readJson(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The play scene's tower, checked once for every test here that needs it. The world goes
// again at once: its engine must not outlive the check (one engine per process).
struct DemoCheck {
    bool built = false;
    std::string tower;
    CheckResult result;
    CheckOptions options;
    std::string error;
};
const DemoCheck& demo() {
    static const DemoCheck d = [] {
        DemoCheck c;
        engine::Log::setConsole(false);
        auto world = LevelWorld::fromCatalog(HOPSPIRE_ASSETS_DIR, "GameScene", c.error);
        if (world) {
            c.built = true;
            c.tower = world->towerName();
            c.result = checkLevel(*world, kFrogStart, c.options);
        }
        engine::Log::setConsole(true);
        return c;
    }();
    return d;
}

TEST(LevelCheck, DemoTowerReachesTheGoalWithoutTraps) {
    const DemoCheck& d = demo();
    ASSERT_TRUE(d.built) << d.error;
    const CheckResult& r = d.result;
    std::cout << describe(r);
    RecordProperty("places", static_cast<int>(r.places.size()));
    RecordProperty("route_jumps", static_cast<int>(r.route.size()));
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.goalReachable);
    EXPECT_TRUE(r.traps.empty()) << describe(r);
    EXPECT_TRUE(passes(r));
    // Ten ledges lie between the floor and the goal: the route cannot be shorter than a
    // handful of jumps, and every place along it has a way on.
    EXPECT_TRUE(r.routeComplete);
    EXPECT_GE(r.places[static_cast<std::size_t>(r.start)].toGoal, 5);
    EXPECT_EQ(r.routePlaces.size() + 1, r.route.size());
    for (int p : r.routePlaces) {
        ASSERT_GE(p, 0);
        EXPECT_GT(r.places[static_cast<std::size_t>(p)].toGoal, 0);
    }
}

// The route replayed from the start in a world of its own: every jump starts where the one
// before really came to rest, so it must end in the goal.
TEST(LevelCheck, TheRouteReplayedFromTheStartReachesTheGoal) {
    const DemoCheck& d = demo();
    ASSERT_TRUE(d.built && d.result.routeComplete) << d.error;
    std::string error;
    auto world = LevelWorld::fromCatalog(HOPSPIRE_ASSETS_DIR, "GameScene", error);
    ASSERT_TRUE(world) << error;
    Landing at = world->settle(kFrogStart);
    for (std::size_t i = 0; i < d.result.route.size(); ++i) {
        ASSERT_EQ(at.kind, Landing::Kind::Rest) << "jump " << i;
        if (i > 0) {
            EXPECT_EQ(keyOf(at.support, at.localX, d.options.slotWidth), d.result.routeLandings[i - 1]);
        }
        at = world->jump(at.at, d.result.route[i]);
    }
    EXPECT_EQ(at.kind, Landing::Kind::Goal);
}

TEST(LevelCheck, AClosedWellIsATrapAndTheGoalIsOutOfReach) {
    std::string error;
    auto world = LevelWorld::create(HOPSPIRE_ASSETS_DIR, readJson(HOPSPIRE_TEST_DATA "/climber/well.json"), error);
    ASSERT_TRUE(world) << error;
    CheckOptions options;
    options.chargeStep = 3;
    // Set down inside the well.
    CheckResult r = checkLevel(*world, {0, 0, 0}, options);
    ASSERT_GE(r.start, 0);
    EXPECT_FALSE(r.goalReachable);
    EXPECT_FALSE(passes(r));
    EXPECT_EQ(r.traps.size(), r.places.size());
    EXPECT_TRUE(r.route.empty());
    // Whatever the charge, the frog comes down on the well's floor.
    for (const Place& p : r.places) EXPECT_EQ(p.key.support, "Well/floor");
    EXPECT_NE(describe(r).find("goal reachable: no"), std::string::npos);
}

TEST(LevelCheck, BadTowersAreRefusedWithAReason) {
    struct Case {
        const char* name;
        nlohmann::json tower;
        const char* reason;
    };
    const Case cases[] = {
        {"not an object", nlohmann::json::array({1, 2}), "not a JSON object"},
        {"unknown piece", {{"name", "T"}, {"children", {{{"template", "level/NoSuchPiece"}}}}}, "NoSuchPiece"},
        {"no goal", {{"name", "T"}, {"children", {{{"template", "level/Platform"}}}}}, "no goal"},
    };
    engine::Log::setConsole(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto world = LevelWorld::create(HOPSPIRE_ASSETS_DIR, c.tower, error);
        EXPECT_FALSE(world);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(LevelWorld::fromCatalog(HOPSPIRE_ASSETS_DIR, "NoSuchTower", error));
    EXPECT_NE(error.find("NoSuchTower"), std::string::npos) << error;
    engine::Log::setConsole(true);
}

} // namespace
