#include "platform/save/SaveStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>
#include <csignal>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>
#include <system_error>

namespace engine {

namespace {

// Version of the table layout, kept in PRAGMA user_version. A database from a newer build is
// left untouched rather than guessed at.
constexpr int kLayoutVersion = 1;

// One prepared statement; every value from outside is bound, never spliced into the SQL.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    Stmt& bind(int index, std::string_view text) {
        if (ok()) rc_ = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                          SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() {
        if (!ok()) return rc_ == SQLITE_OK ? SQLITE_ERROR : rc_;
        return sqlite3_step(stmt_);
    }
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    int integer(int column) const { return sqlite3_column_int(stmt_, column); }
    std::string error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Fixed statements only (no outside text ever reaches this).
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int primary(int rc) { return rc & 0xff; }

bool isDamagedFile(int rc) { return primary(rc) == SQLITE_NOTADB || primary(rc) == SQLITE_CORRUPT; }

// An error from inside a transaction: roll back and say what went wrong.
std::string failAndRollBack(sqlite3* db) {
    std::string why = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return why;
}

// Renames `file` (and a journal beside it, which belongs to it) to the first free
// "<file>.corrupt-<n>"; the shared-memory index is only a cache and is dropped.
std::optional<std::filesystem::path> renameAside(const std::filesystem::path& file, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        fs::path aside = file;
        aside += ".corrupt-" + std::to_string(n);
        fs::path asideWal = aside;
        asideWal += "-wal";
        if (fs::exists(aside, ec) || fs::exists(asideWal, ec)) continue;
        fs::rename(file, aside, ec);
        if (ec) {
            why = "cannot move it aside: " + ec.message();
            return std::nullopt;
        }
        for (const char* suffix : {"-wal", "-journal"}) {
            fs::path from = file, to = aside;
            from += suffix;
            to += suffix;
            if (fs::exists(from, ec)) fs::rename(from, to, ec);
        }
        fs::path shm = file;
        shm += "-shm";
        fs::remove(shm, ec);
        return aside;
    }
    why = "cannot move it aside: no free name";
    return std::nullopt;
}

// Creates the missing folders of `dir` for the owner only; folders that already exist are the
// user's and keep their mode.
bool createPrivateDirs(const std::filesystem::path& dir, std::string& why) {
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    for (auto p = dir; !p.empty() && !std::filesystem::exists(std::filesystem::symlink_status(p, ec)); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot create the data folder: " + std::string(std::strerror(errno));
            return false;
        }
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        why = "cannot create the data folder: it is not a folder";
        return false;
    }
    return true;
}

// The database and its journals are the player's alone, and each is a plain file of the data
// folder: a link planted there would make the game write wherever it points.
bool prepareOwnerOnlyFiles(const std::filesystem::path& file, std::string& why) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path p = file;
        p += suffix;
        struct stat st{};
        if (::lstat(p.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            why = p.filename().string() + " is a link; the save store only writes its own files";
            return false;
        }
        if (S_ISREG(st.st_mode) && (st.st_mode & 077) && st.st_uid == ::geteuid()) ::chmod(p.c_str(), 0600);
    }
    // Created here first so SQLite never makes it with the umask's wider mode; its journals
    // take the database's mode.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return true;
}

} // namespace

std::filesystem::path SaveStore::defaultDataDir() {
    // Relative or empty values are to be ignored by the usual rules of the data folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "hopspire";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "hopspire";
    return std::filesystem::path("hopspire-data");
}

std::unique_ptr<SaveStore> SaveStore::open(const std::filesystem::path& dataDir) {
    // A file that may not grow any further (a file size limit) must fail the save, not end
    // the process: by default the kernel kills the writer.
    if (struct sigaction old{}; ::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<SaveStore> store(new SaveStore());
    const std::filesystem::path dir = dataDir.empty() ? defaultDataDir() : dataDir;
    if (!store->openAt(dir)) {
        Log::error("save store: cannot open " + store->file_.string() + ": " + store->openError_ +
                   "; the game runs without saving");
    } else if (store->movedAside_) {
        Log::error("save store: " + store->file_.string() + " was not a readable database; kept it aside as " +
                   store->movedAside_->string() + " and started a fresh one");
    }
    return store;
}

SaveStore::~SaveStore() {
    if (db_) sqlite3_close_v2(db_);
}

bool SaveStore::openAt(const std::filesystem::path& dir) {
    file_ = dir / kFileName;
    if (!createPrivateDirs(dir, openError_)) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!prepareOwnerOnlyFiles(file_, openError_)) return false;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file_.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) {
            openError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            return false;
        }
        db_ = db;
        std::string why;
        rc = configure(why);
        if (rc == SQLITE_OK) return true;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        if (attempt == 0 && isDamagedFile(rc)) {
            std::string renameWhy;
            movedAside_ = renameAside(file_, renameWhy);
            if (movedAside_) continue;
            why += "; " + renameWhy;
        }
        openError_ = why;
        return false;
    }
    return false;
}

