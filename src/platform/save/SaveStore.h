#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

// The key-value save store: one SQLite database in the data folder, one row per key, each
// value a JSON text written in its own transaction (WAL journal, full sync on commit).
//
// Failures never reach the caller as exceptions. A store that could not be opened is still
// a valid object: it answers "does not exist" and refuses to save, saying so in the log.
class SaveStore {
public:
    // The file inside the data folder.
    static constexpr const char* kFileName = "save.db";

    // $XDG_DATA_HOME/hopspire, else ~/.local/share/hopspire, else ./hopspire-data.
    static std::filesystem::path defaultDataDir();

    // Opens (creating if needed) the database in `dataDir`, or in defaultDataDir() when it is
    // empty. A file that is not a database is renamed aside (save.db.corrupt-<n>) and a fresh
    // database takes its place. Never returns null; check isOpen().
    static std::unique_ptr<SaveStore> open(const std::filesystem::path& dataDir);

    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }
    // Why the store is not open (empty when it is).
    const std::string& openError() const { return openError_; }
    // Set when open() had to move an unreadable file aside: where it went.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

    bool exists(std::string_view key);
    // The stored text, or nothing when the key is absent or the read failed.
    std::optional<std::string> load(std::string_view key);
    // Replaces the value under `key`; false when nothing was written. The first failure logs an
    // error line; the same failure again (a disk that stays full) stays quiet until a save
    // succeeds, which is logged too.
    bool save(std::string_view key, std::string_view json);
    // Moves the value under `key` to "<key>.corrupt.<n>" (the first n not taken, so nothing
    // kept aside earlier is ever overwritten) and returns that key; nothing on failure.
    std::optional<std::string> keepAside(std::string_view key);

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
    // SQLITE_OK, or the code of the first failure with `why` filled in.
    int configure(std::string& why);
    // A read of `key` failed: its existing value must be moved aside before a save replaces it.
    void markUnread(std::string_view key);
    void report(bool error, std::string line);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::string openError_;
    std::optional<std::filesystem::path> movedAside_;
    std::set<std::string, std::less<>> unread_;
    // The error line of the last failed save, while saving keeps failing.
    std::string lastFailure_;
    Reporter reporter_;
};

} // namespace engine
