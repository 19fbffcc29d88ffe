#include "data/DataMgr.h"

#include "data/TableData.h"
#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/save/SaveStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hopspire {

namespace {
struct LogLine {
    bool error;
    std::string text;
};

// How long quitting (or any save that must land before it returns) waits for the worker,
// for instance while another program holds the database's lock.
constexpr std::chrono::milliseconds kLandWait{2000};

bool isRecord(const engine::SaveStore::Entry& e) {
    return e.table == engine::SaveStore::kRecords && e.key == DataMgr::kSaveKey;
}
} // namespace

// One worker thread and, per key, a slot for its newest value: only the newest one waiting
// matters. All values waiting are written together, in one transaction. The store is used by
// one side at a time: the main thread touches it only once the worker is idle with nothing
// waiting, and nothing new is handed over meanwhile.
//
// Another program holding the database's lock makes the worker wait, never the main thread;
// a newer value handed over meanwhile ends the wait, and the worker starts again with it.
class DataMgr::Writer {
public:
    using Clock = std::chrono::steady_clock;

    explicit Writer(engine::SaveStore& store) : _store(store), _thread([this] { run(); }) {}

    // Whatever is waiting is still written, unless the lock of another program keeps it out
    // for longer than kLandWait.
    ~Writer() {
        drain(Clock::now() + kLandWait);
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
        report();
    }

    // Hands over values that are written together; returns the number of this hand-over, for
    // landed().
    std::uint64_t submit(std::vector<engine::SaveStore::Entry> entries) {
        std::uint64_t gen;
        {
            std::lock_guard lock(_mutex);
            gen = ++_gen;
            for (engine::SaveStore::Entry& entry : entries) {
                auto key = std::make_pair(entry.table, entry.key);
                const bool record = isRecord(entry);
                auto [it, inserted] = _waiting.try_emplace(key);
                if (!inserted && record) ++_counts.replaced;
                it->second = {std::move(entry.value), gen};
                if (record) ++_counts.requested;
            }
            if (_busy) _newer = true;
        }
        _wake.notify_all();
        return gen;
    }

    // Whether the value handed over as `gen` (or a newer one of the same key) was committed.
    bool landed(const std::string& table, const std::string& key, std::uint64_t gen) const {
        std::lock_guard lock(_mutex);
        auto it = _landed.find(std::make_pair(table, key));
        return it != _landed.end() && it->second >= gen;
    }

    // Until nothing is waiting and the worker is idle. Past `deadline` the worker stops waiting
    // for a lock: what it could not write then is given up (and logged), and this returns false.
    bool drain(Clock::time_point deadline) {
        std::unique_lock lock(_mutex);
        auto idle = [this] { return !_busy && _waiting.empty(); };
        if (_wake.wait_until(lock, deadline, idle)) return true;
        _giveUp = true;
        _wake.wait(lock, idle);
        _giveUp = false;
        return false;
    }

    void waitIdle() {
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return !_busy && _waiting.empty(); });
    }

    // Logs, on the calling (main) thread, what the finished writes had to say, in order.
    void report() {
        std::vector<LogLine> lines;
        {
            std::lock_guard lock(_mutex);
            lines.swap(_lines);
        }
        for (const LogLine& l : lines) {
            if (l.error) engine::Log::error(l.text);
            else engine::Log::info(l.text);
        }
    }

    BackgroundCounts counts() const {
        std::lock_guard lock(_mutex);
        return _counts;
    }

