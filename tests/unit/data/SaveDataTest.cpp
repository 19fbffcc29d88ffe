/*
 * Tests the saved game record: its limits, its JSON text, its reactions to bus events, and the
 * manager that loads and writes it. Each test gets its own registry state, event bus, temporary
 * folder and log capture. A typical test builds a DataMgr on the folder, calls Init to load or
 * fall back to defaults, changes the record and calls Save, then reopens the store to see what was
 * written. Records register on the bus when built, so the bus must be in the registry before the
 * first one exists and must outlive them all.
 */
#include "core/GameState.h"
#include "core/ChessData.h"
#include "core/DynamicGameData.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;
using nlohmann::json;

namespace hopspire {
namespace {

// A bus in the registry (records listen on it) and a fresh data folder per test.
class SaveDataTest : public ::testing::Test {
protected:
    // The registry and the run's flags of this test alone.
    GameStateScope gameState;
    // The scope member is constructed before this runs, so the bus pointer set here lands in the
    // isolated state and not in the outer one.
    void SetUp() override {
        engine::Log::setConsole(false);
        bus.init();
        Game::evnetMgr = &bus;
        // mkdtemp replaces the six X characters in place, so tmpl holds the real folder name
        // afterwards.
        std::string tmpl = (fs::temp_directory_path() / "hopspire-data-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so bus would go before gameState. Restoring now
        // takes its pointer out of the registry while it is still alive.
        gameState.restore();
        fs::remove_all(dir);
        engine::Log::setConsole(true);
    }

    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes straight into the store, as if an earlier (or broken) build had.
    void storeRaw(const std::string& text) {
        // The text goes in without passing through SaveData, so a malformed record can be planted.
        auto store = engine::SaveStore::open(dir);
        ASSERT_TRUE(store->save("SaveData", text));
    }
    // Opens the store anew, so the result is what was really written; nullopt means the key has no
    // row.
    std::optional<std::string> storedRaw(const std::string& key) { return engine::SaveStore::open(dir)->load(key); }

    // Every field and flag away from its default.
    static void fillEverything(SaveData& r) {
        r.UpdateHeight(321.5f);
        r.UpdateTime(98.75f);
        r.UpdateJump(40);
        // This adds to the count just set: 40 + 2 = 42.
        r.ChangeJumpTimes(2);
        r.UpdateSavePoints(3, true);
        r.UpdateSavePoints(7, false);
        r.UpdatelastSavePosition({-4.5f, 300.25f});
        r.GlobalSetting() = {true, true, true, true};
        r.UpdateChessNum(5);
        r.showChessBtn = true;
        r.hideChessTip = true;
        r.frogPos = {1.5f, 299.0f, -0.5f};
        r.restPos = {-2.25f, 280.0f, 0.25f};
        r.privacyEnsure = true;
    }

    EventMgr bus;
    fs::path dir;
    engine::LogCapture log;
};

TEST_F(SaveDataTest, FirstLaunchUsesDefaultsAndWritesNothingUntilSaved) {
    DataMgr mgr(dir);
    mgr.Init();
    ASSERT_TRUE(log.contains("是否存在存档 ：False"));
    EXPECT_FALSE(log.contains("读存档"));
    EXPECT_EQ(log.errorCount(), 0);
    // Comparing the JSON forms covers every persisted field at once.
    EXPECT_EQ(mgr.SaveData().toJson(), SaveData().toJson());
    EXPECT_EQ(storedRaw("SaveData"), std::nullopt);
}

TEST_F(SaveDataTest, SecondLaunchBringsBackEveryField) {
    // Declared outside the block so that it outlives the first manager, which must be gone before
    // the second one plays the next launch.
    json saved;
    {
        DataMgr first(dir);
        first.Init();
        fillEverything(first.SaveData());
        saved = first.SaveData().toJson();
        // Drops the lines logged by Init, so the exact count below covers Save alone.
        log.clear();
        ASSERT_TRUE(first.Save());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, "写存档SaveData");
    }
    log.clear();
    DataMgr second(dir);
    second.Init();
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "是否存在存档 ：True");
    EXPECT_EQ(log.lines()[1].text, "读存档SaveData");
    EXPECT_EQ(log.errorCount(), 0);

