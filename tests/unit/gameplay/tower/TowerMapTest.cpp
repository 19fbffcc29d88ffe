// The TowerMap component builds a map of the shipped catalog under its object, or nothing
// after one error line; the companion's floors follow the built map.
#include "core/GameState.h"
#include "boot/GameEngine.h"
#include "data/TableData.h"
#include "gameplay/SavePoint.h"
#include "gameplay/SavePointsManager.h"
#include "gameplay/ShuPianUnit.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using hopspire::tower::TowerMap;

struct TowerWorld : ::testing::Test {
    // The map override and the map built last are this test's alone.
    hopspire::GameStateScope gameState;
    engine::Engine e;
    engine::AssetLoader* loader = nullptr;
    engine::LogCapture log;

    void SetUp() override { start(HOPSPIRE_ASSETS_DIR); }

    void start(const std::filesystem::path& assets) {
        engine::Log::setConsole(false);
        std::string error;
        auto catalog = engine::AssetCatalog::load(assets, error);
        ASSERT_TRUE(catalog) << error;
        hopspire::GameEngineOptions setup;
        setup.catalog = std::move(*catalog);
        loader = hopspire::assembleGameEngine(e, std::move(setup)).loader;
    }

    // The play scene's tower object, asking for `map`.
    engine::SceneObject* tower(const std::string& map) {
        const std::string text =
            R"({"name": "tower", "components": [{"type": "TowerMap", "map": ")" + map + R"("}]})";
        std::string error;
        auto t = engine::TemplateAsset::parse("tower", text, error);
        EXPECT_TRUE(t) << error;
        return t ? engine::instantiate(e, *t) : nullptr;
    }
};

TEST_F(TowerWorld, DemoMapBuildsItsPiecesAndListsSavePointsInSiblingOrder) {
    engine::SceneObject* t = tower("levels/demo");
    ASSERT_TRUE(t);
    EXPECT_EQ(log.errorCount(), 0) << (log.lines().empty() ? "" : log.lines().front().text);
    ASSERT_EQ(t->children().size(), 1u);
    EXPECT_EQ(TowerMap::loaded().floors, 1);
    EXPECT_FLOAT_EQ(TowerMap::loaded().floorHeight, 160);

    engine::SceneObject* wide = t->find("map/floor1/p8");
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(wide->transform().position().x, 5);
    EXPECT_FLOAT_EQ(wide->transform().position().y, 39);
    EXPECT_FLOAT_EQ(wide->getComponent<engine::BoxCollider2D>()->size->x, 6);
    EXPECT_FLOAT_EQ(wide->find("art")->getComponent<engine::SpriteRenderer>()->size->x, 6);

    // The save record keys a save point by its index among its siblings.
    engine::SceneObject* points = t->find("map/savePoints");
    ASSERT_TRUE(points);
    auto* manager = points->getComponent<hopspire::SavePointsManager>();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->savePoints.size(), points->children().size());
    ASSERT_EQ(points->children().size(), 2u);
    for (std::size_t i = 0; i < points->children().size(); ++i) {
        auto* p = points->children()[i]->getComponent<hopspire::SavePoint>();
        ASSERT_TRUE(p);
        EXPECT_EQ(manager->savePoints[i].get(), p) << i;
    }
    EXPECT_EQ(points->children()[0]->name, "free");
    EXPECT_TRUE(points->children()[0]->getComponent<hopspire::SavePoint>()->ignoreAd);
    EXPECT_FALSE(points->children()[1]->getComponent<hopspire::SavePoint>()->ignoreAd);

    // One floor for the whole demo: the companion keeps to its first line however high.
    hopspire::TableData::init();
    EXPECT_EQ(hopspire::ShuPianUnit::floorFor(500), 1);
    e.destroy(*t);
    e.runFrame(1.0f / 60);
    EXPECT_EQ(TowerMap::loaded().floors, 0);
    EXPECT_EQ(hopspire::ShuPianUnit::floorFor(500), 4) << "without a map the table's floors are back";
}

// A save point drawn later in the editor (a higher id) comes after the others in the built
// tower, whatever its layer or place in the layer, and the manager's list follows the siblings.
TEST_F(TowerWorld, BuiltSavePointsFollowObjectIdsAndTheManagerListsThemSo) {
    std::ifstream file(std::filesystem::path(HOPSPIRE_ASSETS_DIR) / "levels/demo.json");
    auto map = nlohmann::json::parse(file);
    for (auto& o : map["layers"][0]["objects"])
        if (o["name"] == "free") o["id"] = map["nextobjectid"].get<int>();
    std::string error;
    auto tree = hopspire::tower::readTowerMap(map.dump(), "levels/demo", error);
    ASSERT_TRUE(tree) << error;
    auto t = engine::TemplateAsset::parse("levels/demo", tree->dump(), error);
    ASSERT_TRUE(t) << error;
    engine::SceneObject* built = engine::instantiate(e, *t, nullptr, &error);
    ASSERT_TRUE(built) << error;
    engine::SceneObject* points = built->find("savePoints");
    ASSERT_TRUE(points);
    auto* manager = points->getComponent<hopspire::SavePointsManager>();
    ASSERT_TRUE(manager);
    ASSERT_EQ(points->children().size(), 2u);
    EXPECT_EQ(points->children()[0]->name, "paid");
    EXPECT_EQ(points->children()[1]->name, "free");
    ASSERT_EQ(manager->savePoints.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(manager->savePoints[i].get(), points->children()[i]->getComponent<hopspire::SavePoint>()) << i;
}

TEST_F(TowerWorld, OverrideReplacesTheMapAndUnknownMapsBuildNothing) {
    TowerMap::mapOverride = "levels/nowhere";
    engine::SceneObject* t = tower("levels/demo");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->children().empty());
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("levels/nowhere")) << log.lines().front().text;
    EXPECT_TRUE(log.contains("tower")) << log.lines().front().text;
    EXPECT_EQ(TowerMap::loaded().floors, 0);

    TowerMap::mapOverride.clear();
    log.clear();
    EXPECT_TRUE(tower("levels/demo")->find("map/floor1/goal"));
    EXPECT_EQ(log.errorCount(), 0);
}

