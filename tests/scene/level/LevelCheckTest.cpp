#include "level/ClimbRoute.h"
#include "level/LevelCheck.h"
#include "level/LevelReport.h"
#include "level/JumpSimulator.h"
#include "level/WorkerPool.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <unistd.h>

namespace {

using namespace hopspire::level;

nlohmann::json readJson(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The play scene with the game's tower map. ctest runs each test in a process of its own, so
// the whole check and the replay of its route are one test: the check is what takes time.
constexpr const char* kTowerMap = "levels/tower";

TEST(LevelCheckTower, TheGoalIsReachableFromTheStartWithoutTrapsAndTheRouteGetsThere) {
    CheckResult r;
    CheckOptions options;
    {
        // The world goes again at once: its engine must not outlive the check (one engine per
        // process), and the replay below builds a world of its own.
        std::string error;
        engine::Log::setConsole(false);
        auto world = JumpSimulator::fromCatalog(HOPSPIRE_ASSETS_DIR, "GameScene", error, kTowerMap);
        engine::Log::setConsole(true);
        ASSERT_TRUE(world) << error;
        r = checkLevel(*world, kFrogStart, options);
    }
    std::cout << describe(r);
    RecordProperty("places", static_cast<int>(r.places.size()));
    RecordProperty("simulations", r.simulations);
    RecordProperty("route_jumps", static_cast<int>(r.route.size()));
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.goalReachable);
    EXPECT_TRUE(r.traps.empty()) << describe(r);
    EXPECT_TRUE(passes(r));
    // Five floors of ledges lie between the start and the goal, and every place along the
    // route has a way on.
    ASSERT_TRUE(r.routeComplete);
    EXPECT_GE(r.places[static_cast<std::size_t>(r.start)].toGoal, 50);
    EXPECT_EQ(r.routePlaces.size() + 1, r.route.size());
    for (int p : r.routePlaces) {
        ASSERT_GE(p, 0);
        EXPECT_GT(r.places[static_cast<std::size_t>(p)].toGoal, 0);
    }
    // The map is built where the game builds it, so the climber finds the same ledges.
    for (const Place& p : r.places)
        EXPECT_EQ(p.key.support.rfind("GameScene/tower/map/", 0), 0u) << p.key.support;

    // The route replayed from the start, one jump after the other in this process: every jump
    // starts where the one before really came to rest, so it must end in the goal, as it did
    // when the jumps were shared out over the workers.
    std::string error;
    engine::Log::setConsole(false);
    auto world = JumpSimulator::fromCatalog(HOPSPIRE_ASSETS_DIR, "GameScene", error, kTowerMap);
    engine::Log::setConsole(true);
    ASSERT_TRUE(world) << error;
    Landing at = world->settle(kFrogStart);
    for (std::size_t i = 0; i < r.route.size(); ++i) {
        ASSERT_EQ(at.kind, Landing::Kind::Rest) << "jump " << i;
        if (i > 0) {
            EXPECT_EQ(keyOf(at.support, at.localX, options.slotWidth), r.routeLandings[i - 1]);
        }
        at = world->jump(at.at, r.route[i]);
    }
    EXPECT_EQ(at.kind, Landing::Kind::Goal);
}

// A small tower whose ledges are far apart: from the top ledge most charges fall past the
// moving and crumbling ledges below, which are left out when a jump starts up there.
struct Drop {
    static nlohmann::json tower() { return readJson(HOPSPIRE_TEST_DATA "/climber/drop.json"); }
    static constexpr engine::Vec3 kTop{4, 31.5f, 0};
};

// Every charge to both sides from the floor and from the top ledge, simulated with only the
// part of the tower near the frog and with all of it: the landings must agree. Both start
// from the same moment, the moving ledge included (a left-out part keeps the phase it had).
TEST(LevelCheck, JumpsLandAsTheyDoWithTheWholeTowerBuilt) {
    engine::Log::setConsole(false);
    std::string error;
    std::vector<RestState> starts;
    std::vector<Landing> got[2];
    for (int whole : {1, 0}) {
        auto world = JumpSimulator::create(HOPSPIRE_ASSETS_DIR, Drop::tower(), error);
        ASSERT_TRUE(world) << error;
        world->setWholeTower(whole == 1);
        if (whole == 1) {
            for (engine::Vec3 start : {kFrogStart, Drop::kTop}) {
                Landing from = world->settle(start);
                ASSERT_EQ(from.kind, Landing::Kind::Rest);
                ASSERT_FALSE(from.at.movers.empty());
                starts.push_back(from.at);
            }
        }
        for (const RestState& from : starts)
            for (bool right : {false, true})
                for (int hold = 0; hold <= 62; hold += 2) got[whole].push_back(world->jump(from, {right, hold}));
        if (whole == 0) {
            // Charges from the top did fall past the parts left out, or this shows nothing.
            EXPECT_GT(world->widened(), 0);
        }
    }
    engine::Log::setConsole(true);
    ASSERT_EQ(got[0].size(), got[1].size());
    int fellPastTheMover = 0;
    for (std::size_t i = 0; i < got[0].size(); ++i) {
        SCOPED_TRACE(i);
        const Landing &a = got[0][i], &b = got[1][i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.support, b.support) << "at " << a.at.frog.x << ", " << a.at.frog.y;
        EXPECT_NEAR(a.at.frog.x, b.at.frog.x, 1e-3);
        EXPECT_NEAR(a.at.frog.y, b.at.frog.y, 1e-3);
        EXPECT_EQ(a.at.step, b.at.step);
        if (i >= got[0].size() / 2 && a.at.frog.y < 8) ++fellPastTheMover;
    }
    EXPECT_GT(fellPastTheMover, 0);
}

// The mover of the drop tower shuttles on legs of 4 units at 1.5 units a second; it turns
// once within a hundredth of a leg's end, and the next leg starts from where it turned.
struct Shuttle {
    static constexpr float kLeftEnd = -7, kRightEnd = -3, kLeg = 4, kPerStep = 1.5f * 0.02f;
    float x;
    float dir;
    float end = dir > 0 ? kRightEnd : kLeftEnd;
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            const float gap = std::fabs(end - x);
            x = gap <= kPerStep ? end : x + dir * kPerStep;
            if (std::fabs(end - x) <= 0.01f) {
                dir = -dir;
                end = x + dir * kLeg;
            }
        }
    }
};