    // No layer is open at launch, so the pause flag is the one thing that does not come back.
    saved["_setting"]["isPause"] = false;
    EXPECT_EQ(second.SaveData().toJson(), saved);
    EXPECT_EQ(second.SaveData().ChessNum(), 5);
    EXPECT_EQ(second.SaveData().SavePointsActive(), (std::map<std::int32_t, bool>{{3, true}, {7, false}}));
}

TEST_F(SaveDataTest, RecordWrittenByThisVersionStillLoads) {
    // A fixture fixed on disk: a change of the persisted form that breaks old saves fails here.
    // It predates the still resting place, which it takes from the one place it knew.
    storeRaw(readFile(fs::path(HOPSPIRE_TEST_DATA) / "save" / "record_v1.json"));
    DataMgr mgr(dir);
    mgr.Init();
    // A refused record would log an error and leave defaults, so this stops before a row of
    // misleading field failures.
    ASSERT_EQ(log.errorCount(), 0);
    const SaveData& r = mgr.SaveData();
    EXPECT_EQ(r.Height(), 123.5f);
    EXPECT_EQ(r.UsedTime(), 654.25f);
    EXPECT_EQ(r.JumpTimes(), 87);
    EXPECT_EQ(r.SavePointsActive(), (std::map<std::int32_t, bool>{{0, true}, {2, false}, {11, true}}));
    EXPECT_EQ(r.LastSavePosition(), engine::Vec2(4.5f, 260.0f));
    EXPECT_EQ(r.GlobalSetting(), (GlobalSetting{false, true, false, true}));  // pause cleared
    EXPECT_EQ(r.ChessNum(), 2);
    EXPECT_TRUE(r.showChessBtn);
    EXPECT_TRUE(r.hideChessTip);
    EXPECT_EQ(r.frogPos, engine::Vec3(3.25f, 261.5f, 0));
    EXPECT_EQ(r.restPos, engine::Vec3(3.25f, 261.5f, 0));
    EXPECT_TRUE(r.privacyEnsure);
}

TEST_F(SaveDataTest, FloatsSurviveTheTextFormExactly) {
    SaveData r;
    r.UpdateHeight(0.1f);
    // The largest float below the limit is still accepted, and any rounding in the text would turn
    // it into a neighbour or the limit itself.
    const float longest = std::nextafter(SaveData::kMaxUsedTime, 0.0f);
    r.UpdateTime(longest);
    r.frogPos = {std::numeric_limits<float>::denorm_min(), -0.0f, 1e-30f};
    std::string error;
    auto back = SaveData::fromJson(r.toJsonText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Height(), 0.1f);
    EXPECT_EQ(back->UsedTime(), longest);
    EXPECT_EQ(back->frogPos, r.frogPos);
}

TEST_F(SaveDataTest, UnreadableRecordIsKeptAsideAndTheGameStartsFromDefaults) {
    const json good = json::parse(readFile(fs::path(HOPSPIRE_TEST_DATA) / "save" / "record_v1.json"));
    // Changes one value of a valid record, addressed by JSON pointer. A path that does not exist
    // yet is created, which is how the unknown field and the resting place get in.
    auto with = [&](const std::string& pointer, json value) {
        json j = good;
        j[json::json_pointer(pointer)] = std::move(value);
        return j.dump();
    };
    auto without = [&](const std::string& field) {
        json j = good;
        j.erase(field);
        return j.dump();
    };
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // part of the error line
    };
    const std::string full = good.dump();
    // The numbers probe different limits. 4294967296 is 2^32 and does not fit a 32-bit count,
    // while 2147483647 fits but exceeds the game's 99999999. 1e39 fits a double but not a float,
    // so the field is named; 1e999 overflows even a double, so parsing itself fails. The largest
    // unsigned 64-bit schema number would become -1 in a signed conversion and must still count as
    // newer.
    const Case cases[] = {
        {"truncated", full.substr(0, full.size() / 2), "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"not an object", "[1,2,3]", "expected a JSON object"},
        {"int as text", with("/_jumpTimes", "3"), "_jumpTimes"},
        {"fraction for a count", with("/_chessNum", 2.5), "_chessNum"},
        {"bool as number", with("/_setting/isPause", 1), "_setting.isPause"},
        {"vector too short", with("/frogPos", json::array({1, 2})), "frogPos"},
        {"save point key", with("/_savePointsActive", json{{"07", true}}), "_savePointsActive"},
        {"save point value", with("/_savePointsActive", json{{"1", "yes"}}), "_savePointsActive.1"},
        {"huge count", with("/_jumpTimes", 4294967296LL), "_jumpTimes"},
        {"huge float", with("/_height", 1e39), "_height"},
        {"overflowing literal", R"({"schemaVersion":1,"_height":1e999})", "not valid JSON"},
        {"null for a float (NaN on write)", with("/_lastSavePosition/0", nullptr), "_lastSavePosition"},
        {"NaN literal", R"({"schemaVersion":1,"_height":NaN})", "not valid JSON"},
        {"Infinity literal", R"({"schemaVersion":1,"_usedTime":Infinity})", "not valid JSON"},
        {"negative time", with("/_usedTime", -1.0), "_usedTime"},
        {"negative tokens", with("/_chessNum", -1), "_chessNum"},
        // In the type's range but not in the game's: the next landing or token would overflow,
        // or the HUD's whole-number conversions would not fit.
        {"jumps past the counter's end", with("/_jumpTimes", 2147483647), "_jumpTimes: out of range [0, 99999999]"},
        {"tokens past the counter's end", with("/_chessNum", 100000000), "_chessNum: out of range"},
        {"height far below any tower", with("/_height", -3e38), "_height: out of range"},
        {"a clock past 100 hours", with("/_usedTime", 3.4e38), "_usedTime: out of range"},
        {"frog far away", with("/frogPos/1", 1e30), "frogPos: out of range"},
        // Optional, but when there it is read as strictly as the rest.
        {"resting place far away", with("/restPos", json::array({0, -1e30, 0})), "restPos: out of range"},
        {"resting place not a vector", with("/restPos", "here"), "restPos: expected 3 numbers"},
        {"return point far away", with("/_lastSavePosition/0", -2e7), "_lastSavePosition: out of range"},
        {"newer schema", with("/schemaVersion", 2), "newer version"},
        {"far newer schema", with("/schemaVersion", 18446744073709551615ULL), "newer version"},
        {"no schema", without("schemaVersion"), "schemaVersion"},
        {"missing field", without("privacyEnsure"), "privacyEnsure: missing"},
        {"unknown field", with("/extra", 1), "extra: unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store: a record kept aside by the previous case would push this
        // one to a higher number than the .corrupt.1 expected below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        storeRaw(c.text);
        // Also resets the error count, so the check for exactly one error concerns this case only.
        log.clear();

        DataMgr mgr(dir);
        mgr.Init();
        EXPECT_EQ(mgr.SaveData().toJson(), SaveData().toJson());
        ASSERT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains("SaveData.corrupt.1"));
        EXPECT_TRUE(log.contains(c.reason));
        EXPECT_FALSE(log.contains("读存档"));
        // The refused text is moved unchanged: it is found under the new key, and the original key
        // is left without a row.
        EXPECT_EQ(storedRaw("SaveData.corrupt.1"), c.text);
        EXPECT_EQ(storedRaw("SaveData"), std::nullopt);
    }
}

TEST_F(SaveDataTest, CountersAndTheClockStopAtTheirEndsAndTheRecordStaysWritable) {
    DataMgr mgr(dir);
    mgr.Init();
    SaveData& r = mgr.SaveData();
    r.UpdateJump(SaveData::kMaxCount);
    r.ChangeJumpTimes(1);
    EXPECT_EQ(r.JumpTimes(), SaveData::kMaxCount);
    // A plain 32-bit addition would overflow here, as the count is already at its end; the result
    // has to stop there instead.
    r.ChangeJumpTimes(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(r.JumpTimes(), SaveData::kMaxCount);
    r.UpdateChessNum(SaveData::kMaxCount - 1);
    // One below the end plus 3 stops at the end, and further down 0 - 1 stops at 0.
    r.ChangeChessNum(3);
    EXPECT_EQ(r.ChessNum(), SaveData::kMaxCount);
    r.UpdateChessNum(0);
    r.ChangeChessNum(-1);
    EXPECT_EQ(r.ChessNum(), 0);
    r.UpdateTime(SaveData::kMaxUsedTime + 1);
    EXPECT_EQ(r.UsedTime(), SaveData::kMaxUsedTime);
    // All at their ends, the record still saves and reads back as it was.
    ASSERT_TRUE(mgr.Save());
    DataMgr again(dir);
    again.Init();
    EXPECT_EQ(again.SaveData().JumpTimes(), SaveData::kMaxCount);
    EXPECT_EQ(again.SaveData().UsedTime(), SaveData::kMaxUsedTime);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(SaveDataTest, KeptAsideRecordsAreNeverOverwritten) {
    storeRaw("{broken one");
    {
        DataMgr mgr(dir);
        mgr.Init();
        // Init has already moved the broken text aside, so this save writes a valid record under
        // the normal key, which the second broken text then replaces.
        mgr.SaveData().ChangeJumpTimes(1);
        ASSERT_TRUE(mgr.Save());
    }
    storeRaw("{broken two");
    DataMgr mgr(dir);
    mgr.Init();
    ASSERT_TRUE(mgr.Save());
    EXPECT_EQ(storedRaw("SaveData.corrupt.1"), "{broken one");
    EXPECT_EQ(storedRaw("SaveData.corrupt.2"), "{broken two");
    std::string error;
    EXPECT_TRUE(SaveData::isValidJson(*storedRaw("SaveData"), error)) << error;
}

TEST_F(SaveDataTest, RecordThatWouldNotReadBackIsNotWritten) {
    DataMgr mgr(dir);
    mgr.Init();
    mgr.SaveData().UpdateJump(9);
    ASSERT_TRUE(mgr.Save());
    const auto before = storedRaw("SaveData");

    // JSON has no form for NaN or infinity. The library writes null for both, which the reader
    // refuses for a float.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        // UpdateHeight takes the value as it is, so it is Save that has to refuse it and leave the
        // last good row in place.
        mgr.SaveData().UpdateHeight(bad);
        log.clear();
        EXPECT_FALSE(mgr.Save());
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_EQ(storedRaw("SaveData"), before);
    }
}

TEST_F(SaveDataTest, GameRunsWithoutSavingWhenTheStoreCannotOpen) {
    // A regular file stands where the store needs a folder, so opening fails.
    std::ofstream(dir / "file") << "x";
    DataMgr mgr(dir / "file");
    mgr.Init();
    EXPECT_TRUE(log.contains("是否存在存档 ：False"));
    EXPECT_EQ(log.errorCount(), 1);
    // The record still works in memory; only writing it fails.
    mgr.SaveData().ChangeJumpTimes(1);
    EXPECT_FALSE(mgr.Save());
    EXPECT_TRUE(log.contains("not being saved"));
}

TEST_F(SaveDataTest, TokenChangesAnnounceTheNewCount) {
    SaveData r;
    std::vector<std::pair<int, int>> seen;  // payload, record at delivery
    // Reading the record inside the callback shows that the new count is stored before the event
    // goes out. The steps are 0 + 3 = 3, 3 - 1 = 2, 2 - 2 = 0, then 7 set directly.
    bus.addListener(EEvent::ChessChange, this, [&](BaseData* d) {
        seen.emplace_back(static_cast<ChessData*>(d)->num, r.ChessNum());
    });
    r.ChangeChessNum(3);
    r.ChangeChessNum(-1);
    r.ChangeChessNum(-2);
    r.UpdateChessNum(7);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 3}, {2, 2}, {0, 0}, {7, 7}}));
}

