// A save that hits a full disk or a failing device: one error line, the record stored before
// stays whole and readable, and saving works again once the disk does.
#include "FaultyDisk.h"
#include "TempDir.h"

#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;
using engine::SaveStore;

namespace {

// What a fresh connection through the real file layer finds: the integrity verdict and the value.
struct OnDisk {
    std::string integrity;
    std::optional<std::string> value;
};
OnDisk readBack(const fs::path& dir, const std::string& key) {
    OnDisk out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / SaveStore::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, "unix") != SQLITE_OK) {
        out.integrity = sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr);
    if (sqlite3_step(q) == SQLITE_ROW) out.integrity = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    sqlite3_prepare_v2(db, "SELECT value FROM records WHERE key = ?1", -1, &q, nullptr);
    sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q) == SQLITE_ROW) out.value = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

class SaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::setConsole(false); }
    void TearDown() override { engine::Log::setConsole(true); }

    reliability::TempDir tmp;
    reliability::FaultyDisk disk;
    engine::LogCapture log;
};

TEST_F(SaveFaultTest, FailedSaveKeepsThePreviousRecordAndTheStoreRecovers) {
    struct Case {
        const char* name;
        int writeCode;
        int writesBeforeFault;
        int syncCode;
    };
    // A commit writes several pages; a fault after some of them leaves a torn transaction behind.
    const Case cases[] = {
        {"disk full at the first write", SQLITE_FULL, 0, 0},
        {"disk full in the middle of the commit", SQLITE_FULL, 1, 0},
        {"write error at the first write", SQLITE_IOERR_WRITE, 0, 0},
        {"write error in the middle of the commit", SQLITE_IOERR_WRITE, 2, 0},
        {"the commit cannot be made durable", 0, 0, SQLITE_IOERR_FSYNC},
    };
    // Large enough to span pages, so a commit is more than one write.
    const std::string before = R"({"n":1,"pad":")" + std::string(9000, 'a') + "\"}";
    const std::string lost = R"({"n":2,"pad":")" + std::string(9000, 'b') + "\"}";
    const std::string after = R"({"n":3})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = tmp.path / c.name;
        auto store = SaveStore::open(dir);
        ASSERT_TRUE(store->isOpen());
        ASSERT_TRUE(store->save("SaveData", before));

        log.clear();
        if (c.writeCode) disk.failWrites(c.writeCode, c.writesBeforeFault);
        if (c.syncCode) disk.failSyncs(c.syncCode);
        // Saves while the disk stays bad are all refused, and said once: a pause every few
        // seconds must not fill the log.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(store->save("SaveData", lost));
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_EQ(log.count("could not save SaveData"), 1);
        EXPECT_GT(disk.refusedWrites() + disk.refusedSyncs(), 0) << "the fault never reached the disk";
        // Still readable through the same connection while the disk is bad.
        EXPECT_EQ(store->load("SaveData"), before);

        disk.heal();
        OnDisk seen = readBack(dir, "SaveData");
        EXPECT_EQ(seen.integrity, "ok");
        EXPECT_EQ(seen.value, before);

        log.clear();
        ASSERT_TRUE(store->save("SaveData", after));
        EXPECT_EQ(log.errorCount(), 0);
        EXPECT_TRUE(log.contains("saving works again"));
        EXPECT_EQ(readBack(dir, "SaveData").value, after);
        // A fault after the recovery is news again.
        disk.failWrites(SQLITE_FULL);
        EXPECT_FALSE(store->save("SaveData", lost));
        EXPECT_EQ(log.errorCount(), 1);
        disk.heal();
        store.reset();
        EXPECT_EQ(SaveStore::open(dir)->load("SaveData"), after);
    }
}

TEST_F(SaveFaultTest, GameKeepsItsRecordInMemoryAndSavesItOnceTheDiskHasRoom) {
    const fs::path dir = tmp.path / "data";
    hopspire::DataMgr data(dir);
    data.Init();
    data.SaveData().UpdateJump(7);
    ASSERT_TRUE(data.Save());

    disk.failWrites(SQLITE_FULL);
    data.SaveData().UpdateJump(8);
    EXPECT_FALSE(data.Save());
    disk.heal();
    {
        hopspire::DataMgr other(dir);
        other.Init();
        EXPECT_EQ(other.SaveData().JumpTimes(), 7);
        EXPECT_EQ(log.count("cannot be read back"), 0);
    }
    EXPECT_EQ(data.SaveData().JumpTimes(), 8);
    ASSERT_TRUE(data.Save());
    hopspire::DataMgr later(dir);
    later.Init();
    EXPECT_EQ(later.SaveData().JumpTimes(), 8);
}

} // namespace
