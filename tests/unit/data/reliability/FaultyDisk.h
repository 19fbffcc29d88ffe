#pragma once
#include <sqlite3.h>

#include <atomic>

namespace reliability {

// Puts a file layer under SQLite that passes everything through to the real one until told
// to fail: writes (after `writesBeforeFault` more have succeeded) and/or syncs then return
// the given SQLite code, the way a full disk or a failing device would show to SQLite.
// While it lives it is the default layer, so every connection opened meanwhile goes through it.
class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // 0 heals the disk.
    void failWrites(int code, int writesBeforeFault = 0);
    void failSyncs(int code);
    void heal();

    // Calls that were refused since the last heal().
    int refusedWrites() const;
    int refusedSyncs() const;

private:
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

} // namespace reliability