TEST_F(SaveDataTest, RestartClearsTheRunButKeepsHeightSavePointsAndSettings) {
    // The -1 defaults tell an event that never arrived from one that delivered 0.
    struct Seen {
        int chessPayload = -1;
        float timeAtChess = -1;
        bool chessBeforeLater = false;
    };
    // A record made new and one rebuilt from its text must restart alike.
    const std::function<std::unique_ptr<SaveData>()> makers[] = {
        [] { return std::make_unique<SaveData>(); },
        [] {
            // scratch lives until the return, so two records listen for a moment. Its destructor
            // must remove only its own entries, or the rebuilt record would miss the restart.
            SaveData scratch;
            fillEverything(scratch);
            const std::string text = scratch.toJsonText();
            std::string error;
            return SaveData::fromJson(text, error);
        },
    };
    for (const auto& make : makers) {
        auto r = make();
        ASSERT_TRUE(r);
        fillEverything(*r);
        // Later listeners, as the save points and the HUD register after the record.
        Seen seen;
        // Added after the fill, because UpdateChessNum sends ChessChange itself and would set
        // these values too early.
        bus.addListener(EEvent::ChessChange, &seen, [&](BaseData* d) {
            seen.chessPayload = static_cast<ChessData*>(d)->num;
            seen.timeAtChess = r->UsedTime();
        });
        // The record registered first, so its restart handler runs first, and the ChessChange sent
        // from within it completes before this callback is reached.
        bus.addListener(EEvent::RestartGame, &seen, [&](BaseData*) { seen.chessBeforeLater = seen.chessPayload == 0; });

        bus.sendEvent(EEvent::RestartGame);

        EXPECT_EQ(seen.chessPayload, 0);
        // 98.75 is the filled-in time: the clock had not been cleared yet when the token event
        // arrived.
        EXPECT_EQ(seen.timeAtChess, 98.75f);  // tokens first, then the clock
        EXPECT_TRUE(seen.chessBeforeLater);
        EXPECT_EQ(r->ChessNum(), 0);
        EXPECT_EQ(r->UsedTime(), 0);
        EXPECT_EQ(r->JumpTimes(), 0);
        EXPECT_EQ(r->LastSavePosition(), engine::Vec2());
        EXPECT_EQ(r->frogPos, engine::Vec3());
        EXPECT_EQ(r->restPos, engine::Vec3());
        EXPECT_EQ(r->Height(), 321.5f);
        EXPECT_EQ(r->SavePointsActive().size(), 2u);
        EXPECT_EQ(r->GlobalSetting(), (GlobalSetting{true, true, true, true}));
        EXPECT_TRUE(r->showChessBtn && r->hideChessTip && r->privacyEnsure);

        // Both callbacks refer to seen and r, which end with this pass. The next seen may also
        // have the same address, and a stale entry would then win over the new registration.
        bus.removeListener(EEvent::ChessChange, &seen);
        bus.removeListener(EEvent::RestartGame, &seen);
    }
}

