// --level picks the tower map the play scene builds, and refuses what is not a map.
#include "core/GameState.h"
#include "app/Options.h"
#include "gameplay/tower/TowerMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

hopspire::app::Options parse(std::vector<std::string> args) {
    args.insert(args.begin(), "hopspire");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    hopspire::app::Options o;
    EXPECT_FALSE(hopspire::app::parseOptions(static_cast<int>(argv.size()), argv.data(), o));
    return o;
}

TEST(LevelOption, OnlyAMapOfTheCatalogReachesThePlayScene) {
    using hopspire::tower::TowerMap;
    hopspire::GameStateScope gameState; // the override this test sets is its own
    EXPECT_TRUE(hopspire::app::applyLevel(parse({}), HOPSPIRE_ASSETS_DIR));
    EXPECT_EQ(TowerMap::mapOverride, "") << "no --level keeps the scene's own map";

    for (const char* refused : {"levels/nowhere", "level/Platform"}) {
        auto o = parse({"--level", refused});
        EXPECT_EQ(o.level, refused);
        EXPECT_FALSE(hopspire::app::applyLevel(o, HOPSPIRE_ASSETS_DIR)) << refused;
        EXPECT_EQ(TowerMap::mapOverride, "") << refused;
    }
    EXPECT_TRUE(hopspire::app::applyLevel(parse({"--level", "levels/demo"}), HOPSPIRE_ASSETS_DIR));
    EXPECT_EQ(TowerMap::mapOverride, "levels/demo");
}

} // namespace
