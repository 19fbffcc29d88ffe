/*
 * Puts a layer between SQLite and its default file system that forwards calls to the real one but
 * can make writes and syncs fail with a chosen code. Constructing a FaultyDisk makes this layer
 * the default, so connections opened afterwards without naming a VFS go through it. Each open file
 * carries a pointer to the real file beside it, while the faults and refusal counts sit in one
 * shared state that the callbacks read. Connections must be opened after construction and closed
 * before destruction, because they keep using the registered layer.
 */
#include "FaultyDisk.h"

#include <cstring>

namespace reliability {

namespace {

// The fault fields are atomic because SQLite calls the file methods on whichever thread uses the
// connection, while a test may change faults from another. The real pointer is plain: it is set
// before the layer is registered.
struct State {
    std::atomic<int> writeCode{0};
    std::atomic<int> writesLeft{0};
    std::atomic<int> syncCode{0};
    std::atomic<int> refusedWrites{0};
    std::atomic<int> refusedSyncs{0};
    sqlite3_vfs* real = nullptr;
};
// SQLite's callbacks are free functions with no FaultyDisk to reach, so they share this one state,
// which serves one live instance at a time.
State state;

// Our file object; the real layer's file follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite passes a pointer to this base, and casting it back to
    // File relies on both having the same address.
    sqlite3_file base;
    sqlite3_file* real;
};
sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return inner(f)->pMethods->xRead(inner(f), buf, n, off);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (int code = state.writeCode.load()) {
        // fetch_sub returns the value before the subtraction. With an allowance of 2 it yields 2,
        // 1, then 0, so two writes pass and the third is refused, as is each one after it until
        // healed. A refused write never reaches the real file.
        if (state.writesLeft.fetch_sub(1) <= 0) {
            ++state.refusedWrites;
            return code;
        }
    }
    return inner(f)->pMethods->xWrite(inner(f), buf, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); }
// Syncs have no allowance: once a code is set, the next sync already fails, and the real file
// isn't synced.
int xSync(sqlite3_file* f, int flags) {
    if (int code = state.syncCode.load()) {
        ++state.refusedSyncs;
        return code;
    }
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int xLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int xUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) {
    return inner(f)->pMethods->xFetch(inner(f), off, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), off, p); }

// Entries are positional and must follow the order of SQLite's struct. Version 3 tells SQLite that
// the shared-memory and fetch entries are present, so the real layer's files need to provide them
// too.
const sqlite3_io_methods methods = {
    3,         xClose,     xRead,       xWrite,          xTruncate,   xSync,
    xFileSize, xLock,      xUnlock,     xCheckReservedLock, xFileControl, xSectorSize,
    xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // The address just past our struct, where the constructor's szOsFile has reserved room for the
    // real layer's file.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = state.real->xOpen(state.real, name, file->real, flags, outFlags);
    // A file the real layer did not open must not be closed through us.
    file->base.pMethods = (rc == SQLITE_OK && file->real->pMethods) ? &methods : nullptr;
    return rc;
}
// From here on the VFS argument, which is ours, is swapped for the real one, since the real layer
// expects to be handed its own object.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return state.real->xDelete(state.real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state.real->xAccess(state.real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return state.real->xFullPathname(state.real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return state.real->xDlOpen(state.real, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { state.real->xDlError(state.real, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return state.real->xDlSym(state.real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { state.real->xDlClose(state.real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return state.real->xRandomness(state.real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return state.real->xSleep(state.real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return state.real->xCurrentTime(state.real, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) { return state.real->xGetLastError(state.real, n, msg); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return state.real->xCurrentTimeInt64(state.real, t); }

} // namespace

FaultyDisk::FaultyDisk() {
    // Looked up before registering, while the default is still the real layer; afterwards this
    // call would return our own.
    real_ = sqlite3_vfs_find(nullptr);
    state.real = real_;
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes per file. If File takes 16 and the real layer asks for 120,
    // it reserves 136, enough for both in one block.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "faulty-disk";
    vfs_.xOpen = xOpen;
    vfs_.xDelete = xDelete;
    vfs_.xAccess = xAccess;
    vfs_.xFullPathname = xFullPathname;
    vfs_.xDlOpen = xDlOpen;
    vfs_.xDlError = xDlError;
    vfs_.xDlSym = xDlSym;
    vfs_.xDlClose = xDlClose;
    vfs_.xRandomness = xRandomness;
    vfs_.xSleep = xSleep;
    vfs_.xCurrentTime = xCurrentTime;
    vfs_.xGetLastError = xGetLastError;
    vfs_.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The shared state outlives each instance, so faults and counts from an earlier one are
    // cleared before SQLite can call in.
    heal();
    sqlite3_vfs_register(&vfs_, 1);
}

FaultyDisk::~FaultyDisk() {
    heal();
    sqlite3_vfs_unregister(&vfs_);
    // Registering a VFS that is already known is allowed; the 1 makes it the default again.
    sqlite3_vfs_register(real_, 1);
}

void FaultyDisk::failWrites(int code, int writesBeforeFault) {
    // The allowance is stored before the code because xWrite looks at the code first. In the other
    // order, a write on another thread could meet the new fault with the old allowance.
    state.writesLeft = writesBeforeFault;
    state.writeCode = code;
}
void FaultyDisk::failSyncs(int code) { state.syncCode = code; }
// Also zeroes the refusal counts, so read them before healing.
void FaultyDisk::heal() {
    state.writeCode = 0;
    state.syncCode = 0;
    state.writesLeft = 0;
    state.refusedWrites = 0;
    state.refusedSyncs = 0;
}
int FaultyDisk::refusedWrites() const { return state.refusedWrites; }
int FaultyDisk::refusedSyncs() const { return state.refusedSyncs; }

} // namespace reliability
