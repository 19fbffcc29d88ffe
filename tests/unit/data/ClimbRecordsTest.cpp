#include "data/ClimbRecords.h"
#include "data/ClimbStats.h"
#include "data/GhostTrack.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>
#include "support/ScratchPath.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace hopspire {
namespace {

using Sample = GhostTrack::Sample;

// A climb's worth of samples: rests (long runs of the same step), flights with tiny and huge
// moves, a fall through zero and a sign change, both facings and every pose.
std::vector<Sample> climbSamples() {
    std::vector<Sample> out;
    Sample s{-5.0f, 0.015f, GhostTrack::pose("frog/idle", false)};
    for (int i = 0; i < 300; ++i) out.push_back(s); // waiting for the first jump
    for (int i = 0; i < 90; ++i) {
        s.x += 0.1234567f;
        s.y += 0.5f - 0.011f * static_cast<float>(i);
        s.pose = GhostTrack::pose(i < 40 ? "frog/jump" : "frog/fall", i % 2 == 0);
        out.push_back(s);
    }
    s.y = -0.0f;
    out.push_back(s);
    s.y = 1e-38f; // a denormal's bits sit far from zero's
    out.push_back(s);
    s.x = 3.0e7f;
    s.y = -712.25f;
    out.push_back(s);
    for (int i = 0; i < 1000; ++i) out.push_back(s); // longer than one run code
    for (int p = 0; p < GhostTrack::kPoseCount; ++p) {
        s.pose = GhostTrack::pose(GhostTrack::kPoseSprites[p], p % 2 == 1);
        out.push_back(s);
    }
    return out;
}

bool sameBits(const Sample& a, const Sample& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) && a.pose == b.pose;
}

TEST(GhostTrack, EveryStepComesBackBitForBitInMemoryAndThroughItsText) {
    const auto samples = climbSamples();
    GhostTrack track;
    for (const auto& s : samples) track.append(s);
    ASSERT_EQ(track.steps(), static_cast<std::int64_t>(samples.size()));

    std::string error;
    auto read = GhostTrack::fromJson(track.toJsonText(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->steps(), track.steps());
    for (const GhostTrack* t : {&track, &*read}) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            auto got = t->at(static_cast<std::int64_t>(i));
            ASSERT_TRUE(got && sameBits(*got, samples[i])) << "step " << i;
        }
        // Backwards and past the end: the reader starts over, the last step stays.
        EXPECT_TRUE(sameBits(*t->at(5), samples[5]));
        EXPECT_TRUE(sameBits(*t->at(static_cast<std::int64_t>(samples.size()) + 50), samples.back()));
    }
    // Rests cost one byte per 128 steps, flights a few bytes a step.
    EXPECT_LT(track.bytes().size(), samples.size() * 2);
    EXPECT_FALSE(GhostTrack().at(0));
}

