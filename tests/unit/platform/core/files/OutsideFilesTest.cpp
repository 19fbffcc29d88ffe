/*
 * Checks the file helpers against a real folder on disk: BoundedFile::read takes a file up to a
 * byte limit and refuses more, while PrivateFiles writes, prepares and probes files that only
 * their owner may open. The fixture gives each test an empty temporary folder and a known umask,
 * then puts both back. Failures come back as false plus a message, and the tests check that
 * message and what is left on disk.
 */
#include "platform/core/BoundedFile.h"
#include "platform/core/PrivateFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::BoundedFile;
using engine::PrivateFiles;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the name, so the folder is emptied first.
        dir = fs::temp_directory_path() / ("hopspire-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // With this mask, plain creation gives files 0644 and folders 0755. The 0600 and 0700
        // expected below can therefore come only from modes set on purpose. The mask belongs to
        // the whole process, so TearDown puts it back.
        oldMask = ::umask(022); // the usual mask: what the game makes must not take it
    }
    void TearDown() override {
        ::umask(oldMask);
        fs::remove_all(dir);
    }
    static unsigned mode(const fs::path& p) {
        struct stat st{};
        // lstat looks at a link itself, not its target. 01000 lies outside the 0777 bits, so a
        // missing file can't pass for one with an expected mode.
        return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
    }
    void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path dir;
    mode_t oldMask = 0;
};

TEST_F(FilesTest, AFileIsReadUpToItsBoundAndRefusedPastIt) {
    put(dir / "at", std::string(100, 'a'));
    put(dir / "over", std::string(101, 'a'));
    std::string bytes, error;
    ASSERT_TRUE(BoundedFile::read(dir / "at", 100, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 100u);
    // A marker: a refused read must leave the caller's string alone, not half filled.
    bytes = "untouched";
    EXPECT_FALSE(BoundedFile::read(dir / "over", 100, bytes, error));
    EXPECT_EQ(error, (dir / "over").string() + ": larger than the 100 bytes the game reads from such a file");
    EXPECT_EQ(bytes, "untouched");
    // Endless devices and folders end with a line too, never a hang or an abort.
    EXPECT_FALSE(BoundedFile::read("/dev/zero", BoundedFile::SettingsLimit, bytes, error));
    EXPECT_EQ(error, "/dev/zero: larger than the 64 KiB the game reads from such a file");
    EXPECT_FALSE(BoundedFile::read(dir, 100, bytes, error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    // The last argument replaces the real path in the message. The rfind from position 0 below
    // tests that the message starts with it.
    EXPECT_FALSE(BoundedFile::read(dir / "missing", 100, bytes, error, "shown/name"));
    EXPECT_EQ(error.rfind("shown/name: cannot be read: ", 0), 0u) << error;
    ASSERT_TRUE(BoundedFile::read("/dev/null", 100, bytes, error));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(FilesTest, WhatTheGameWritesIsOwnerOnly) {
    std::string why;
    ASSERT_TRUE(PrivateFiles::write(dir / "a/b/state.json", "{}\n", why)) << why;
    EXPECT_EQ(mode(dir / "a"), 0700u);
    EXPECT_EQ(mode(dir / "a/b"), 0700u);
    EXPECT_EQ(mode(dir / "a/b/state.json"), 0600u);
    // prepare creates the file and its missing folders without being given content, with the same
    // modes as write.
    ASSERT_TRUE(PrivateFiles::prepare(dir / "c/log.txt", why)) << why;
    EXPECT_EQ(mode(dir / "c"), 0700u);
    EXPECT_EQ(mode(dir / "c/log.txt"), 0600u);
    // An older file of ours is narrowed; a folder of the user's keeps its mode.
    put(dir / "old.txt", "x");
    ::chmod((dir / "old.txt").c_str(), 0644);
    ASSERT_TRUE(PrivateFiles::prepare(dir / "old.txt", why));
    EXPECT_EQ(mode(dir / "old.txt"), 0600u);
    ::chmod((dir / "old.txt").c_str(), 0644);
    ASSERT_TRUE(PrivateFiles::write(dir / "old.txt", "y", why));
    EXPECT_EQ(mode(dir / "old.txt"), 0600u);
    EXPECT_EQ(mode(dir), 0755u);
}

TEST_F(FilesTest, ALinkIsNeverFollowedAndAFailedWriteKeepsTheOldFile) {
    put(dir / "target", "theirs");
    fs::create_symlink(dir / "target", dir / "link");
    std::string why;
    EXPECT_FALSE(PrivateFiles::prepare(dir / "link", why));
    EXPECT_NE(why.find("is a link"), std::string::npos) << why;
    // write replaces the link itself, never what it points at.
    ASSERT_TRUE(PrivateFiles::write(dir / "link", "ours", why)) << why;
    std::ifstream theirs(dir / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "theirs");

    put(dir / "keep.json", "old");
    // A folder sits on the name write uses for its temporary file, so write fails before it gets
    // to replace keep.json, and the old text survives.
    fs::create_directory(dir / "keep.json.tmp"); // the temporary cannot be made
    EXPECT_FALSE(PrivateFiles::write(dir / "keep.json", "new", why));
    std::ifstream kept(dir / "keep.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    EXPECT_FALSE(PrivateFiles::write(dir, "x", why));
}

TEST_F(FilesTest, WritableSaysWhetherAnOutputCanBeMadeWithoutMakingIt) {
    std::string why;
    // Neither parent folder exists yet. That still counts as writable, since write would create
    // them, but the probe must not do so itself.
    EXPECT_TRUE(PrivateFiles::writable(dir / "new/deeper/shot.png", why)) << why;
    EXPECT_FALSE(fs::exists(dir / "new"));
    EXPECT_FALSE(PrivateFiles::writable(dir, why));
    put(dir / "plain", "x");
    EXPECT_FALSE(PrivateFiles::writable(dir / "plain/under.png", why));
    EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;
    // The kernel's /proc takes no new folders, even from root, so this fails whoever runs the
    // test.
    EXPECT_FALSE(PrivateFiles::writable("/proc/no-such-dir/x.png", why));
    // Nothing was left behind by the probes.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    // The one entry is the file plain, which the test made itself.
    EXPECT_EQ(entries, 1);
}

} // namespace
