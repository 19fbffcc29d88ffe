#pragma once
#include "data/ClimbRecords.h"
#include "data/SaveData.h"
#include "platform/save/SaveStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hopspire {

// Owns the save record: loads it once at start-up and writes it back whole.
class DataMgr {
public:
    // The one key the game uses in the save store.
    static constexpr const char* kSaveKey = "SaveData";

    // `dataDir` is the folder of the save database; empty means the user's data folder.
    explicit DataMgr(std::filesystem::path dataDir = {});
    ~DataMgr();
    DataMgr(const DataMgr&) = delete;
    DataMgr& operator=(const DataMgr&) = delete;

    // Builds the line table, opens the store and loads the record and the climb records of
    // the map played (`climbMap`, its catalog address; empty: the game's own tower). Needs
    // the event bus first.
    void Init(const std::string& climbMap = {});
    // The stored record, or a new one. A stored record that cannot be read back is moved to a
    // key of its own (never overwritten) and a new record is returned.
    std::unique_ptr<hopspire::SaveData> Load();
    // Writes the whole record before it returns: hands it to the worker (after anything handed
    // over before) and waits for it to land, at most a couple of seconds (another program may
    // hold the database's lock). False when it was not written; the log says why. For quitting;
    // during play, SaveInBackground.
    bool Save();
    // Encodes the record now and writes it on the worker thread, returning at once: saving
    // during play (landings, pauses) must not cost a frame. A record still waiting for the
    // worker is replaced by this newer one. What the write logs is reported here on later
    // calls (the log belongs to the main thread), and by WaitForBackground.
    // `full` for the pause save: what a quit writes, the track of the climb going on included.
    void SaveInBackground(bool full = false);
    // The same for a value of another feature under `key` of its own `table` of the store
    // (table names as the store takes them); written in the record's transaction when both wait.
    void WriteInBackground(std::string table, std::string key, std::string json);
    // Returns once every background write has landed, and reports what they logged.
    void WaitForBackground();
    // For quitting: lands what is waiting (within the same bound as Save) and closes the
    // store, leaving no journal files beside it. A later save opens it again.
    void Close();

    struct BackgroundCounts {
        int requested = 0;  // SaveInBackground calls that handed a record to the worker
        int written = 0;    // committed to the store
        int failed = 0;     // refused or failed (the log says why)
        int replaced = 0;   // dropped unwritten because a newer record came first
    };
    BackgroundCounts backgroundCounts() const;

    // The record in use (a new one if Init has not run yet).
    hopspire::SaveData& SaveData();
    // The map's stats and ghosts kept beside it, loaded by Init and written with it by every save.
    ClimbRecords& Climbs() { return _climbs; }
    // Null until Init. Waits for background writes first: the store is not shared with them.
    engine::SaveStore* store();

private:
    class Writer;
    // The record as it would be stored, or nothing (with an error line) when it must not be.
    bool _encode(std::string& text);
    void _openStore();
    Writer& _worker();
    bool _writeInPlace(std::vector<engine::SaveStore::Entry> entries);
    std::vector<engine::SaveStore::Entry> _withClimbs(std::string record, bool full);

    std::filesystem::path _dataDir;
    std::unique_ptr<engine::SaveStore> _store;
    std::unique_ptr<hopspire::SaveData> _saveData;
    ClimbRecords _climbs;
    // The stored record could not be read or moved aside: leave it for the player to recover.
    bool _keepStored = false;
    // Started with the first background write; declared last so it stops before the store goes.
    std::unique_ptr<Writer> _writer;
};

} // namespace hopspire
