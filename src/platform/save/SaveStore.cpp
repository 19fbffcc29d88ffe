#include "platform/save/SaveStore.h"

#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"

#include <sqlite3.h>
#include <csignal>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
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


// Commits between two scheduled checkpoints. Each commit of a small record adds a page or two
// to the journal, so the journal stays within a few dozen KiB.
constexpr int kCheckpointEvery = 8;
// SQLite's own checkpoint after this many journal pages, should a burst outrun the schedule.
constexpr int kAutoCheckpointPages = 16;
// A checkpointed journal bigger than this is cut back to it when it is next reused; below it,
// the journal's space stays allocated, so saves on a full disk reuse it instead of growing.
constexpr int kJournalSizeLimit = 64 * 1024;
// Between two looks at a lock held by another program.
constexpr int kBusyPollMs = 5;

// Codes that mean "this may be read but not written here" rather than "this is broken".
bool isWriteRefusal(int rc) {
    const int p = primary(rc);
    return p == SQLITE_READONLY || p == SQLITE_CANTOPEN || p == SQLITE_PERM || p == SQLITE_AUTH ||
           p == SQLITE_FULL || p == SQLITE_IOERR || p == SQLITE_BUSY;
}

bool validTableName(std::string_view t) {
    if (t.empty() || t.size() > 32 || t.front() < 'a' || t.front() > 'z') return false;
    for (char c : t)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A URI for a file path: everything but the plain characters percent-encoded.
std::string fileUri(const std::filesystem::path& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : p.string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
            c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
SaveStore::CommitHook& commitHook() {
    static SaveStore::CommitHook hook;
    return hook;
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

void SaveStore::setCommitHook(CommitHook hook) {
    std::lock_guard lock(hookMutex());
    commitHook() = std::move(hook);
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
    } else if (store->readOnly_) {
        Log::error("save store: " + store->file_.string() + " can only be read here (" + store->openError_ +
                   "): the saved progress is loaded, but progress made from now on is not saved");
    } else if (store->movedAside_) {
        Log::error("save store: " + store->file_.string() + " was not a readable database; kept it aside as " +
                   store->movedAside_->string() + " and started a fresh one");
    }
    return store;
}

SaveStore::~SaveStore() {
    if (db_) sqlite3_close_v2(db_);
}

int SaveStore::onBusy(void* self, int) {
    auto* store = static_cast<SaveStore*>(self);
    const int attempt = store->busyCalls_++;
    bool wait;
    if (store->busyPolicy_) {
        wait = store->busyPolicy_(attempt);
    } else {
        wait = attempt * kBusyPollMs < kDefaultBusyWaitMs;
    }
    if (!wait) return 0;
    if (attempt == 0 && !store->lockReported_) {
        store->lockReported_ = true;
        store->report(false, "save store: " + store->file_.filename().string() +
                                 " is locked by another program; saving waits for it");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPollMs));
    return 1;
}

// Registering the handler again is what clears SQLite's memory of a wait given up before.
void SaveStore::restartBusyWait() {
    busyCalls_ = 0;
    sqlite3_busy_handler(db_, &SaveStore::onBusy, this);
}

bool SaveStore::openAt(const std::filesystem::path& dir) {
    file_ = dir / kFileName;
    if (!PrivateFiles::createDirs(dir, openError_)) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!prepareOwnerOnlyFiles(file_, openError_)) return false;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file_.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
        std::string why;
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
        } else {
            db_ = db;
            rc = configure(why);
            if (rc == SQLITE_OK) {
                checkpoint();
                return true;
            }
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        if (attempt == 0 && isDamagedFile(rc)) {
            std::string renameWhy;
            movedAside_ = renameAside(file_, renameWhy);
            if (movedAside_) continue;
            why += "; " + renameWhy;
        }
        // Readable but not writable here: what is stored still counts.
        std::error_code ec;
        if (isWriteRefusal(rc) && std::filesystem::is_regular_file(file_, ec) && openReadOnly(why)) return true;
        openError_ = why;
        return false;
    }
    return false;
}

bool SaveStore::openReadOnly(std::string& why) {
    auto tryOpen = [this](const std::string& name, int flags, std::string& err) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | flags, nullptr);
        if (rc == SQLITE_OK) {
            db_ = db;
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_handler(db_, &SaveStore::onBusy, this);
            int layout = 0;
            rc = readLayout(layout, err);
            if (rc == SQLITE_OK && layout > kLayoutVersion) {
                err = "it was written by a newer version of the game (layout " + std::to_string(layout) + ")";
                rc = SQLITE_ERROR;
            }
            if (rc == SQLITE_OK) {
                loadTables();
                return true;
            }
        } else {
            err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        sqlite3_close_v2(db);
        db_ = nullptr;
        return false;
    };
    std::string err;
    // Reading a journalled database needs its index file, which a read-only folder cannot
    // hold. Without a journal beside it the file alone is the whole truth and may be read as
    // one that nothing changes; with a journal it could be out of date, so it is not.
    if (!tryOpen(file_.string(), 0, err)) {
        std::filesystem::path wal = file_;
        wal += "-wal";
        std::error_code ec;
        const auto walSize = std::filesystem::file_size(wal, ec);
        if (!(ec || walSize == 0) || !tryOpen(fileUri(file_) + "?immutable=1", SQLITE_OPEN_URI, err)) {
            why += "; reading it failed too: " + err;
            return false;
        }
    }
    readOnly_ = true;
    openError_ = why;
    return true;
}

