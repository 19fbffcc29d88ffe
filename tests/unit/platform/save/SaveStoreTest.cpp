/*
 * Exercises SaveStore against real SQLite files in a scratch folder, checking both what the store
 * returns and what it leaves on disk. The tests open a store, write through it, and then reopen
 * it, look in through a second connection or compare raw bytes, so that a value held only in
 * memory cannot pass. Damage is staged before or between calls: junk files, a read-only folder, a
 * table renamed away. A captured log is the other witness, since its error count tells a value
 * that is merely absent from one that could not be read.
 */
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::SaveStore;

namespace {

// googletest builds a new fixture for each test, so folder and log start fresh every time and the
// tests may run in any order.
class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setConsole(false);
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and dir
        // can only be taken from tmpl after the call.
        std::string tmpl = (fs::temp_directory_path() / "hopspire-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // Write permission is added back first because entries cannot be removed from a read-only
    // folder. The error_code overloads keep a failed cleanup from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        engine::Log::setConsole(true);
    }

    fs::path db() const { return dir / SaveStore::kFileName; }

    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are in
    // the file before a store opens it. An existing file is truncated.
    static void writeFile(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The standard fixes mt19937's output for a given seed, so the same seed and length give the
    // same bytes again and a test can recompute its junk instead of keeping it.
    static std::string randomBytes(unsigned seed, std::size_t n) {
        std::mt19937 rng(seed);
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng() & 0xff);
        return s;
    }

    fs::path dir;
    engine::LogCapture log;
};

