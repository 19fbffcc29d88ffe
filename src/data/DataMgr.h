#pragma once
#include "data/SaveData.h"

#include <filesystem>
#include <memory>

namespace engine {
class SaveStore;
}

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

    // Builds the line table, opens the store and loads the record. Needs the event bus first.
    void Init();
    // The stored record, or a new one. A stored record that cannot be read back is moved to a
    // key of its own (never overwritten) and a new record is returned.
    std::unique_ptr<hopspire::SaveData> Load();
    // Writes the whole record; false when nothing was written (the log says why).
    bool Save();

    // The record in use (a new one if Init has not run yet).
    hopspire::SaveData& SaveData();
    // Null until Init.
    engine::SaveStore* store() { return _store.get(); }

private:
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::SaveStore> _store;
    std::unique_ptr<hopspire::SaveData> _saveData;
    // The stored record could not be read or moved aside: leave it for the player to recover.
    bool _keepStored = false;
};

} // namespace hopspire