bool SaveStore::reopenWritable() {
    sqlite3* reader = db_;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    std::string why;
    if (configure(why) != SQLITE_OK) {
        sqlite3_close_v2(db_);
        db_ = reader;
        loadTables();
        return false;
    }
    sqlite3_close_v2(reader);
    readOnly_ = false;
    openError_.clear();
    lastFailure_ = "read-only";  // so the first save that lands says saving works again
    checkpoint();
    return true;
}

int SaveStore::readLayout(int& layout, std::string& why) {
    // The first read of the file: this is where a file that is not a database shows.
    {
        Stmt q(db_, "PRAGMA user_version");
        int rc = q.step();
        if (rc != SQLITE_ROW) {
            why = q.error();
            return rc;
        }
        layout = q.integer(0);
    }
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
    return SQLITE_OK;
}

void SaveStore::loadTables() {
    tables_.clear();
    Stmt q(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (q.step() == SQLITE_ROW) tables_.insert(q.text(0));
}

int SaveStore::configure(std::string& why) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &SaveStore::onBusy, this);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        why = "the database file is read-only";
        return SQLITE_READONLY;
    }
    int layout = 0;
    if (int rc = readLayout(layout, why); rc != SQLITE_OK) return rc;
    if (layout > kLayoutVersion) {
        why = "it was written by a newer version of the game (layout " + std::to_string(layout) + ")";
        return SQLITE_ERROR;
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
    const std::string pragmas = "PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=" +
                                std::to_string(kAutoCheckpointPages) +
                                "; PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimit);
    if (int rc = exec(db_, pragmas.c_str()); rc != SQLITE_OK) {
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
    loadTables();
    return SQLITE_OK;
}

// Copies what the journal holds into the database without waiting for anyone, so the next
// commit starts the journal over in the space it already has.
void SaveStore::checkpoint() {
    if (!db_ || readOnly_) return;
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    commitsSinceCheckpoint_ = 0;
}

void SaveStore::committed() {
    if (++commitsSinceCheckpoint_ >= kCheckpointEvery) checkpoint();
    std::lock_guard lock(hookMutex());
    if (commitHook()) commitHook()(file_);
}

void SaveStore::close() {
    if (!db_) return;
    const bool wrote = !readOnly_;
    // The last connection to close folds the journal in and removes it and its index.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    tables_.clear();
    if (wrote) {
        std::lock_guard lock(hookMutex());
        if (commitHook()) commitHook()(file_);
    }
}

void SaveStore::markUnread(std::string_view table, std::string_view key) {
    unread_.emplace(std::string(table), std::string(key));
}

void SaveStore::report(bool error, std::string line) {
    if (reporter_) reporter_(error, std::move(line));
    else if (error) Log::error(line);
    else Log::info(line);
}

namespace {
// Table names are checked identifiers; quoted all the same.
std::string tableSql(std::string_view table) {
    std::string out;
    out.reserve(table.size() + 2);
    out.push_back('"');
    out.append(table);
    out.push_back('"');
    return out;
}
} // namespace

bool SaveStore::exists(std::string_view table, std::string_view key) {
    if (!db_ || !validTableName(table) || !hasTable(table)) return false;
    Stmt q(db_, ("SELECT 1 FROM " + tableSql(table) + " WHERE key = ?1").c_str());
    q.bind(1, key);
    int rc = q.step();
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        report(true, "save store: cannot read " + std::string(key) + ": " + q.error());
        markUnread(table, key);
    }
    return false;
}

std::optional<std::string> SaveStore::load(std::string_view table, std::string_view key) {
    if (!db_ || !validTableName(table) || !hasTable(table)) return std::nullopt;
    Stmt q(db_, ("SELECT value FROM " + tableSql(table) + " WHERE key = ?1").c_str());
    q.bind(1, key);
    int rc = q.step();
    if (rc == SQLITE_ROW) return q.text(0);
    if (rc != SQLITE_DONE) {
        report(true, "save store: cannot read " + std::string(key) + ": " + q.error());
        markUnread(table, key);
    }
    return std::nullopt;
}

std::vector<std::string> SaveStore::keys(std::string_view table) {
    std::vector<std::string> out;
    if (!db_ || !validTableName(table) || !hasTable(table)) return out;
    Stmt q(db_, ("SELECT key FROM " + tableSql(table) + " ORDER BY key").c_str());
    while (q.step() == SQLITE_ROW) out.push_back(q.text(0));
    return out;
}

