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
#include <limits>
#include <vector>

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
        dir = fs::temp_directory_path() /
              ("hopspire-climbs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        engine::Log::setConsole(true);
    }
    void write(ClimbRecords& r, bool background) {
        auto store = engine::SaveStore::open(dir);
        for (const auto& [key, text] : r.encode(background)) ASSERT_TRUE(store->save(key, text));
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

TEST_F(ClimbRecordsStore, ARowThatCannotBeReadIsKeptAsideAndTheRestStartFromDefaults) {
    {
        auto store = engine::SaveStore::open(dir);
        ASSERT_TRUE(store->save(ClimbStats::kKey, R"({"schemaVersion":1,"climb":{"falls":-2}})"));
        ASSERT_TRUE(store->save(GhostTrack::kKey, R"({"schemaVersion":1,"steps":3,"data":"gAAA"})"));
    }
    ClimbRecords r;
    r.load(*engine::SaveStore::open(dir));
    EXPECT_EQ(r.stats.toJson(), ClimbStats().toJson());
    EXPECT_TRUE(r.ghost.empty());
    auto store = engine::SaveStore::open(dir);
    EXPECT_FALSE(store->exists(ClimbStats::kKey));
    EXPECT_EQ(store->load("ClimbStats.corrupt.1").value_or(""), R"({"schemaVersion":1,"climb":{"falls":-2}})");
    EXPECT_TRUE(store->exists("ClimbGhost.corrupt.1"));
    // What was kept aside is never written over by the next save.
    write(r, false);
    EXPECT_TRUE(engine::SaveStore::open(dir)->exists("ClimbStats.corrupt.1"));
}

} // namespace
} // namespace hopspire
