#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine {

// The key-value save store: one SQLite database in the data folder. Values are JSON texts
// kept per key in tables of their own (the game's record in "records"; other features add
// tables beside it), each save one transaction (WAL journal, full sync on commit).
//
// The journal is kept small: it is checkpointed every few commits, after every failed save
// and when the store opens, and never grows past a small limit once checkpointed; close()
// leaves no journal behind. So a nearly full disk costs at most the saves made while it was
// full: the next save after space came back succeeds.
//
// Failures never reach the caller as exceptions. A store that could not be opened is still
// a valid object: it answers "does not exist" and refuses to save, saying so in the log. A
// database it may read but not write (a read-only data folder or file) is opened read-only:
// the stored values load, saves are refused, and the log says so once.
class SaveStore {
public:
    // The file inside the data folder.
    static constexpr const char* kFileName = "save.db";
    // The table of the two-argument calls.
    static constexpr const char* kRecords = "records";
    // How long a save (or the opening) waits for another program's lock before it gives up,
    // unless a busy policy says otherwise.
    static constexpr int kDefaultBusyWaitMs = 1000;

    // $XDG_DATA_HOME/hopspire, else ~/.local/share/hopspire, else ./hopspire-data.
    static std::filesystem::path defaultDataDir();

    // Opens (creating if needed) the database in `dataDir`, or in defaultDataDir() when it is
    // empty. A file that is not a database is renamed aside (save.db.corrupt-<n>) and a fresh
    // database takes its place. Never returns null; check isOpen().
    static std::unique_ptr<SaveStore> open(const std::filesystem::path& dataDir);

    // Called after every commit that reached the disk (and after close() has folded the
    // journal into the database), on the thread that made it: the one place for a platform
    // that must copy the files elsewhere to stay durable. Set it before any store opens.
    using CommitHook = std::function<void(const std::filesystem::path& file)>;
    static void setCommitHook(CommitHook hook);

    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    // Open for reading only: every save is refused (said once, when it opened).
    bool isReadOnly() const { return readOnly_; }
    const std::filesystem::path& file() const { return file_; }
    // Why the store is not open, or why it is read-only (empty otherwise).
    const std::string& openError() const { return openError_; }
    // Set when open() had to move an unreadable file aside: where it went.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

    // Table names are fixed identifiers of the program ([a-z][a-z0-9_]*, at most 32); a
    // table that was never written reads as empty. The two-argument forms use kRecords.
    bool exists(std::string_view key) { return exists(kRecords, key); }
    bool exists(std::string_view table, std::string_view key);
    // The stored text, or nothing when the key is absent or the read failed.
    std::optional<std::string> load(std::string_view key) { return load(kRecords, key); }
    std::optional<std::string> load(std::string_view table, std::string_view key);
    // Every key of `table`, in order.
    std::vector<std::string> keys(std::string_view table);

    // Replaces the value under `key`; false when nothing was written. The first failure logs an
    // error line; the same failure again (a disk that stays full) stays quiet until a save
    // succeeds, which is logged too.
    bool save(std::string_view key, std::string_view json) { return save(kRecords, key, json); }
    bool save(std::string_view table, std::string_view key, std::string_view json);
    struct Entry {
        std::string table;
        std::string key;
        std::string value;
    };
    // All of them in one transaction, or none.
    bool saveAll(std::span<const Entry> entries);
    // Whether the last failed save failed because another program held the database's lock
    // (and the busy policy gave up waiting for it).
    bool lastFailureWasBusy() const { return lastBusy_; }

    // Moves the value under `key` to "<key>.corrupt.<n>" of the same table (the first n not
    // taken, so nothing kept aside earlier is ever overwritten) and returns that key; nothing
    // when there was no value or on failure.
    std::optional<std::string> keepAside(std::string_view key) { return keepAside(kRecords, key); }
    std::optional<std::string> keepAside(std::string_view table, std::string_view key);

    // Asked, on the saving thread, each time a save finds the database locked by another
    // program: true waits a little longer and asks again, false gives the save up (it fails
    // and lastFailureWasBusy() says why). Unset, a save waits up to kDefaultBusyWaitMs.
    using BusyPolicy = std::function<bool(int attempt)>;
    void setBusyPolicy(BusyPolicy policy) { busyPolicy_ = std::move(policy); }

    // Folds the journal into the database and closes it, leaving no journal or index file
    // behind. Afterwards the store is closed (isOpen() is false). Safe to call twice.
    void close();

    // Where the store's log lines go; unset means the log itself. A writer on another thread
    // sets one, because the log belongs to the main thread.
    using Reporter = std::function<void(bool error, std::string line)>;
    void setReporter(Reporter reporter) { reporter_ = std::move(reporter); }

    // Connection settings as SQLite reports them ("wal"; 2 = FULL); empty / -1 when closed.
    std::string journalMode() const;
    int synchronous() const;

private:
    SaveStore() = default;
    bool openAt(const std::filesystem::path& dir);
    bool openReadOnly(std::string& why);
    // A read-only store tries to become writable again; false leaves it as it was.
    bool reopenWritable();
    // SQLITE_OK, or the code of the first failure with `why` filled in.
    int configure(std::string& why);
    int readLayout(int& layout, std::string& why);
    void loadTables();
    bool hasTable(std::string_view table) const { return tables_.count(table) > 0; }
    // A read of `key` failed: its existing value must be moved aside before a save replaces it.
    void markUnread(std::string_view table, std::string_view key);
    void report(bool error, std::string line);
    void checkpoint();
    void committed();
    static int onBusy(void* self, int attempt);
    void restartBusyWait();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::string openError_;
    bool readOnly_ = false;
    std::optional<std::filesystem::path> movedAside_;
    std::set<std::string, std::less<>> tables_;
    std::set<std::pair<std::string, std::string>, std::less<>> unread_;
    // The error line of the last failed save, while saving keeps failing.
    std::string lastFailure_;
    bool lastBusy_ = false;
    // Set while saves meet another program's lock, until one gets through.
    bool lockReported_ = false;
    int commitsSinceCheckpoint_ = 0;
    // Calls of the busy handler since the save (or the opening) began.
    int busyCalls_ = 0;
    BusyPolicy busyPolicy_;
    Reporter reporter_;
};

} // namespace engine