TEST_F(SaveStoreTest, ValuesRoundTripAndSurviveReopening) {
    // Quotes and SQL in keys and values must be stored as data.
    const std::string key = "it's\"; DROP TABLE records;--";
    // In a raw string the backslash is an ordinary character, so the value holds a backslash
    // followed by a quote, next to a single quote, a semicolon and multi-byte text.
    const std::string first = R"({"a":1,"text":"存档 ' \" ;"})";
    const std::string second = R"({"a":2})";
    {
        auto store = SaveStore::open(dir);
        ASSERT_TRUE(store->isOpen()) << store->openError();
        EXPECT_EQ(store->file(), db());
        EXPECT_FALSE(store->exists(key));
        EXPECT_EQ(store->load(key), std::nullopt);
        EXPECT_TRUE(store->save(key, first));
        EXPECT_TRUE(store->exists(key));
        EXPECT_EQ(store->load(key), first);
        EXPECT_TRUE(store->save(key, second));
        EXPECT_TRUE(store->save("other", first));
        EXPECT_EQ(store->load(key), second);
    }
    // The first store was destroyed with its scope, so these values can only come from the file.
    auto again = SaveStore::open(dir);
    ASSERT_TRUE(again->isOpen());
    EXPECT_EQ(again->load(key), second);
    EXPECT_EQ(again->load("other"), first);
    EXPECT_FALSE(again->exists("SaveData"));
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(SaveStoreTest, UsesWriteAheadJournalAndFullSync) {
    auto store = SaveStore::open(dir);
    ASSERT_TRUE(store->isOpen());
    EXPECT_EQ(store->journalMode(), "wal");
    EXPECT_EQ(store->synchronous(), 2);  // FULL
    ASSERT_TRUE(store->save("k", "{}"));

    // The journal mode is a property of the file: a second connection sees it too.
    sqlite3* other = nullptr;
    // The store is still open here, so this also shows that a reader can work beside it.
    ASSERT_EQ(sqlite3_open_v2(db().c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(other);
}

TEST_F(SaveStoreTest, KeepAsideMovesToAFreshKeyEachTime) {
    auto store = SaveStore::open(dir);
    ASSERT_TRUE(store->save("SaveData", "first"));
    EXPECT_EQ(store->keepAside("SaveData"), "SaveData.corrupt.1");
    EXPECT_FALSE(store->exists("SaveData"));
    EXPECT_EQ(store->load("SaveData.corrupt.1"), "first");

    // The key is free again after the move, so it can be saved anew. The second move must then
    // skip suffix 1, which is taken, and use 2.
    ASSERT_TRUE(store->save("SaveData", "second"));
    EXPECT_EQ(store->keepAside("SaveData"), "SaveData.corrupt.2");
    EXPECT_EQ(store->load("SaveData.corrupt.1"), "first");
    EXPECT_EQ(store->load("SaveData.corrupt.2"), "second");

    EXPECT_EQ(store->keepAside("SaveData"), std::nullopt);  // nothing there any more
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(SaveStoreTest, FileOfRandomBytesIsKeptAsideAndReplacedByAFreshDatabase) {
    // The second round writes its junk over the healthy database the first one made, whose store
    // was closed at the end of the loop body. As .corrupt-1 is taken by then, the file must go to
    // .corrupt-2.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::string junk = randomBytes(round, 8192);
        writeFile(db(), junk);
        // A journal left beside the junk must not be replayed into the fresh database.
        writeFile(fs::path(db()) += "-wal", "stale journal of the junk file");
        // The capture adds up across rounds. Without clearing it, the second round would count two
        // errors instead of one.
        log.clear();

        auto store = SaveStore::open(dir);
        ASSERT_TRUE(store->isOpen()) << store->openError();
        // The suffix is joined to the file name itself: += on a path adds no separator, unlike /,
        // so the kept file lies beside the database.
        const fs::path aside = fs::path(db()) += ".corrupt-" + std::to_string(round);
        ASSERT_TRUE(store->movedAside());
        EXPECT_EQ(*store->movedAside(), aside);
        EXPECT_EQ(readFile(aside), junk);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains(aside.string()));

        EXPECT_FALSE(store->exists("SaveData"));
        EXPECT_TRUE(store->save("SaveData", "{}"));
        EXPECT_EQ(store->load("SaveData"), "{}");
    }
    // The first junk file was not overwritten by the second.
    EXPECT_EQ(readFile(fs::path(db()) += ".corrupt-1"), randomBytes(1, 8192));
}

TEST_F(SaveStoreTest, StoreThatCannotOpenRunsWithoutSaving) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> prepare;  // returns the data folder to open
        bool needsPermissions;
    };
    const Case cases[] = {
        {"data folder is a file", [](const fs::path& d) { writeFile(d / "f", "x"); return d / "f"; }, false},
        {"database is a folder", [](const fs::path& d) { fs::create_directories(d / "save.db"); return d; }, false},
        {"database from a newer build",
         [](const fs::path& d) {
             // Setting user_version writes the database header, so a valid file exists on disk
             // that differs from a usable one only in its version number.
             sqlite3* db = nullptr;
             sqlite3_open((d / "save.db").c_str(), &db);
             sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return d;
         },
         false},
        {"read-only data folder",
         [](const fs::path& d) {
             fs::create_directories(d / "ro");
             fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return d / "ro";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works in a subfolder of its own, so nothing one of them leaves behind can
        // affect the next.
        const fs::path sub = dir / c.name;
        fs::create_directories(sub);
        const fs::path dataDir = c.prepare(sub);
        if (c.needsPermissions && access(dataDir.c_str(), W_OK) == 0) {
            // Running as root: the folder stays writable whatever its mode says.
            fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::add);
            continue;
        }
        // Only the newer-build case has a regular file here. For the others this stays empty,
        // which skips the byte comparison below.
        const std::string before = fs::is_regular_file(dataDir / "save.db") ? readFile(dataDir / "save.db") : "";
        log.clear();

        auto store = SaveStore::open(dataDir);
        EXPECT_FALSE(store->isOpen());
        EXPECT_FALSE(store->openError().empty());
        // A failed open still returns a store object, and the calls below are made on it. The
        // failure itself is logged exactly once.
        ASSERT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains("without saving"));

        EXPECT_FALSE(store->exists("SaveData"));
        EXPECT_EQ(store->load("SaveData"), std::nullopt);
        EXPECT_FALSE(store->save("SaveData", "{}"));
        // Of the three calls above only the save adds an error, taking the count from 1 to 2.
        // Lookups in a store that is not open report "absent" quietly.
        EXPECT_EQ(log.errorCount(), 2);
        EXPECT_TRUE(log.contains("not being saved"));
        // Whatever was there is left exactly as it was.
        if (!before.empty()) {
            EXPECT_EQ(readFile(dataDir / "save.db"), before);
        }
        // The read-only folder sits below dir, and TearDown restores only dir itself, so its mode
        // has to be put back here for remove_all to succeed.
        fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(SaveStoreTest, ValueThatCouldNotBeReadIsKeptAsideBeforeBeingReplaced) {
    auto store = SaveStore::open(dir);
    ASSERT_TRUE(store->save("SaveData", "progress"));

    // Another connection hides the table for a moment: the read fails, which is not "absent".
    sqlite3* other = nullptr;
    // Renaming the table through a second connection makes the store's next query fail while its
    // own connection stays open.
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE records RENAME TO hidden", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->exists("SaveData"));
    // The false above came from a failed read, and the logged error is what sets it apart from a
    // missing key.
    EXPECT_EQ(log.errorCount(), 1);
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE hidden RENAME TO records", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The failed read has left its mark on the key: this save first moves the unread "progress" to
    // SaveData.corrupt.1 and only then writes the new value.
    ASSERT_TRUE(store->save("SaveData", "new run"));
    EXPECT_EQ(store->load("SaveData"), "new run");
    EXPECT_EQ(store->load("SaveData.corrupt.1"), "progress");
    // Once replaced, later saves just overwrite.
    ASSERT_TRUE(store->save("SaveData", "later"));
    EXPECT_FALSE(store->exists("SaveData.corrupt.2"));
}

TEST_F(SaveStoreTest, TablesOfOtherFeaturesSitBesideTheRecordAndSaveAllIsOneTransaction) {
    std::vector<fs::path> commits;
    // The hook is static and so outlives any one store. It captures commits by reference and must
    // be reset before that vector goes out of scope.
    SaveStore::setCommitHook([&commits](const fs::path& file) { commits.push_back(file); });
    {
        auto store = SaveStore::open(dir);
        ASSERT_TRUE(store->save("SaveData", "record"));
        EXPECT_FALSE(store->exists("stats", "best"));   // a table never written reads as empty
        EXPECT_TRUE(store->keys("stats").empty());
        // The calls without a table name work on "records", so this first entry replaces the value
        // saved above as "SaveData".
        const SaveStore::Entry both[] = {{"records", "SaveData", "record 2"}, {"stats", "best", "{\"t\":61}"}};
        ASSERT_TRUE(store->saveAll(both));
        ASSERT_TRUE(store->save("stats", "climb", "{}"));
        EXPECT_EQ(store->load("stats", "best"), "{\"t\":61}");
        EXPECT_EQ(store->keys("stats"), (std::vector<std::string>{"best", "climb"}));
        EXPECT_EQ(store->load("best"), std::nullopt);  // the record's table is its own
        EXPECT_EQ(store->keepAside("stats", "climb"), "climb.corrupt.1");

        // One bad part and nothing of the call is written.
        const SaveStore::Entry bad[] = {{"records", "SaveData", "lost"}, {"no such; table", "k", "v"}};
        // The first entry is valid by itself. It must still be dropped because the second names an
        // unacceptable table, so "record 2" survives.
        EXPECT_FALSE(store->saveAll(bad));
        EXPECT_EQ(store->load("SaveData"), "record 2");
        // The four are the first save, saveAll counted once for its two entries, the save of
        // "climb", and keepAside.
        EXPECT_EQ(commits.size(), 4u);  // the saves and the keeping aside, nothing for the refusal
        store->close();
        EXPECT_FALSE(store->isOpen());
        // SQLite removes the -wal and -shm files when the last connection closes cleanly, leaving
        // the whole state in the one database file.
        EXPECT_FALSE(fs::exists(fs::path(db()) += "-wal"));
        EXPECT_FALSE(fs::exists(fs::path(db()) += "-shm"));
    }
    SaveStore::setCommitHook({});
    ASSERT_EQ(commits.size(), 5u);  // closing folded the journal in: the files changed once more
    for (const fs::path& f : commits) EXPECT_EQ(f, db());
    auto again = SaveStore::open(dir);
    EXPECT_EQ(again->load("stats", "climb.corrupt.1"), "{}");
    EXPECT_EQ(again->load("SaveData"), "record 2");
}

TEST_F(SaveStoreTest, DefaultDataFolderFollowsTheEnvironment) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv may invalidate the pointers from getenv. Afterwards
    // oldXdg and oldHome serve only as flags for whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("HOME", "/home/frog", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(SaveStore::defaultDataDir(), fs::path("/data/xdg/hopspire"));
    // A relative XDG_DATA_HOME counts as unset, so the folder falls back to .local/share under
    // HOME, just as it does below without the variable.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(SaveStore::defaultDataDir(), fs::path("/home/frog/.local/share/hopspire"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SaveStore::defaultDataDir(), fs::path("/home/frog/.local/share/hopspire"));

    // A variable that was unset is removed again instead of being left empty. The checks above are
    // EXPECTs, so a failing one does not skip this restoring.
    oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

} // namespace
