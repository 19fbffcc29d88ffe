#include "data/DataMgr.h"

#include "data/TableData.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include <string>

namespace hopspire {

DataMgr::DataMgr(std::filesystem::path dataDir) : _dataDir(std::move(dataDir)) {}

DataMgr::~DataMgr() = default;

void DataMgr::Init() {
    TableData::init();
    if (!_store) _store = engine::SaveStore::open(_dataDir);
    _saveData = Load();
}

std::unique_ptr<hopspire::SaveData> DataMgr::Load() {
    if (!_store) _store = engine::SaveStore::open(_dataDir);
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

bool DataMgr::Save() {
    engine::Log::info("写存档SaveData");
    if (!_store) _store = engine::SaveStore::open(_dataDir);
    if (_keepStored) {
        engine::Log::error("save record not written: the stored one could not be kept aside");
        return false;
    }
    const std::string text = SaveData().toJsonText();
    std::string why;
    // Writing what the next launch would refuse would lose the whole record, not just this run.
    if (!hopspire::SaveData::isValidJson(text, why)) {
        engine::Log::error("save record not written, it would not read back (" + why +
                           "); the stored one is kept");
        return false;
    }
    return _store->save(kSaveKey, text);
}

hopspire::SaveData& DataMgr::SaveData() {
    if (!_saveData) _saveData = std::make_unique<hopspire::SaveData>();
    return *_saveData;
}

} // namespace hopspire