TEST_F(SaveDataTest, DestroyedRecordStopsListening) {
    // The allocator may well hand the next record the same address.
    for (int i = 0; i < 3; ++i) {
        // If the destroyed record's entry were still listed, a new record at the same address
        // would be refused as a duplicate and its 5 jumps would survive the restart.
        auto r = std::make_unique<SaveData>();
        r->UpdateJump(5);
        bus.sendEvent(EEvent::RestartGame);
        EXPECT_EQ(r->JumpTimes(), 0) << i;
    }
    // The list itself stays in the table after the last removal, so it is checked for being empty,
    // not absent.
    EXPECT_TRUE(bus.eventDic[EEvent::RestartGame].empty());
}

TEST_F(SaveDataTest, ResetAllKeepsThreeFlagsAndFreesPlayerInput) {
    // Set before construction to show that building a record already releases the input; it is set
    // again below so that ResetAll has something to release.
    DynamicGameData::StopPlayerInput = true;
    SaveData r;
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    fillEverything(r);
    DynamicGameData::StopPlayerInput = true;
    int chessEvents = 0;
    // Registered after the fill, so only events sent by ResetAll are counted. Unlike a restart, it
    // drops the 5 tokens without announcing it.
    bus.addListener(EEvent::ChessChange, this, [&](BaseData*) { ++chessEvents; });

    r.ResetAll();

    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_EQ(chessEvents, 0);
    // Building this temporary record also clears StopPlayerInput, so the flag has to be checked
    // before this line.
    json expected = SaveData().toJson();
    expected["showChessBtn"] = expected["hideChessTip"] = expected["privacyEnsure"] = true;
    EXPECT_EQ(r.toJson(), expected);
}

TEST_F(SaveDataTest, SavePointIsStoredByItsActiveFlag) {
    struct FakeSavePoint {
        bool isActive;
    };
    SaveData r;
    // Any object with an isActive flag is accepted here, as well as the plain bool used elsewhere.
    // The last update for an id wins, so 4 ends as false.
    r.UpdateSavePoints(4, FakeSavePoint{true});
    r.UpdateSavePoints(4, FakeSavePoint{false});
    r.UpdateSavePoints(1, FakeSavePoint{true});
    EXPECT_EQ(r.SavePointsActive(), (std::map<std::int32_t, bool>{{1, true}, {4, false}}));
}

} // namespace
} // namespace hopspire
