#pragma once
#include "data/DataMgr.h"
#include "platform/save/SaveStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// The save record's text as a separate connection finds it in the database of `dir`, as a
// game killed now (or the next launch) would start from; nothing without a database or record.
inline std::optional<std::string> storedRecordText(const std::filesystem::path& dir) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2((dir / engine::SaveStore::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM records WHERE key = ?1", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, hopspire::DataMgr::kSaveKey, -1, SQLITE_STATIC);
        if (q && sqlite3_step(q) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}

inline std::optional<nlohmann::json> storedRecord(const std::filesystem::path& dir) {
    auto text = storedRecordText(dir);
    if (!text) return std::nullopt;
    return nlohmann::json::parse(*text);
}

} // namespace testsupport