private:
    struct Waiting {
        std::string value;
        std::uint64_t gen = 0;
    };
    using Key = std::pair<std::string, std::string>;

    void run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_waiting.empty(); });
            if (_waiting.empty()) return;
            std::map<Key, Waiting> batch;
            batch.swap(_waiting);
            _busy = true;
            _newer = false;
            lock.unlock();

            std::vector<LogLine> lines;
            std::vector<engine::SaveStore::Entry> entries;
            std::vector<std::uint64_t> gens;
            int refused = 0;
            for (auto& [key, w] : batch) {
                engine::SaveStore::Entry e{key.first, key.second, std::move(w.value)};
                std::string why;
                // Writing what the next launch would refuse would lose the whole record, not
                // just this run.
                if (isRecord(e) && !hopspire::SaveData::isValidJson(e.value, why)) {
                    lines.push_back({true, "save record not written, it would not read back (" + why +
                                               "); the stored one is kept"});
                    ++refused;
                    continue;
                }
                entries.push_back(std::move(e));
                gens.push_back(w.gen);
            }
            // The record first: it is what the log lines name first.
            for (std::size_t i = 1; i < entries.size(); ++i) {
                if (isRecord(entries[i])) {
                    std::swap(entries[0], entries[i]);
                    std::swap(gens[0], gens[i]);
                }
            }
            bool ok = true, busy = false;
            if (!entries.empty()) {
                _store.setReporter([&lines](bool error, std::string line) { lines.push_back({error, std::move(line)}); });
                _store.setBusyPolicy([this](int) { return !_giveUp && !_newer; });
                ok = _store.saveAll(entries);
                busy = !ok && _store.lastFailureWasBusy();
                _store.setBusyPolicy({});
                _store.setReporter({});
            }

            lock.lock();
            const bool retry = busy && !_giveUp;
            if (busy && _giveUp) {
                std::string names;
                for (const auto& e : entries) names += (names.empty() ? "" : ", ") + e.key;
                lines.push_back({true, "save store: " + names + " not written: another program kept the save file "
                                       "locked for " + std::to_string(kLandWait.count() / 1000) + " s"});
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const Key key(entries[i].table, entries[i].key);
                const bool record = isRecord(entries[i]);
                if (ok) {
                    _landed[key] = std::max(_landed[key], gens[i]);
                    if (record) ++_counts.written;
                } else if (retry) {
                    // Nothing is lost to the lock: unless a newer value came, this one goes again.
                    auto [it, inserted] = _waiting.try_emplace(key, Waiting{std::move(entries[i].value), gens[i]});
                    if (!inserted && record) ++_counts.replaced;
                } else if (record) {
                    ++_counts.failed;
                }
            }
            _counts.failed += refused;
            for (LogLine& l : lines) _lines.push_back(std::move(l));
            _busy = false;
            _wake.notify_all();
        }
    }

    engine::SaveStore& _store;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::map<Key, Waiting> _waiting;
    std::map<Key, std::uint64_t> _landed;
    std::uint64_t _gen = 0;
    bool _busy = false;
    bool _stop = false;
    // Read by the busy policy on the worker while the mutex is free.
    std::atomic<bool> _newer{false};
    std::atomic<bool> _giveUp{false};
    std::vector<LogLine> _lines;
    BackgroundCounts _counts;
    std::thread _thread; // last: starts once everything above is ready
};

DataMgr::DataMgr(std::filesystem::path dataDir) : _dataDir(std::move(dataDir)) {}

DataMgr::~DataMgr() = default;

void DataMgr::_openStore() {
    if (!_store) _store = engine::SaveStore::open(_dataDir);
}

engine::SaveStore* DataMgr::store() {
    WaitForBackground();
    return _store.get();
}

void DataMgr::Init(const std::string& climbMap) {
    TableData::init();
    WaitForBackground();
    _openStore();
    _saveData = Load();
    _climbs.load(*_store, climbMap);
}

std::unique_ptr<hopspire::SaveData> DataMgr::Load() {
    WaitForBackground();
    _openStore();
    const bool has = _store->exists(kSaveKey);
    engine::Log::info(std::string("是否存在存档 ：") + (has ? "True" : "False"));
    if (!_store->exists(kSaveKey)) return std::make_unique<hopspire::SaveData>();

    // A read error was reported by the store, which keeps that value aside before replacing it.
    const auto text = _store->load(kSaveKey);
    if (!text) return std::make_unique<hopspire::SaveData>();

    std::string why;
    if (auto record = hopspire::SaveData::fromJson(*text, why)) {
        // No layer is open at launch; a pause flag saved while one was open would stop the play
        // clock on every later launch.
        record->GlobalSetting().isPause = false;
        engine::Log::info("读存档SaveData");
        return record;
    }
    if (const auto aside = _store->keepAside(kSaveKey)) {
        engine::Log::error("save record " + std::string(kSaveKey) + " cannot be read back (" + why +
                           "); kept it aside as " + *aside + ", starting from defaults");
    } else {
        _keepStored = true;
        engine::Log::error("save record " + std::string(kSaveKey) + " cannot be read back (" + why +
                           ") nor kept aside; starting from defaults, and this run will not replace it");
    }
    return std::make_unique<hopspire::SaveData>();
}