int SaveStore::configure(std::string& why) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        why = "the database file is read-only";
        return SQLITE_READONLY;
    }
    int layout = 0;
    {
        // The first read of the file: this is where a file that is not a database shows.
        Stmt q(db_, "PRAGMA user_version");
        int rc = q.step();
        if (rc != SQLITE_ROW) {
            why = q.error();
            return rc;
        }
        layout = q.integer(0);
    }
    if (layout > kLayoutVersion) {
        why = "it was written by a newer version of the game (layout " + std::to_string(layout) + ")";
        return SQLITE_ERROR;
    }
    {
        Stmt q(db_, "PRAGMA quick_check");
        int rc = q.step();
        if (rc != SQLITE_ROW) {
            why = q.error();
            return rc;
        }
        if (q.text(0) != "ok") {
            why = "the database is damaged: " + q.text(0);
            return SQLITE_CORRUPT;
        }
    }
    {
        Stmt q(db_, "PRAGMA journal_mode=WAL");
        int rc = q.step();
        if (rc != SQLITE_ROW) {
            why = q.error();
            return rc;
        }
        if (q.text(0) != "wal") {
            why = "the write-ahead journal is not available here (journal mode " + q.text(0) + ")";
            return SQLITE_CANTOPEN;
        }
    }
    if (int rc = exec(db_, "PRAGMA synchronous=FULL"); rc != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return rc;
    }
    if (layout == 0) {
        int rc = exec(db_, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK)
            rc = exec(db_, "CREATE TABLE IF NOT EXISTS records("
                           "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
        if (rc == SQLITE_OK) rc = exec(db_, "PRAGMA user_version=1");
        if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
        if (rc != SQLITE_OK) {
            why = failAndRollBack(db_);
            return rc;
        }
    }
    // Someone else's table of that name would fail here rather than at the first save.
    Stmt probe(db_, "SELECT key, value FROM records LIMIT 0");
    if (int rc = probe.step(); rc != SQLITE_DONE) {
        why = "unexpected table layout: " + probe.error();
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

void SaveStore::markUnread(std::string_view key) { unread_.emplace(key); }

void SaveStore::report(bool error, std::string line) {
    if (reporter_) reporter_(error, std::move(line));
    else if (error) Log::error(line);
    else Log::info(line);
}

bool SaveStore::exists(std::string_view key) {
    if (!db_) return false;
    Stmt q(db_, "SELECT 1 FROM records WHERE key = ?1");
    q.bind(1, key);
    int rc = q.step();
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        report(true, "save store: cannot read " + std::string(key) + ": " + q.error());
        markUnread(key);
    }
    return false;
}

std::optional<std::string> SaveStore::load(std::string_view key) {
    if (!db_) return std::nullopt;
    Stmt q(db_, "SELECT value FROM records WHERE key = ?1");
    q.bind(1, key);
    int rc = q.step();
    if (rc == SQLITE_ROW) return q.text(0);
    if (rc != SQLITE_DONE) {
        report(true, "save store: cannot read " + std::string(key) + ": " + q.error());
        markUnread(key);
    }
    return std::nullopt;
}

namespace {

// Inside a transaction: moves the row `key` to the first free "<key>.corrupt.<n>".
// Returns the new key, an empty string when `key` has no row, or nothing on error.
std::optional<std::string> moveAside(sqlite3* db, std::string_view key) {
    std::string target;
    for (long n = 1;; ++n) {
        target = std::string(key) + ".corrupt." + std::to_string(n);
        Stmt q(db, "SELECT 1 FROM records WHERE key = ?1");
        q.bind(1, target);
        int rc = q.step();
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return std::nullopt;
    }
    Stmt copy(db, "INSERT INTO records(key, value) SELECT ?1, value FROM records WHERE key = ?2");
    copy.bind(1, target).bind(2, key);
    if (copy.step() != SQLITE_DONE) return std::nullopt;
    if (sqlite3_changes(db) == 0) return std::string();
    Stmt drop(db, "DELETE FROM records WHERE key = ?1");
    drop.bind(1, key);
    if (drop.step() != SQLITE_DONE) return std::nullopt;
    return target;
}

} // namespace

bool SaveStore::save(std::string_view key, std::string_view json) {
    const std::string name(key);
    auto failed = [this](std::string line) {
        if (line != lastFailure_) report(true, line);
        lastFailure_ = std::move(line);
        return false;
    };
    if (!db_) return failed("save store: not open, the game is not being saved (" + name + " was not written)");
    std::string failure;
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        failure = failAndRollBack(db_);
    } else {
        // A value we could not read this session may still be good: keep it rather than
        // replace it blindly.
        std::optional<std::string> keptAs = std::string();
        if (unread_.count(name)) keptAs = moveAside(db_, key);
        if (!keptAs) {
            failure = failAndRollBack(db_);
        } else {
            Stmt put(db_, "INSERT INTO records(key, value) VALUES(?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
            put.bind(1, key).bind(2, json);
            if (put.step() != SQLITE_DONE || exec(db_, "COMMIT") != SQLITE_OK) {
                failure = failAndRollBack(db_);
            } else {
                if (!keptAs->empty())
                    report(false, "save store: kept the unread value of " + name + " aside as " + *keptAs);
                unread_.erase(name);
                if (!lastFailure_.empty()) report(false, "save store: saving works again (" + name + " written)");
                lastFailure_.clear();
                return true;
            }
        }
    }
    return failed("save store: could not save " + name + ": " + failure);
}

std::optional<std::string> SaveStore::keepAside(std::string_view key) {
    if (!db_) return std::nullopt;
    std::optional<std::string> moved;
    if (exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK) {
        moved = moveAside(db_, key);
        if (moved && exec(db_, "COMMIT") != SQLITE_OK) moved.reset();
    }
    if (!moved) {
        report(true, "save store: could not keep " + std::string(key) + " aside: " + failAndRollBack(db_));
        return std::nullopt;
    }
    if (moved->empty()) return std::nullopt;
    unread_.erase(std::string(key));
    return moved;
}

std::string SaveStore::journalMode() const {
    if (!db_) return {};
    Stmt q(db_, "PRAGMA journal_mode");
    return q.step() == SQLITE_ROW ? q.text(0) : std::string();
}

int SaveStore::synchronous() const {
    if (!db_) return -1;
    Stmt q(db_, "PRAGMA synchronous");
    return q.step() == SQLITE_ROW ? q.integer(0) : -1;
}

} // namespace engine
