// Saving on a real, tiny file system (a tmpfs of a few hundred KiB mounted for the test): the
// journal stays small however many saves a session makes, a disk that fills up costs at most
// the saves made while it was full, and saving comes back by itself, in the same session, once
// there is room again. Needs the right to mount (root in CI); skipped elsewhere.
#include "TempDir.h"

#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "unit/data/StoredRecord.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::SaveStore;
using hopspire::DataMgr;

namespace {

// A tmpfs of `kib` KiB at a fresh folder, unmounted (with everything on it) at the end.
class SmallVolume {
public:
    explicit SmallVolume(int kib) {
        if (tmp_.path.empty()) return;
        const std::string options = "size=" + std::to_string(kib) + "k,mode=0700";
        if (::mount("tmpfs", tmp_.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    ~SmallVolume() {
        if (mounted_) ::umount2(tmp_.path.c_str(), MNT_DETACH);
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    fs::path path() const { return tmp_.path; }

    // Writes a filler file until the volume refuses another byte; returns the bytes written.
    long fill() {
        const int fd = ::open((tmp_.path / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return -1;
        const std::vector<char> block(4096, 'x');
        long total = 0;
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            for (;;) {
                const ssize_t n = ::write(fd, block.data(), size);
                if (n <= 0) break;
                total += n;
            }
        }
        ::close(fd);
        return total;
    }
    void unfill() { fs::remove(tmp_.path / "filler"); }

private:
    reliability::TempDir tmp_;
    bool mounted_ = false;
    std::string why_;
};

std::uintmax_t sizeOr0(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

class SmallVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::setConsole(false); }
    void TearDown() override { engine::Log::setConsole(true); }
    engine::LogCapture log;
};

#define REQUIRE_VOLUME(v)                                                                     \
    if (!(v).mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << (v).why()

TEST_F(SmallVolumeTest, ThousandsOfSavesFitOnAQuarterMegabyteAndQuittingLeavesNoJournal) {
    SmallVolume volume(256);
    REQUIRE_VOLUME(volume);
    const fs::path dir = volume.path() / "hopspire";
    const fs::path wal = fs::path(dir / SaveStore::kFileName) += "-wal";
    const fs::path shm = fs::path(dir / SaveStore::kFileName) += "-shm";
    std::uintmax_t largestJournal = 0;
    {
        DataMgr data(dir);
        data.Init();
        // Each landing of a long climb, written the way play writes them.
        for (int i = 1; i <= 3000; ++i) {
            data.SaveData().UpdateJump(i);
            data.SaveInBackground();
            data.WaitForBackground();
            largestJournal = std::max(largestJournal, sizeOr0(wal));
        }
        EXPECT_EQ(data.backgroundCounts().written, 3000);
        EXPECT_EQ(data.backgroundCounts().failed, 0);
        data.Close();
        EXPECT_FALSE(fs::exists(wal));
        EXPECT_FALSE(fs::exists(shm));
    }
    std::cout << "largest journal during 3000 saves: " << largestJournal << " bytes\n";
    EXPECT_LE(largestJournal, 96u * 1024);
    EXPECT_EQ(log.errorCount(), 0);
    DataMgr again(dir);
    again.Init();
    EXPECT_EQ(again.SaveData().JumpTimes(), 3000);
}

TEST_F(SmallVolumeTest, ADiskThatFillsUpCostsOnlyTheSavesWhileFullAndSavingComesBackInTheSameSession) {
    struct Case {
        const char* name;
        int kib;
        // Saves of the session before the disk fills: they give the journal its space.
        int savesBefore;
        // Filled while the store was closed: its journal has no space of its own yet.
        bool fullAtLaunch;
    };
    const Case cases[] = {
        {"256 KiB filled after a few landings", 256, 20, false},
        {"1 MiB filled after a few landings", 1024, 20, false},
        {"256 KiB filled right after opening", 256, 0, false},
        {"256 KiB full at launch", 256, 0, true},
        {"1 MiB full at launch", 1024, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallVolume volume(c.kib);
        REQUIRE_VOLUME(volume);
        const fs::path dir = volume.path() / "hopspire";
        {
            DataMgr first(dir);
            first.Init();
            first.SaveData().UpdateJump(10);
            ASSERT_TRUE(first.Save());
            first.Close();
        }
        log.clear();
        std::optional<DataMgr> data;
        if (!c.fullAtLaunch) {
            data.emplace(dir);
            data->Init();
            // (A record that did not change is no write at all: the clock moves on each time.)
            for (int i = 0; i < c.savesBefore; ++i) {
                data->SaveData().UpdateTime(static_cast<float>(i));
                ASSERT_TRUE(data->Save());
            }
        }
        ASSERT_GT(volume.fill(), 0);
        if (c.fullAtLaunch) {
            data.emplace(dir);
            data->Init();
            // Nothing can be written, but the progress is there to play on.
            EXPECT_EQ(data->SaveData().JumpTimes(), 10);
        }

        // Saves while full: the ones that fail are only those, and what did land is kept.
        int written = 0, failed = 0, lastWritten = 10;
        for (int i = 11; i <= 40; ++i) {
            data->SaveData().UpdateJump(i);
            if (data->Save()) {
                ++written;
                lastWritten = i;
            } else {
                ++failed;
            }
        }
        std::cout << c.name << ": while full " << written << " saves written, " << failed << " refused\n";
        if (c.savesBefore > 0) {
            // The journal reuses the space it has: a full disk costs nothing at all.
            EXPECT_EQ(failed, 0);
        }
        std::string why;
        if (const auto stored = testsupport::storedRecordText(dir)) {
            auto kept = hopspire::SaveData::fromJson(*stored, why);
            ASSERT_TRUE(kept) << why;
            EXPECT_EQ(kept->JumpTimes(), lastWritten);
        } else {
            // Another connection cannot read it either while its index has no room.
            EXPECT_TRUE(c.fullAtLaunch);
        }
        EXPECT_LE(log.errorCount(), 2) << "a full disk is said once";

        // Room again: the very next save lands, without a new launch.
        volume.unfill();
        data->SaveData().UpdateJump(41);
        EXPECT_TRUE(data->Save());
        auto after = hopspire::SaveData::fromJson(testsupport::storedRecordText(dir).value_or(""), why);
        ASSERT_TRUE(after) << why;
        EXPECT_EQ(after->JumpTimes(), 41);
        if (failed > 0) {
            EXPECT_TRUE(log.contains("saving works again"));
        }
        data->Close();
        data.reset();
        DataMgr next(dir);
        next.Init();
        EXPECT_EQ(next.SaveData().JumpTimes(), 41);
    }
}

} // namespace
