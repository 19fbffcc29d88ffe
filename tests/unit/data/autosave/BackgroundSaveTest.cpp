// Saving on the worker thread: the newest record always lands, pause and quit writes come after
// any background one, and what the worker has to say reaches the log on the main thread.
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "unit/data/StoredRecord.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using hopspire::DataMgr;

namespace {

class BackgroundSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setConsole(false);
        std::string tmpl = (fs::temp_directory_path() / "hopspire-autosave-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        data = std::make_unique<DataMgr>(dir);
        data->Init();
    }
    void TearDown() override {
        data.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
        engine::Log::setConsole(true);
    }

    // What a separate connection finds in the database, as the next launch would.
    std::optional<nlohmann::json> stored() const { return testsupport::storedRecord(dir); }
    float storedHeight() const {
        auto s = stored();
        return s ? (*s)["_height"].get<float>() : -1;
    }
    void exec(const char* sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / engine::SaveStore::kFileName).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path dir;
    std::unique_ptr<DataMgr> data;
    engine::LogCapture log;
};

TEST_F(BackgroundSaveTest, TheNewestRecordLandsWhateverTheWorkerWasDoing) {
    // A burst faster than the disk: records still waiting are replaced, none is written out of
    // order, and the last one is what is stored.
    for (int i = 1; i <= 200; ++i) {
        data->SaveData().UpdateHeight(static_cast<float>(i));
        data->SaveInBackground();
    }
    data->WaitForBackground();
    EXPECT_EQ(storedHeight(), 200);
    const DataMgr::BackgroundCounts c = data->backgroundCounts();
    EXPECT_EQ(c.requested, 200);
    EXPECT_EQ(c.failed, 0);
    EXPECT_GE(c.written, 1);
    EXPECT_EQ(c.written + c.replaced, c.requested);

    // The record is encoded when handed over: later changes are not part of that write.
    data->SaveData().UpdateHeight(300);
    data->SaveInBackground();
    data->SaveData().UpdateHeight(301);
    data->WaitForBackground();
    EXPECT_EQ(storedHeight(), 300);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(BackgroundSaveTest, PauseAndQuitWriteAfterTheBackgroundWriteBeforeReturning) {
    // Each round a background write may still be running when the pause save comes: the pause
    // record is newer and must be the one that stays.
    for (int i = 1; i <= 40; ++i) {
        data->SaveData().UpdateHeight(static_cast<float>(i));
        data->SaveInBackground();
        data->SaveData().UpdateHeight(i + 0.5f);
        ASSERT_TRUE(data->Save());
        ASSERT_EQ(storedHeight(), i + 0.5f) << "round " << i;
    }
    // Quitting with a record still waiting for the worker writes it before the game goes.
    data->SaveData().UpdateHeight(77);
    data->SaveInBackground();
    data.reset();
    EXPECT_EQ(storedHeight(), 77);
    DataMgr again(dir);
    again.Init();
    EXPECT_EQ(again.SaveData().Height(), 77);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(BackgroundSaveTest, WorkerFailuresAreLoggedOnceOnTheMainThreadAndKeepTheStoredRecord) {
    data->SaveData().UpdateHeight(5);
    ASSERT_TRUE(data->Save());

    // A record that would not read back is refused by the worker.
    data->SaveData().UpdateHeight(std::numeric_limits<float>::quiet_NaN());
    data->SaveInBackground();
    data->WaitForBackground();
    EXPECT_EQ(log.count("it would not read back"), 1);
    EXPECT_EQ(storedHeight(), 5);
    EXPECT_EQ(data->backgroundCounts().failed, 1);

    // The store failing (its table gone): one error line for two failures in a row, then the
    // recovery is logged too, all through the main thread's log.
    data->SaveData().UpdateHeight(6);
    exec("ALTER TABLE records RENAME TO gone");
    data->SaveInBackground();
    data->WaitForBackground();
    data->SaveInBackground();
    data->WaitForBackground();
    EXPECT_EQ(log.count("could not save SaveData"), 1);
    exec("ALTER TABLE gone RENAME TO records");
    EXPECT_EQ(storedHeight(), 5);
    data->SaveInBackground();
    data->WaitForBackground();
    EXPECT_EQ(storedHeight(), 6);
    EXPECT_TRUE(log.contains("saving works again"));
    EXPECT_EQ(data->backgroundCounts().failed, 3);
    EXPECT_EQ(log.errorCount(), 2);
}

TEST_F(BackgroundSaveTest, ALockHeldByAnotherProgramMakesOnlyTheWorkerWaitAndLosesNothing) {
    data->SaveData().UpdateHeight(1);
    ASSERT_TRUE(data->Save());

    // Another program takes the database's write lock and keeps it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / engine::SaveStore::kFileName).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Landings and pauses meanwhile hand their records over and return; none can have been
    // written, so none waited for the lock.
    for (int i = 2; i <= 50; ++i) {
        data->SaveData().UpdateHeight(static_cast<float>(i));
        data->SaveInBackground();
    }
    EXPECT_EQ(storedHeight(), 1);
    EXPECT_EQ(data->backgroundCounts().written, 1);

    // Let go: the newest record lands and nothing was refused.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    data->WaitForBackground();
    EXPECT_EQ(storedHeight(), 50);
    EXPECT_EQ(data->backgroundCounts().failed, 0);
    EXPECT_EQ(log.errorCount(), 0);

    // Quitting under a lock that stays waits a bounded time, says what was not written, and
    // leaves the stored record whole; once the lock is gone the next save lands.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    data->SaveData().UpdateHeight(60);
    EXPECT_FALSE(data->Save());
    EXPECT_EQ(log.count("kept the save file locked"), 1);
    EXPECT_EQ(storedHeight(), 50);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(data->Save());
    EXPECT_EQ(storedHeight(), 60);
}

TEST_F(BackgroundSaveTest, ValuesOfOtherTablesGoWithTheRecordAndQuittingLeavesNoJournal) {
    data->SaveData().UpdateHeight(3);
    data->SaveInBackground();
    data->WriteInBackground("stats", "climb", R"({"falls":2})");
    data->WriteInBackground("stats", "climb", R"({"falls":3})");
    data->Close();
    const fs::path db = dir / engine::SaveStore::kFileName;
    EXPECT_FALSE(fs::exists(fs::path(db) += "-wal"));
    EXPECT_FALSE(fs::exists(fs::path(db) += "-shm"));
    EXPECT_EQ(storedHeight(), 3);
    auto store = engine::SaveStore::open(dir);
    EXPECT_EQ(store->load("stats", "climb"), R"({"falls":3})");
    EXPECT_EQ(log.errorCount(), 0);
}

} // namespace