namespace {

// Inside a transaction: moves the row `key` to the first free "<key>.corrupt.<n>".
// Returns the new key, an empty string when `key` has no row, or nothing on error.
std::optional<std::string> moveAside(sqlite3* db, std::string_view table, std::string_view key) {
    const std::string t = tableSql(table);
    std::string target;
    for (long n = 1;; ++n) {
        target = std::string(key) + ".corrupt." + std::to_string(n);
        Stmt q(db, ("SELECT 1 FROM " + t + " WHERE key = ?1").c_str());
        q.bind(1, target);
        int rc = q.step();
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) return std::nullopt;
    }
    Stmt copy(db, ("INSERT INTO " + t + "(key, value) SELECT ?1, value FROM " + t + " WHERE key = ?2").c_str());
    copy.bind(1, target).bind(2, key);
    if (copy.step() != SQLITE_DONE) return std::nullopt;
    if (sqlite3_changes(db) == 0) return std::string();
    Stmt drop(db, ("DELETE FROM " + t + " WHERE key = ?1").c_str());
    drop.bind(1, key);
    if (drop.step() != SQLITE_DONE) return std::nullopt;
    return target;
}

int createTable(sqlite3* db, std::string_view table) {
    const std::string sql =
        "CREATE TABLE IF NOT EXISTS " + tableSql(table) + "(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
    return exec(db, sql.c_str());
}

} // namespace

bool SaveStore::save(std::string_view table, std::string_view key, std::string_view json) {
    const Entry e{std::string(table), std::string(key), std::string(json)};
    return saveAll(std::span<const Entry>(&e, 1));
}

bool SaveStore::saveAll(std::span<const Entry> entries) {
    std::string names;
    for (const Entry& e : entries) names += (names.empty() ? "" : ", ") + e.key;
    auto failed = [this](std::string line) {
        if (line != lastFailure_) report(true, line);
        lastFailure_ = std::move(line);
        return false;
    };
    lastBusy_ = false;
    if (!db_) return failed("save store: not open, the game is not being saved (" + names + " was not written)");
    // Said once, when the store opened; the cause may have gone since (room on the disk, the
    // folder made writable), which is worth a try at each save.
    if (readOnly_ && !reopenWritable()) return false;
    for (const Entry& e : entries)
        if (!validTableName(e.table)) return failed("save store: could not save " + e.key + ": bad table name");
    std::string failure;
    std::vector<std::string> keptAside;
    restartBusyWait();
    int rc = exec(db_, "BEGIN IMMEDIATE");
    for (std::size_t i = 0; rc == SQLITE_OK && i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!hasTable(e.table)) rc = createTable(db_, e.table);
        if (rc != SQLITE_OK) break;
        // A value we could not read this session may still be good: keep it rather than
        // replace it blindly.
        if (unread_.count(std::pair<std::string, std::string>(e.table, e.key))) {
            const auto keptAs = moveAside(db_, e.table, e.key);
            if (!keptAs) {
                rc = SQLITE_ERROR;
                break;
            }
            if (!keptAs->empty()) keptAside.push_back(e.key + " aside as " + *keptAs);
        }
        Stmt put(db_, ("INSERT INTO " + tableSql(e.table) + "(key, value) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value").c_str());
        put.bind(1, e.key).bind(2, e.value);
        rc = put.step();
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        lastBusy_ = primary(rc) == SQLITE_BUSY || primary(sqlite3_errcode(db_)) == SQLITE_BUSY;
        failure = failAndRollBack(db_);
        // Whatever the journal held is folded in now, so that once the disk has room again the
        // next save starts the journal over instead of having to grow it.
        checkpoint();
        if (lastBusy_ && busyPolicy_) return false;
        return failed("save store: could not save " + names + ": " + failure);
    }
    for (const Entry& e : entries) {
        tables_.insert(e.table);
        unread_.erase(std::pair<std::string, std::string>(e.table, e.key));
    }
    for (const std::string& k : keptAside) report(false, "save store: kept the unread value of " + k);
    if (!lastFailure_.empty() || lockReported_) report(false, "save store: saving works again (" + names + " written)");
    lastFailure_.clear();
    lockReported_ = false;
    committed();
    return true;
}

std::optional<std::string> SaveStore::keepAside(std::string_view table, std::string_view key) {
    if (!db_ || readOnly_ || !validTableName(table) || !hasTable(table)) return std::nullopt;
    restartBusyWait();
    std::optional<std::string> moved;
    if (exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK) {
        moved = moveAside(db_, table, key);
        if (moved && exec(db_, "COMMIT") != SQLITE_OK) moved.reset();
    }
    if (!moved) {
        report(true, "save store: could not keep " + std::string(key) + " aside: " + failAndRollBack(db_));
        return std::nullopt;
    }
    if (moved->empty()) return std::nullopt;
    unread_.erase(std::pair<std::string, std::string>(table, key));
    committed();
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