TEST(GhostTrack, TextsThatAreNotAWholeTrackAreRefused) {
    GhostTrack track;
    for (const auto& s : climbSamples()) track.append(s);
    json good = json::parse(track.toJsonText());
    auto with = [&](const char* key, json value) {
        json j = good;
        j[key] = std::move(value);
        return j.dump();
    };
    std::string data = good["data"];
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"steps\": "},
        {"newer version", with("schemaVersion", 2)},
        {"negative steps", with("steps", -1)},
        {"more steps than the data", with("steps", good["steps"].get<std::int64_t>() + 1)},
        {"fewer steps than the data", with("steps", good["steps"].get<std::int64_t>() - 1)},
        {"not base64", with("data", "!!!!")},
        {"cut short", with("data", data.substr(0, data.size() / 2 / 4 * 4))},
        {"a repeat before the first step", with("data", "AAAA")},
        {"an unknown pose", with("data", "jwAA")}, // 0x8f: pose 7 does not exist
        {"no data", json{{"schemaVersion", 1}, {"steps", 0}}.dump()},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(GhostTrack::fromJson(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ClimbStats, SplitsCompareWithTheBestAndARestartKeepsTheBests) {
    ClimbStats s;
    EXPECT_FALSE(s.reachFloor(1, 0)); // the start is no split
    auto first = s.reachFloor(2, 50.5f);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->floor, 2);
    EXPECT_FALSE(first->delta); // nothing to compare with yet
    EXPECT_FALSE(s.reachFloor(2, 60)); // only the first time in a climb
    ASSERT_TRUE(s.reachFloor(3, 100));
    auto goal = s.finish(150, 30);
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->floor, 0);
    EXPECT_FALSE(s.finish(151, 31)); // the goal entered again
    EXPECT_EQ(s.best.finished, 1);

    s.floorAt(2).jumps = 7;
    s.climb.falls = 4;
    s.newClimb();
    EXPECT_EQ(s.climb.falls, 0);
    EXPECT_TRUE(s.climb.floors.empty());
    EXPECT_EQ(*s.best.time, 150);

    // Slower to floor 2, faster to 3 and to the goal, fewer jumps.
    auto behind = s.reachFloor(2, 52.25f);
    ASSERT_TRUE(behind && behind->delta);
    EXPECT_FLOAT_EQ(*behind->delta, 1.75f);
    auto ahead = s.reachFloor(3, 90);
    ASSERT_TRUE(ahead && ahead->delta);
    EXPECT_FLOAT_EQ(*ahead->delta, -10);
    EXPECT_GT(ahead->serial, behind->serial);
    auto best = s.finish(140, 35);
    ASSERT_TRUE(best && best->delta);
    EXPECT_FLOAT_EQ(*best->delta, -10);
    EXPECT_EQ(*s.best.time, 140);
    EXPECT_EQ(*s.best.jumps, 30); // the fewest jumps stay those of the first climb
    EXPECT_EQ(s.best.finished, 2);
    EXPECT_FLOAT_EQ(*s.best.splits[1], 50.5f);
    EXPECT_FLOAT_EQ(*s.best.splits[2], 90);
}