bool DataMgr::_encode(std::string& text) {
    engine::Log::info("写存档SaveData");
    _openStore();
    if (_keepStored) {
        engine::Log::error("save record not written: the stored one could not be kept aside");
        return false;
    }
    text = SaveData().toJsonText();
    return true;
}

DataMgr::Writer& DataMgr::_worker() {
    _openStore();
    if (!_writer) _writer = std::make_unique<Writer>(*_store);
    return *_writer;
}

bool DataMgr::Save() {
    if (_writer) _writer->report();
    std::string text;
    if (!_encode(text)) return false;
    if constexpr (!engine::threadsAvailable) return _writeInPlace(_withClimbs(std::move(text), true));
    Writer& w = _worker();
    const std::uint64_t gen = w.submit(_withClimbs(std::move(text), true));
    w.drain(std::chrono::steady_clock::now() + kLandWait);
    w.report();
    return w.landed(engine::SaveStore::kRecords, kSaveKey, gen);
}

// Where there are no threads: the same checks and the same write, before returning.
bool DataMgr::_writeInPlace(std::vector<engine::SaveStore::Entry> entries) {
    std::string why;
    for (const auto& entry : entries) {
        if (isRecord(entry) && !hopspire::SaveData::isValidJson(entry.value, why)) {
            engine::Log::error("save record not written, it would not read back (" + why + "); the stored one is kept");
            return false;
        }
    }
    return _store->saveAll(entries);
}

// The record and the climb records beside it, written in one transaction. `full` for a pause
// or quit save, which also writes the track of the climb going on.
std::vector<engine::SaveStore::Entry> DataMgr::_withClimbs(std::string record, bool full) {
    std::vector<engine::SaveStore::Entry> entries;
    entries.push_back({engine::SaveStore::kRecords, kSaveKey, std::move(record)});
    for (auto& entry : _climbs.encode(!full)) entries.push_back(std::move(entry));
    return entries;
}

void DataMgr::SaveInBackground(bool full) {
    if (_writer) _writer->report();
    std::string text;
    if (!_encode(text)) return;
    // What is now on its way to the disk: a game killed later must show at least this much.
    engine::Log::info("save handed to the writer " + SaveData().PlayerView());
    auto entries = _withClimbs(std::move(text), full);
    // Without threads the same record is written in place.
    if constexpr (!engine::threadsAvailable) _writeInPlace(std::move(entries));
    else _worker().submit(std::move(entries));
}

void DataMgr::WriteInBackground(std::string table, std::string key, std::string json) {
    if (_writer) _writer->report();
    std::vector<engine::SaveStore::Entry> entries;
    entries.push_back({std::move(table), std::move(key), std::move(json)});
    if constexpr (!engine::threadsAvailable) {
        _openStore();
        _writeInPlace(std::move(entries));
    } else {
        _worker().submit(std::move(entries));
    }
}

void DataMgr::WaitForBackground() {
    if (!_writer) return;
    _writer->waitIdle();
    _writer->report();
}

void DataMgr::Close() {
    // The worker lands what is waiting first (within its bound on a locked file).
    _writer.reset();
    if (_store) _store->close();
    _store.reset();
}

DataMgr::BackgroundCounts DataMgr::backgroundCounts() const {
    return _writer ? _writer->counts() : BackgroundCounts{};
}

hopspire::SaveData& DataMgr::SaveData() {
    if (!_saveData) _saveData = std::make_unique<hopspire::SaveData>();
    return *_saveData;
}

} // namespace hopspire