// Every object of a tree with its place and components, for comparing two builds.
std::string describeTree(const engine::SceneObject& o, const std::string& indent = "") {
    const engine::Vec3 p = o.transform().localPosition();
    std::string out = indent + o.name + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                      std::to_string(o.components().size()) + (o.activeSelf() ? "" : " off") + "\n";
    for (const auto& c : o.children()) out += describeTree(*c, indent + " ");
    return out;
}

// A map made on the loader's thread ahead of time builds the very tower the component makes
// in place; what was prepared is used once, by the next TowerMap of that map.
TEST_F(TowerWorld, APreparedMapBuildsTheTowerMadeInPlaceOnce) {
    engine::SceneObject* inPlace = tower("levels/demo");
    ASSERT_TRUE(inPlace);
    const std::string expected = describeTree(*inPlace);
    const hopspire::tower::TowerMapInfo info = TowerMap::loaded();
    e.destroy(*inPlace);
    e.runFrame(1.0f / 60);

    TowerMap::prepare(e, "levels/demo");
    EXPECT_TRUE(loader->isPrepared(TowerMap::preparedKey("levels/demo")));
    engine::SceneObject* prepared = tower("levels/demo");
    ASSERT_TRUE(prepared);
    EXPECT_EQ(describeTree(*prepared), expected);
    EXPECT_EQ(TowerMap::loaded().floors, info.floors);
    EXPECT_EQ(TowerMap::loaded().floorHeight, info.floorHeight);
    EXPECT_EQ(TowerMap::loaded().top, info.top);
    EXPECT_FALSE(loader->isPrepared(TowerMap::preparedKey("levels/demo")));
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(TowerWorld, APreparationFollowsTheOverrideAsTheBuildDoes) {
    TowerMap::mapOverride = "levels/demo";
    TowerMap::prepare(e, "levels/tower");
    EXPECT_TRUE(loader->isPrepared(TowerMap::preparedKey("levels/demo")));
    EXPECT_FALSE(loader->isPrepared(TowerMap::preparedKey("levels/tower")));
    engine::SceneObject* t = tower("levels/tower");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->find("map/floor1/goal")) << "the demo's one floor";
    EXPECT_FALSE(loader->isPrepared(TowerMap::preparedKey("levels/demo")));
    EXPECT_EQ(log.errorCount(), 0);
}

// A catalog of its own: maps that are broken, or read fine but name a piece template the
// catalog lacks (the tree fails to build).
TEST(TowerMapErrors, EachBadMapLeavesOneLineAndAnEmptyTower) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("hopspire-tower-errors-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; };
    std::ifstream demo(std::filesystem::path(HOPSPIRE_ASSETS_DIR) / "levels/demo.json");
    write("demo.json", std::string(std::istreambuf_iterator<char>(demo), {}));
    write("broken.json", "{\"type\": \"map\", ");
    write("catalog.json", R"({"assets": {
        "levels/broken": {"file": "broken.json", "kind": "text"},
        "levels/nopieces": {"file": "demo.json", "kind": "text"},
        "levels/template": {"file": "demo.json", "kind": "template"}}})");
    struct Case {
        const char* map;
        const char* says;
    };
    // Made in place or prepared on the loader's thread: the same line.
    for (Case c : {Case{"levels/broken", "levels/broken: parse error"}, Case{"levels/nopieces", "level/StartFloor"},
                   Case{"levels/template", "not a text asset"}, Case{"levels/unknown", "unknown address"}}) {
        std::string inPlace;
        for (bool prepared : {false, true}) {
            engine::Log::setConsole(false);
            engine::Engine e;
            engine::LogCapture log;
            std::string error;
            auto catalog = engine::AssetCatalog::load(dir, error);
            ASSERT_TRUE(catalog) << error;
            hopspire::GameEngineOptions setup;
            setup.catalog = std::move(*catalog);
            hopspire::assembleGameEngine(e, std::move(setup));
            if (prepared) TowerMap::prepare(e, c.map);
            auto t = engine::TemplateAsset::parse(
                "tower", std::string(R"({"name": "tower", "components": [{"type": "TowerMap", "map": ")") + c.map + "\"}]}",
                error);
            ASSERT_TRUE(t) << error;
            engine::SceneObject* built = engine::instantiate(e, *t);
            ASSERT_TRUE(built) << c.map;
            e.runFrame(1.0f / 60); // a tree that failed half-way goes at the frame's end
            EXPECT_TRUE(built->children().empty()) << c.map;
            EXPECT_EQ(log.errorCount(), 1) << c.map;
            EXPECT_TRUE(log.contains(c.says)) << c.map << ": " << (log.lines().empty() ? "" : log.lines().front().text);
            EXPECT_EQ(TowerMap::loaded().floors, 0) << c.map;
            if (log.lines().empty()) continue;
            if (!prepared) inPlace = log.lines().front().text;
            else EXPECT_EQ(log.lines().front().text, inPlace) << c.map;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