TEST(ClimbStats, ComeBackFromTheirTextAndRefuseBrokenOnes) {
    ClimbStats s;
    s.reachFloor(1, 0);
    s.reachFloor(2, 12.5f);
    s.floorAt(1).jumps = 3;
    s.floorAt(1).time = 12.5f;
    s.climb.falls = 2;
    s.climb.longFalls = 1;
    s.climb.biggestFall = 61;
    s.climb.heightLost = 70;
    s.climb.steps = 900;
    s.finish(18, 5);
    s.ghostOn = false;
    std::string error;
    auto back = ClimbStats::fromJson(s.toJsonText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->toJson(), s.toJson());

    const json good = s.toJson();
    auto edit = [&](auto change) {
        json j = good;
        change(j);
        return j.dump();
    };
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not an object", "[]"},
        {"newer version", edit([](json& j) { j["schemaVersion"] = 2; })},
        {"negative falls", edit([](json& j) { j["climb"]["falls"] = -3; })},
        {"falls past any counter", edit([](json& j) { j["climb"]["falls"] = 5e9; })},
        {"fractional jumps", edit([](json& j) { j["climb"]["floors"][0]["jumps"] = 1.5; })},
        {"missing figure", edit([](json& j) { j["climb"].erase("heightLost"); })},
        {"time not finite", edit([](json& j) { j["climb"]["floors"][0]["time"] = "inf"; })},
        {"negative split", edit([](json& j) { j["best"]["splits"][1] = -1; })},
        {"best time without best jumps", edit([](json& j) { j["best"]["jumps"] = nullptr; })},
        {"ghost switch not a flag", edit([](json& j) { j["ghostOn"] = 1; })},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ClimbStats::fromJson(c.text, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

class ClimbRecordsStore : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setConsole(false);
        dir = scratch::path("hopspire-climbs");
        fs::remove_all(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        engine::Log::setConsole(true);
    }
    void write(ClimbRecords& r, bool background) { ASSERT_TRUE(engine::SaveStore::open(dir)->saveAll(r.encode(background))); }
    ClimbRecords loaded(const std::string& map = {}) {
        ClimbRecords r;
        r.load(*engine::SaveStore::open(dir), map);
        return r;
    }
    // A finished climb of `steps` steps in `seconds`, its track all at x = `x`.
    static void finishClimb(ClimbRecords& r, int steps, float seconds, float x) {
        for (int i = 0; i < steps; ++i) {
            r.track.append({x, 1.5f, 0});
            ++r.stats.climb.steps;
        }
        r.finished(r.stats.finish(seconds, steps)->delta.value_or(-1) < 0);
    }
    fs::path dir;
};

TEST_F(ClimbRecordsStore, AFinishedFastestClimbLeavesItsGhostAndAllSurviveReopening) {
    ClimbRecords r;
    for (int i = 0; i < 40; ++i) {
        r.track.append({static_cast<float>(i), 1.5f, 0});
        ++r.stats.climb.steps;
    }
    r.stats.finish(0.8f, 2);
    r.finished(true);
    write(r, true);
    ClimbRecords back;
    back.load(*engine::SaveStore::open(dir));
    EXPECT_EQ(back.ghost.steps(), 40);
    EXPECT_EQ(back.ghost.at(39)->x, 39.0f);
    EXPECT_EQ(*back.stats.best.time, 0.8f);
    // Landings do not write the growing track; a pause or quit does.
    EXPECT_EQ(back.track.steps(), 0);
    EXPECT_FALSE(back.trackWhole);
    write(r, false);
    back.load(*engine::SaveStore::open(dir));
    EXPECT_EQ(back.track.steps(), 40);
    EXPECT_TRUE(back.trackWhole);

    // A slower climb keeps the ghost it has; one whose track has a gap cannot leave one.
    back.newClimb();
    back.track.append({7, 7, 0});
    back.finished(false);
    EXPECT_EQ(back.ghost.at(0)->x, 0.0f);
    back.trackWhole = false;
    back.finished(true);
    EXPECT_EQ(back.ghost.steps(), 40);
}

// Each map has its own stats, ghost and track: a practice map's bests never mix with the
// tower's, in either direction, and both survive reopening.
TEST_F(ClimbRecordsStore, TwoMapsKeepSeparateBestsAndGhosts) {
    ClimbRecords demo = loaded("levels/demo");
    EXPECT_EQ(demo.map(), "levels/demo");
    finishClimb(demo, 30, 0.6f, 3);
    write(demo, false);
    ClimbRecords tower = loaded();
    EXPECT_EQ(tower.map(), ClimbRecords::kHomeMap);
    EXPECT_EQ(tower.stats.best.finished, 0) << "the tower got the practice map's bests";
    EXPECT_TRUE(tower.ghost.empty());
    // Slower than the practice climb, yet the tower's first best.
    finishClimb(tower, 50, 1.0f, 7);
    write(tower, false);

    for (const auto& [map, time, steps, x] : {std::tuple{"levels/demo", 0.6f, 30, 3.0f}, {"", 1.0f, 50, 7.0f}}) {
        SCOPED_TRACE(map);
        ClimbRecords back = loaded(map);
        EXPECT_EQ(back.stats.best.time, time);
        EXPECT_EQ(back.stats.best.finished, 1);
        EXPECT_EQ(back.ghost.steps(), steps);
        EXPECT_EQ(back.ghost.at(0)->x, x);
        EXPECT_EQ(back.track.steps(), steps);
    }
    auto store = engine::SaveStore::open(dir);
    EXPECT_EQ(store->keys(ClimbRecords::kStats.table), (std::vector<std::string>{"levels/demo", "levels/tower"}));
}

// What an older build kept (the plain keys of the record's table, its only map being the tower)
// reads as the tower's, and only the tower's; the next save gives the tower rows of its own,
// which are what is read from then on. The old rows stay as they were.
TEST_F(ClimbRecordsStore, OldRowsReadAsTheTowersUntilItHasItsOwn) {
    ClimbRecords old;
    finishClimb(old, 40, 0.8f, 5);
    const std::string oldStats = old.stats.toJsonText();
    {
        auto store = engine::SaveStore::open(dir);
        ASSERT_TRUE(store->save(ClimbRecords::kStats.oldKey, oldStats));
        ASSERT_TRUE(store->save(ClimbRecords::kGhost.oldKey, old.ghost.toJsonText()));
        ASSERT_TRUE(store->save(ClimbRecords::kTrack.oldKey, old.track.toJsonText()));
    }
    ClimbRecords demo = loaded("levels/demo");
    EXPECT_EQ(demo.stats.best.finished, 0);
    EXPECT_TRUE(demo.ghost.empty());

    ClimbRecords tower = loaded();
    EXPECT_EQ(tower.stats.best.time, 0.8f);
    EXPECT_EQ(tower.ghost.steps(), 40);
    EXPECT_EQ(tower.track.steps(), 40);
    EXPECT_TRUE(tower.trackWhole);
    // A landing's save writes what the tower has no row of yet (the track waits for a pause).
    const auto landing = tower.encode(true);
    ASSERT_EQ(landing.size(), 2u);
    EXPECT_EQ(landing[1].table, ClimbRecords::kGhost.table);
    ASSERT_TRUE(engine::SaveStore::open(dir)->saveAll(landing));
    tower.newClimb();
    tower.stats.climb.falls = 3;
    write(tower, false);

    ClimbRecords back = loaded();
    EXPECT_EQ(back.stats.climb.falls, 3) << "the old row was read again";
    EXPECT_EQ(back.stats.best.time, 0.8f);
    EXPECT_EQ(back.ghost.steps(), 40);
    EXPECT_EQ(back.track.steps(), 0);
    EXPECT_EQ(engine::SaveStore::open(dir)->load(ClimbRecords::kStats.oldKey).value_or(""), oldStats);
}

TEST_F(ClimbRecordsStore, ARowThatCannotBeReadIsKeptAsideAndTheRestStartFromDefaults) {
    const std::string badStats = R"({"schemaVersion":1,"climb":{"falls":-2}})";
    const std::string badGhost = R"({"schemaVersion":1,"steps":3,"data":"gAAA"})";
    ClimbRecords old;
    finishClimb(old, 40, 0.8f, 5);
    {
        auto store = engine::SaveStore::open(dir);
        ASSERT_TRUE(store->save(ClimbRecords::kStats.table, ClimbRecords::kHomeMap, badStats));
        ASSERT_TRUE(store->save(ClimbRecords::kGhost.table, ClimbRecords::kHomeMap, badGhost));
        // An older build's ghost, which must not come back in place of the unreadable one.
        ASSERT_TRUE(store->save(ClimbRecords::kGhost.oldKey, old.ghost.toJsonText()));
    }
    ClimbRecords r = loaded();
    EXPECT_EQ(r.stats.toJson(), ClimbStats().toJson());
    EXPECT_TRUE(r.ghost.empty());
    auto store = engine::SaveStore::open(dir);
    EXPECT_FALSE(store->exists(ClimbRecords::kStats.table, ClimbRecords::kHomeMap));
    const std::string aside = std::string(ClimbRecords::kHomeMap) + ".corrupt.1";
    EXPECT_EQ(store->load(ClimbRecords::kStats.table, aside).value_or(""), badStats);
    EXPECT_EQ(store->load(ClimbRecords::kGhost.table, aside).value_or(""), badGhost);
    // What was kept aside is never written over by the next save, nor read again.
    write(r, true);
    EXPECT_EQ(engine::SaveStore::open(dir)->load(ClimbRecords::kStats.table, aside).value_or(""), badStats);
    EXPECT_TRUE(loaded().ghost.empty());
}

// The home map is the one the play scene builds when no other is asked for.
TEST(ClimbRecordsHome, IsThePlaySceneOwnMap) {
    std::ifstream file(fs::path(HOPSPIRE_ASSETS_DIR) / "templates/GameScene.json");
    ASSERT_TRUE(file);
    std::vector<std::string> maps;
    std::function<void(const json&)> walk = [&](const json& j) {
        if (j.is_object() && j.value("type", "") == "TowerMap") maps.push_back(j.value("map", ""));
        if (j.is_structured())
            for (const auto& v : j) walk(v);
    };
    walk(json::parse(file));
    EXPECT_EQ(maps, std::vector<std::string>{ClimbRecords::kHomeMap});
}

} // namespace
} // namespace hopspire