MoverPhase* moverOf(RestState& s) {
    for (MoverPhase& m : s.movers)
        if (m.path.size() >= 6 && m.path.compare(m.path.size() - 6, 6, "/mover") == 0) return &m;
    return nullptr;
}

// A jump starts from a moment in the middle of things: the moving ledge goes on from where it
// was and the way it was heading, turning at the end of its leg, and a frog it carries moves
// with it from the first step. Jumps on the tower are timed by both, and a ledge that set off
// afresh, or a frog left behind for a step, lands them elsewhere than the game does.
TEST(LevelCheck, AJumpGoesOnFromTheMomentItStartsFrom) {
    engine::Log::setConsole(false);
    std::string error;
    auto world = JumpSimulator::create(HOPSPIRE_ASSETS_DIR, Drop::tower(), error);
    ASSERT_TRUE(world) << error;
    const Landing floor = world->settle(kFrogStart);
    ASSERT_EQ(floor.kind, Landing::Kind::Rest);

    struct Case {
        const char* name;
        float x, dir;
        int wait;
    };
    const Case cases[] = {
        {"mid leg, heading back to the start", -5, -1, 30},
        {"mid leg, heading away from the start", -5, 1, 30},
        {"about to turn at the start", -6.8f, -1, 30},
        {"about to turn at the far end", -3.1f, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestState from = floor.at;
        MoverPhase* m = moverOf(from);
        ASSERT_TRUE(m);
        m->position.x = c.x;
        m->dir = c.dir;
        m->target = {c.dir > 0 ? Shuttle::kRightEnd : Shuttle::kLeftEnd, m->position.y, 0};
        // A tap on the floor, well below the ledge.
        Landing l = world->jump(from, {true, 0, c.wait});
        ASSERT_EQ(l.kind, Landing::Kind::Rest);
        MoverPhase* after = moverOf(l.at);
        ASSERT_TRUE(after);
        Shuttle expected{c.x, c.dir};
        expected.run(l.at.step - from.step);
        EXPECT_NEAR(after->position.x, expected.x, 1e-3);
        EXPECT_EQ(after->dir > 0, expected.dir > 0);
    }

    // The frog comes to rest on the ledge and is carried by it; standing still, it keeps its
    // place on the ledge until it presses.
    const Landing riding = world->settle({-6.5f, 9.5f, 0});
    ASSERT_EQ(riding.kind, Landing::Kind::Rest);
    ASSERT_NE(riding.support.find("mover"), std::string::npos) << riding.support;
    EXPECT_NE(riding.at.carrier.find("mover"), std::string::npos) << riding.at.carrier;
    RestState from = riding.at;
    const MoverPhase* m = moverOf(from);
    ASSERT_TRUE(m);
    constexpr int kWait = 20;
    Shuttle ledge{m->position.x, m->dir};
    ledge.run(kWait);
    engine::LogCapture log;
    world->setTrace(true);
    world->jump(from, {true, 0, kWait});
    world->setTrace(false);
    engine::Log::setConsole(true);
    float pressX = 0;
    int presses = 0;
    for (const auto& line : log.lines())
        if (std::sscanf(line.text.c_str(), "trace: press right hold 0 at (%f", &pressX) == 1) ++presses;
    ASSERT_EQ(presses, 1);
    EXPECT_NEAR(pressX - ledge.x, from.frog.x - m->position.x, 1e-3);
}

// The jumps are shared out over worker processes; the places, their numbers, their jumps and
// the route must not depend on how many there are.
TEST(LevelCheck, TheFiguresDoNotDependOnTheNumberOfWorkers) {
    engine::Log::setConsole(false);
    std::string results[2];
    int workers[2] = {1, 3};
    for (int k = 0; k < 2; ++k) {
        std::string error;
        auto world = JumpSimulator::create(HOPSPIRE_ASSETS_DIR, Drop::tower(), error);
        ASSERT_TRUE(world) << error;
        CheckOptions options;
        options.chargeStep = 5;
        options.workers = workers[k];
        CheckResult r = checkLevel(*world, Drop::kTop, options);
        EXPECT_EQ(world->workers(), workers[k]);
        ASSERT_GT(r.places.size(), 3u);
        std::cout << workers[k] << " worker(s): " << r.places.size() << " places, " << r.simulations << " jumps\n";
        nlohmann::json j = toJson(r, options);
        nlohmann::json edges = nlohmann::json::array();
        for (const Place& p : r.places)
            for (const Edge& e : p.edges) edges.push_back({e.jump.right, e.jump.holdSteps, e.to});
        j["edges"] = edges;
        results[k] = j.dump();
    }
    engine::Log::setConsole(true);
    EXPECT_EQ(results[0], results[1]);
}

TEST(LevelCheck, AClosedWellIsATrapAndTheGoalIsOutOfReach) {
    std::string error;
    auto world = JumpSimulator::create(HOPSPIRE_ASSETS_DIR, readJson(HOPSPIRE_TEST_DATA "/climber/well.json"), error);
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
    const std::string text = describe(r);
    EXPECT_NE(text.find("goal reachable: no"), std::string::npos);
    EXPECT_NE(text.find("trap: Well/floor at x"), std::string::npos) << text;
}

TEST(LevelCheck, BadTowersAreRefusedWithAReason) {
    struct Case {
        const char* name;
        nlohmann::json tower;
        const char* reason;
    };
    auto mapNode = [](nlohmann::json map) {
        nlohmann::json c{{"type", "TowerMap"}};
        if (!map.is_null()) c["map"] = std::move(map);
        return nlohmann::json{{"name", "T"}, {"children", {{{"name", "tower"}, {"components", {c}}}}}};
    };
    const Case cases[] = {
        {"not an object", nlohmann::json::array({1, 2}), "not a JSON object"},
        {"unknown piece", {{"name", "T"}, {"children", {{{"template", "level/NoSuchPiece"}}}}}, "NoSuchPiece"},
        {"no goal", {{"name", "T"}, {"children", {{{"template", "level/Platform"}}}}}, "no goal"},
        {"map not in the catalog", mapNode("levels/nosuch"), "levels/nosuch"},
        {"map of another kind", mapNode("CharacterUnit"), "not text"},
        {"map without an address", mapNode(nullptr), "no map address"},
    };
    engine::Log::setConsole(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto world = JumpSimulator::create(HOPSPIRE_ASSETS_DIR, c.tower, error);
        EXPECT_FALSE(world);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(JumpSimulator::fromCatalog(HOPSPIRE_ASSETS_DIR, "NoSuchTower", error));
    EXPECT_NE(error.find("NoSuchTower"), std::string::npos) << error;
    // A map asked for by name needs a node to read it into.
    error.clear();
    EXPECT_FALSE(JumpSimulator::fromCatalog(HOPSPIRE_ASSETS_DIR, "CharacterUnit", error, "levels/demo"));
    EXPECT_NE(error.find("no TowerMap node"), std::string::npos) << error;
    engine::Log::setConsole(true);
}

// A map or tower past the bound of an asset is refused before it is read: a file of a
// catalog the checker did not write could be anything (sparse files stand in for huge ones).
TEST(LevelCheck, MapsAndTowersPastTheAssetBoundAreRefusedUnread) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hopspire-levelcheck-bound-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "catalog.json") << R"({"assets": {
        "levels/huge": {"file": "huge.json", "kind": "text"},
        "HugeTower": {"file": "tower.json", "kind": "template"}}})";
    for (const char* f : {"huge.json", "tower.json"}) {
        std::ofstream(dir / f) << "{}";
        fs::resize_file(dir / f, 33u << 20);
    }
    engine::Log::setConsole(false);
    nlohmann::json tower{{"name", "T"},
                         {"children", {{{"name", "tower"}, {"components", {{{"type", "TowerMap"}, {"map", "levels/huge"}}}}}}}};
    std::string error;
    EXPECT_FALSE(JumpSimulator::create(dir.string(), tower, error));
    EXPECT_NE(error.find("map \"levels/huge\""), std::string::npos) << error;
    EXPECT_NE(error.find("larger than the 32 MiB"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(JumpSimulator::fromCatalog(dir.string(), "HugeTower", error));
    EXPECT_NE(error.find("template \"HugeTower\""), std::string::npos) << error;
    EXPECT_NE(error.find("larger than the 32 MiB"), std::string::npos) << error;
    engine::Log::setConsole(true);
    fs::remove_all(dir);
}

// Workers are copies of the game's process, log file and all: what they log must not go into
// the game's file between the game's own lines.
TEST(WorkerPool, WorkersWriteNothingIntoTheGamesLog) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("hopspire-worker-log-" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(engine::Log::toFile(file.string()));
    engine::Log::setConsole(false);
    engine::Log::info("game: before the workers");
    std::vector<std::string> answers;
    std::string error;
    {
        WorkerPool pool(2, [](const std::string& request) {
            engine::Log::info("worker: " + request);
            engine::Log::error("worker error: " + request);
            return "done " + request;
        });
        ASSERT_EQ(pool.size(), 2);
        ASSERT_TRUE(pool.run({"a", "b", "c", "d"}, answers, error)) << error;
    }
    engine::Log::info("game: after the workers");
    engine::Log::flush();
    engine::Log::setConsole(true);
    EXPECT_EQ(answers, (std::vector<std::string>{"done a", "done b", "done c", "done d"}));
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "[info] game: before the workers\n[info] game: after the workers\n");
    fs::remove(file);
}

// A map given by name replaces the play scene's own: the demo map is a far smaller tower.
TEST(LevelCheck, AMapGivenByNameIsTheOneChecked) {
    engine::Log::setConsole(false);
    std::string error;
    auto world = JumpSimulator::fromCatalog(HOPSPIRE_ASSETS_DIR, "GameScene", error, "levels/demo");
    engine::Log::setConsole(true);
    ASSERT_TRUE(world) << error;
    float top = 0;
    for (const auto& b : world->boxes())
        if (b.goal) top = std::max(top, b.max.y);
    EXPECT_GT(top, 20);
    EXPECT_LT(top, 100);
}

} // namespace
