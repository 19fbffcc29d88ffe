#include "data/DataMgr.h"

#include "data/TableData.h"
#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/save/SaveStore.h"

#include <condition_variable>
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

// Checked on the writing side: parsing the text back costs more than encoding it.
using Extras = std::vector<std::pair<std::string, std::string>>;

// The records beside the save record follow it, each in its own commit: a kill between them
// leaves them one save behind the record, never the other way round.
bool writeChecked(engine::SaveStore& store, const std::string& text, const Extras& extras,
                  std::vector<LogLine>& lines) {
    std::string why;
    // Writing what the next launch would refuse would lose the whole record, not just this run.
    if (!hopspire::SaveData::isValidJson(text, why)) {
        lines.push_back({true, "save record not written, it would not read back (" + why +
                                   "); the stored one is kept"});
        return false;
    }
    if (!store.save(DataMgr::kSaveKey, text)) return false;
    bool ok = true;
    for (const auto& [key, value] : extras) ok = store.save(key, value) && ok;
    return ok;
}

// A newer batch replaces an older one waiting; records only the older one held still go.
void merge(Extras& newer, Extras older) {
    for (auto& [key, value] : older) {
        bool present = false;
        for (const auto& n : newer) present = present || n.first == key;
        if (!present) newer.emplace_back(std::move(key), std::move(value));
    }
}
} // namespace

// One worker thread and a slot for one record: only the newest record waiting matters. The
// store is used by one side at a time: the main thread touches it only once the worker is idle
// with nothing waiting, and nothing new is handed over meanwhile.
class DataMgr::Writer {
public:
    explicit Writer(engine::SaveStore& store) : _store(store), _thread([this] { run(); }) {}

    // Whatever is waiting is still written: quitting never loses the newest record.
    ~Writer() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
        report();
    }

    void submit(std::string text, Extras extras) {
        {
            std::lock_guard lock(_mutex);
            if (_waiting) {
                ++_counts.replaced;
                merge(extras, std::move(_extras));
            }
            _waiting = std::move(text);
            _extras = std::move(extras);
            ++_counts.requested;
        }
        _wake.notify_all();
    }

    // Returns the records beside the dropped one, which the caller's newer save must carry.
    Extras waitIdle(bool dropWaiting) {
        std::unique_lock lock(_mutex);
        Extras dropped;
        if (dropWaiting && _waiting) {
            _waiting.reset();
            dropped = std::move(_extras);
            _extras.clear();
            ++_counts.replaced;
        }
        _wake.wait(lock, [this] { return !_busy && !_waiting; });
        return dropped;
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
    void run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || _waiting; });
            if (!_waiting) return;
            std::string text = std::move(*_waiting);
            Extras extras = std::move(_extras);
            _extras.clear();
            _waiting.reset();
            _busy = true;
            lock.unlock();

            std::vector<LogLine> lines;
            _store.setReporter([&lines](bool error, std::string line) { lines.push_back({error, std::move(line)}); });
            const bool ok = writeChecked(_store, text, extras, lines);
            _store.setReporter({});

            lock.lock();
            for (LogLine& l : lines) _lines.push_back(std::move(l));
            ++(ok ? _counts.written : _counts.failed);
            _busy = false;
            _wake.notify_all();
        }
    }

    engine::SaveStore& _store;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::optional<std::string> _waiting;
    Extras _extras;
    bool _busy = false;
    bool _stop = false;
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

void DataMgr::Init() {
    TableData::init();
    WaitForBackground();
    _openStore();
    _saveData = Load();
    _climbs.load(*_store);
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

bool DataMgr::Save() {
    Extras dropped;
    if (_writer) {
        dropped = _writer->waitIdle(true);
        _writer->report();
    }
    std::string text;
    if (!_encode(text)) return false;
    Extras extras = _climbs.encode(false);
    merge(extras, std::move(dropped));
    std::vector<LogLine> lines;
    const bool ok = writeChecked(*_store, text, extras, lines);
    for (const LogLine& l : lines) engine::Log::error(l.text);
    return ok;
}

void DataMgr::SaveInBackground() {
    // Without threads the same record is written in place.
    if constexpr (!engine::threadsAvailable) {
        Save();
        return;
    }
    if (_writer) _writer->report();
    std::string text;
    if (!_encode(text)) return;
    if (!_writer) _writer = std::make_unique<Writer>(*_store);
    _writer->submit(std::move(text), _climbs.encode(true));
}

void DataMgr::WaitForBackground() {
    if (!_writer) return;
    _writer->waitIdle(false);
    _writer->report();
}

DataMgr::BackgroundCounts DataMgr::backgroundCounts() const {
    return _writer ? _writer->counts() : BackgroundCounts{};
}

hopspire::SaveData& DataMgr::SaveData() {
    if (!_saveData) _saveData = std::make_unique<hopspire::SaveData>();
    return *_saveData;
}

} // namespace hopspire
