// The data folder is the player's alone: created owner-only, every file in it owner-only, and
// a link planted in it never makes the game write somewhere else.
#include "TempDir.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/services/LocalAnalytics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using engine::SaveStore;

namespace {

// Uses lstat so that a link reports its own mode and not its target's. A path that can't be read
// gives 01000, a bit the 0777 mask drops, so a missing file never matches an expected mode.
unsigned modeOf(const fs::path& p) {
    struct stat st{};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setConsole(false);
        // Under 022 a file asked for as 0666 comes out 0644 and a folder asked for as 0777 comes
        // out 0755, so the 0600 and 0700 checks fail unless narrower modes are requested or set.
        oldMask = ::umask(022); // the usual desktop umask: what the code must not rely on
    }
    void TearDown() override {
        ::umask(oldMask);
        engine::Log::setConsole(true);
    }
    // The umask belongs to the whole process, so the replaced value is kept for TearDown to put
    // back before other tests run.
    mode_t oldMask = 0;
    reliability::TempDir tmp;
    engine::LogCapture log;
};

TEST_F(DataFolderTest, FoldersAndFilesTheGameCreatesAreOwnerOnly) {
    const fs::path parent = tmp.path / "share";
    // Neither level exists yet, so opening the store has to create both, and both modes are
    // checked at the end.
    const fs::path dir = parent / "hopspire";
    {
        auto store = SaveStore::open(dir);
        ASSERT_TRUE(store->isOpen());
        ASSERT_TRUE(store->save("SaveData", "{}"));
        engine::Engine engine;
        engine::LocalAnalytics analytics(engine, dir);
        analytics.start("key", "channel");
        analytics.onEvent("level_start");
        // Checked while the store is open: the journal and its index exist only meanwhile.
        for (const char* name : {"save.db", "save.db-wal", "save.db-shm", "analytics.jsonl"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(modeOf(dir / name), 0600u);
        }
    }
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(modeOf(parent), 0700u);
    EXPECT_EQ(modeOf(tmp.path), 0700u); // mkdtemp's own mode, untouched
}

TEST_F(DataFolderTest, OlderWiderFilesAreTightenedButTheUsersFolderKeepsItsMode) {
    const fs::path dir = tmp.path / "data";
    fs::create_directories(dir);
    // Set explicitly so the starting mode doesn't depend on the umask. This folder exists before
    // the game opens it, and 0755 must survive.
    fs::permissions(dir, fs::perms(0755));
    { ASSERT_TRUE(SaveStore::open(dir)->save("SaveData", "{}")); }
    {
        engine::Engine engine;
        engine::LocalAnalytics analytics(engine, dir);
        analytics.start("key", "channel");
        analytics.onEvent("first");
    }
    // Both writers are closed by now, so the second opening meets existing files that are readable
    // by others, not ones it has just created.
    for (const char* name : {"save.db", "analytics.jsonl"}) fs::permissions(dir / name, fs::perms(0644));

    auto store = SaveStore::open(dir);
    ASSERT_TRUE(store->isOpen());
    // Tightening the mode must keep the contents: the record from the first opening still loads.
    EXPECT_EQ(store->load("SaveData"), "{}");
    engine::Engine engine;
    engine::LocalAnalytics analytics(engine, dir);
    analytics.start("key", "channel");
    analytics.onEvent("second");
    EXPECT_EQ(modeOf(dir / "save.db"), 0600u);
    EXPECT_EQ(modeOf(dir / "analytics.jsonl"), 0600u);
    EXPECT_EQ(modeOf(dir), 0755u);
}

TEST_F(DataFolderTest, LinksInTheDataFolderAreNotFollowed) {
    const fs::path outside = tmp.path / "outside.txt";
    const fs::path dir = tmp.path / "data";
    for (const char* name : {"save.db", "save.db-wal", "save.db-shm"}) {
        SCOPED_TRACE(name);
        // Each round rebuilds the folder, so exactly one of the three names is a link and a
        // refusal can only come from that one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(outside, std::ios::binary) << "precious";
        fs::create_symlink(outside, dir / name);
        // Without this, the message from the previous round would satisfy the check for this one.
        log.clear();
        auto store = SaveStore::open(dir);
        EXPECT_FALSE(store->isOpen());
        // A store that refused to open still takes a save call and reports failure, and the link's
        // target stays as it was.
        EXPECT_FALSE(store->save("SaveData", "{}"));
        EXPECT_TRUE(log.contains("is a link")) << store->openError();
        EXPECT_EQ(readFile(outside), "precious");
    }

    // The outside file still holds its text from the last round, so it serves again as the target
    // for the analytics link.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink(outside, dir / engine::LocalAnalytics::EventsFile);
    engine::Engine engine;
    engine::LocalAnalytics analytics(engine, dir);
    analytics.start("key", "channel");
    // Cleared after start, so the single error counted below comes from writing the event.
    log.clear();
    analytics.onEvent("level_start");
    EXPECT_EQ(readFile(outside), "precious");
    EXPECT_EQ(log.errorCount(), 1);
}

} // namespace
