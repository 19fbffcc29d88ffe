// Routes kept between runs: the kept route is the planned one, it is what a later plan of the
// same files returns, and anything that could change the route (the map, a piece's template)
// or a file that does not read back leads to planning afresh.
#include "level/ClimbRoute.h"
#include "level/RouteCache.h"
#include "platform/core/Log.h"
#include "support/PlannedRoute.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using hopspire::level::ClimbRoute;
using hopspire::level::planClimb;
using hopspire::level::RouteCache;

constexpr const char* kDemo = "levels/demo";

struct Folder {
    fs::path path;
    explicit Folder(const std::string& name) {
        // The process id: another checkout may run the same test at the same time.
        path = fs::temp_directory_path() /
               ("hopspire-routes-" + name + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

class RouteCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::Log::setConsole(false);
        std::string error;
        // Planned once for the run (and kept apart from the folders these tests use).
        planned_ = support::plannedRoute(kDemo, error);
        ASSERT_TRUE(planned_) << error;
    }
    static void TearDownTestSuite() {
        planned_.reset();
        engine::Log::setConsole(true);
    }
    static inline std::optional<ClimbRoute> planned_;
};

TEST_F(RouteCacheTest, AKeptRouteReadsBackAsThePlannedOneAndIsWhatTheNextPlanReturns) {
    Folder cache("kept");
    std::string error;
    auto first = planClimb(HOPSPIRE_ASSETS_DIR, "GameScene", error, kDemo, cache.path);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(*first, *planned_);
    const std::string key = RouteCache::keyFor(HOPSPIRE_ASSETS_DIR, "GameScene", kDemo);
    ASSERT_FALSE(key.empty());
    auto kept = RouteCache(cache.path).find(key);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, *planned_);

    // The next plan takes the kept file: one marked by hand comes back with its mark.
    ClimbRoute marked = *planned_;
    marked.tower = "marked";
    ASSERT_TRUE(RouteCache(cache.path).keep(key, marked));
    auto again = planClimb(HOPSPIRE_ASSETS_DIR, "GameScene", error, kDemo, cache.path);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->tower, "marked");
}

TEST_F(RouteCacheTest, AnythingThatCouldChangeTheRouteGivesAnotherKey) {
    Folder copy("assets");
    const fs::path assets = copy.path / "assets";
    fs::copy(HOPSPIRE_ASSETS_DIR, assets, fs::copy_options::recursive);
    const std::string base = RouteCache::keyFor(assets, "GameScene", kDemo);
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(RouteCache::keyFor(assets, "GameScene", kDemo), base);
    EXPECT_NE(RouteCache::keyFor(assets, "GameScene", "levels/tower"), base);

    auto edit = [&](const fs::path& file, const std::function<void(nlohmann::json&)>& change) {
        std::ifstream in(assets / file);
        nlohmann::json j = nlohmann::json::parse(in);
        in.close();
        change(j);
        std::ofstream(assets / file) << j.dump(1);
    };
    struct Case {
        const char* what;
        fs::path file;
        std::function<void(nlohmann::json&)> change;
    };
    const Case cases[] = {
        {"a ledge of the map moved", "levels/demo.json",
         [](nlohmann::json& j) {
             for (auto& layer : j["layers"])
                 for (auto& o : layer["objects"])
                     if (o["type"] == "Platform") {
                         o["x"] = o["x"].get<double>() + 16;
                         return;
                     }
         }},
        {"the frog's template changed", "templates/CharacterUnit.json", [](nlohmann::json& j) { j["edited"] = 1; }},
        {"a piece's template changed", "templates/level/Platform.json", [](nlohmann::json& j) { j["edited"] = 1; }},
    };
    std::string previous = base;
    for (const Case& c : cases) {
        edit(c.file, c.change);
        const std::string now = RouteCache::keyFor(assets, "GameScene", kDemo);
        EXPECT_FALSE(now.empty()) << c.what;
        EXPECT_NE(now, previous) << c.what;
        previous = now;
    }
    // A map changed for real is planned afresh: its route is not the old map's.
    Folder cache("changed");
    std::string error;
    ASSERT_TRUE(RouteCache(cache.path).keep(base, *planned_));
    edit("templates/CharacterUnit.json", [](nlohmann::json& j) { j.erase("edited"); });
    edit("templates/level/Platform.json", [](nlohmann::json& j) { j.erase("edited"); });
    auto fresh = planClimb(assets, "GameScene", error, kDemo, cache.path);
    ASSERT_TRUE(fresh) << error;
    EXPECT_NE(*fresh, *planned_);
}

TEST_F(RouteCacheTest, AFileThatDoesNotReadBackIsPlannedAfresh) {
    Folder cache("broken");
    const std::string key = RouteCache::keyFor(HOPSPIRE_ASSETS_DIR, "GameScene", kDemo);
    ASSERT_TRUE(RouteCache(cache.path).keep(key, *planned_));
    fs::path file;
    for (const auto& e : fs::directory_iterator(cache.path)) file = e.path();
    ASSERT_FALSE(file.empty());
    const auto size = fs::file_size(file);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"cut short", [&] { fs::resize_file(file, size / 2); }},
        {"empty", [&] { fs::resize_file(file, 0); }},
        {"not a route", [&] { std::ofstream(file, std::ios::trunc) << "HSRT not a route at all"; }},
    };
    for (const Case& c : cases) {
        c.damage();
        EXPECT_FALSE(RouteCache(cache.path).find(key)) << c.what;
        std::string error;
        auto route = planClimb(HOPSPIRE_ASSETS_DIR, "GameScene", error, kDemo, cache.path);
        ASSERT_TRUE(route) << c.what << ": " << error;
        EXPECT_EQ(*route, *planned_) << c.what;
        // Planned afresh and kept whole again.
        auto kept = RouteCache(cache.path).find(key);
        ASSERT_TRUE(kept) << c.what;
        EXPECT_EQ(*kept, *planned_) << c.what;
    }
}

} // namespace
