#include "support/faulty_disk.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kds::test {

namespace {

// One write not synced yet. seq orders the writes of every file.
struct PendingWrite {
    sqlite3_int64 offset = 0;
    std::vector<char> bytes;
    std::uint64_t seq = 0;

    [[nodiscard]] sqlite3_int64 end() const { return offset + static_cast<sqlite3_int64>(bytes.size()); }
};

// An open file: the one of the disk underneath, and its path (empty for a nameless
// temporary file, which is passed through).
struct ShimFile {
    sqlite3_file base;
    FaultyDisk::State* disk;
    sqlite3_file* real;
    std::string path;
};

ShimFile* shim(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file);
}

}  // namespace

struct FaultyDisk::State {
    sqlite3_vfs vfs{};
    sqlite3_vfs* below = nullptr;
    sqlite3_io_methods methods{};

    mutable std::mutex mutex;
    // By path: what was written and not synced, oldest first.
    std::map<std::string, std::vector<PendingWrite>> pending;
    std::uint64_t nextSeq = 1;
    std::uint64_t changeCalls = 0;
    std::optional<std::uint64_t> cutAt;
    Cut cutMode = Cut::dropUnsynced;
    bool cut = false;
    bool full = false;
    std::string fullFolder;

    // Counts a change and makes the armed cut happen at it; false when the power is off.
    bool powered() {
        ++changeCalls;
        if (cut) {
            return false;
        }
        if (cutAt && changeCalls >= *cutAt) {
            powerCut();
            return false;
        }
        return true;
    }

    void powerCut() {
        cut = true;
        cutAt.reset();
        if (cutMode == Cut::tearLastWrite) {
            const PendingWrite* last = nullptr;
            std::string lastPath;
            for (const auto& [path, writes] : pending) {
                for (const PendingWrite& write : writes) {
                    if (!last || write.seq > last->seq) {
                        last = &write;
                        lastPath = path;
                    }
                }
            }
            if (last && last->bytes.size() > 1) {
                writeThrough(lastPath, last->offset, last->bytes.data(), static_cast<int>(last->bytes.size() / 2));
            }
        }
        pending.clear();
    }

    // Straight to the file underneath, through a connection of its own.
    void writeThrough(const std::string& path, sqlite3_int64 offset, const char* data, int size) {
        std::vector<char> storage(static_cast<std::size_t>(below->szOsFile));
        auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
        int flags = 0;
        if (below->xOpen(below, path.c_str(), file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB, &flags) != SQLITE_OK) {
            return;
        }
        file->pMethods->xWrite(file, data, size, offset);
        file->pMethods->xClose(file);
    }

    [[nodiscard]] bool isFullAt(const std::string& path) const {
        return full && !fullFolder.empty() && path.rfind(fullFolder, 0) == 0;
    }

    // ---- File methods ----

    static int close(sqlite3_file* file) {
        ShimFile* f = shim(file);
        const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
        sqlite3_free(f->real);
        f->path.~basic_string();
        return rc;
    }

    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
        ShimFile* f = shim(file);
        State& s = *f->disk;
        if (f->path.empty()) {
            return f->real->pMethods->xRead(f->real, buffer, amount, offset);
        }
        std::lock_guard lock(s.mutex);
        int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) {
            return rc;
        }
        const auto found = s.pending.find(f->path);
        if (found == s.pending.end() || found->second.empty()) {
            return rc;
        }
        sqlite3_int64 size = 0;
        f->real->pMethods->xFileSize(f->real, &size);
        const sqlite3_int64 end = offset + amount;
        for (const PendingWrite& write : found->second) {
            size = std::max(size, write.end());
            const sqlite3_int64 from = std::max(offset, write.offset);
            const sqlite3_int64 to = std::min(end, write.end());
            if (from < to) {
                std::memcpy(static_cast<char*>(buffer) + (from - offset), write.bytes.data() + (from - write.offset),
                            static_cast<std::size_t>(to - from));
            }
        }
        if (end <= size) {
            return SQLITE_OK;
        }
        const sqlite3_int64 valid = std::max<sqlite3_int64>(0, size - offset);
        std::memset(static_cast<char*>(buffer) + valid, 0, static_cast<std::size_t>(amount - valid));
        return SQLITE_IOERR_SHORT_READ;
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        ShimFile* f = shim(file);
        State& s = *f->disk;
        if (f->path.empty()) {
            return f->real->pMethods->xWrite(f->real, data, amount, offset);
        }
        std::lock_guard lock(s.mutex);
        if (!s.powered()) {
            return SQLITE_IOERR_WRITE;
        }
        if (s.isFullAt(f->path)) {
            return SQLITE_FULL;
        }
        const auto* bytes = static_cast<const char*>(data);
        s.pending[f->path].push_back(PendingWrite{offset, std::vector<char>(bytes, bytes + amount), s.nextSeq++});
        return SQLITE_OK;
    }

    static int truncate(sqlite3_file* file, sqlite3_int64 size) {
        ShimFile* f = shim(file);
        State& s = *f->disk;
        if (f->path.empty()) {
            return f->real->pMethods->xTruncate(f->real, size);
        }
        std::lock_guard lock(s.mutex);
        if (!s.powered()) {
            return SQLITE_IOERR_TRUNCATE;
        }
        auto& writes = s.pending[f->path];
        std::erase_if(writes, [&](const PendingWrite& write) { return write.offset >= size; });
        for (PendingWrite& write : writes) {
            if (write.end() > size) {
                write.bytes.resize(static_cast<std::size_t>(size - write.offset));
            }
        }
        return f->real->pMethods->xTruncate(f->real, size);
    }

    static int sync(sqlite3_file* file, int flags) {
        ShimFile* f = shim(file);
        State& s = *f->disk;
        if (f->path.empty()) {
            return f->real->pMethods->xSync(f->real, flags);
        }
        std::lock_guard lock(s.mutex);
        if (!s.powered()) {
            return SQLITE_IOERR_FSYNC;
        }
        const auto found = s.pending.find(f->path);
        if (found == s.pending.end()) {
            return SQLITE_OK;
        }
        for (const PendingWrite& write : found->second) {
            const int rc = f->real->pMethods->xWrite(f->real, write.bytes.data(), static_cast<int>(write.bytes.size()),
                                                     write.offset);
            if (rc != SQLITE_OK) {
                return rc;
            }
        }
        s.pending.erase(found);
        return SQLITE_OK;
    }

    static int fileSize(sqlite3_file* file, sqlite3_int64* size) {
        ShimFile* f = shim(file);
        State& s = *f->disk;
        std::lock_guard lock(s.mutex);
        const int rc = f->real->pMethods->xFileSize(f->real, size);
        if (rc != SQLITE_OK || f->path.empty()) {
            return rc;
        }
        if (const auto found = s.pending.find(f->path); found != s.pending.end()) {
            for (const PendingWrite& write : found->second) {
                *size = std::max(*size, write.end());
            }
        }
        return SQLITE_OK;
    }

    static int lock(sqlite3_file* file, int level) {
        return shim(file)->real->pMethods->xLock(shim(file)->real, level);
    }
    static int unlock(sqlite3_file* file, int level) {
        return shim(file)->real->pMethods->xUnlock(shim(file)->real, level);
    }
    static int checkReservedLock(sqlite3_file* file, int* out) {
        return shim(file)->real->pMethods->xCheckReservedLock(shim(file)->real, out);
    }
    static int fileControl(sqlite3_file* file, int op, void* arg) {
        return shim(file)->real->pMethods->xFileControl(shim(file)->real, op, arg);
    }
    static int sectorSize(sqlite3_file* file) { return shim(file)->real->pMethods->xSectorSize(shim(file)->real); }
    static int deviceCharacteristics(sqlite3_file* file) {
        return shim(file)->real->pMethods->xDeviceCharacteristics(shim(file)->real);
    }
    static int shmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
        return shim(file)->real->pMethods->xShmMap(shim(file)->real, page, pageSize, extend, out);
    }
    static int shmLock(sqlite3_file* file, int offset, int n, int flags) {
        return shim(file)->real->pMethods->xShmLock(shim(file)->real, offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* file) { shim(file)->real->pMethods->xShmBarrier(shim(file)->real); }
    static int shmUnmap(sqlite3_file* file, int deleteFlag) {
        return shim(file)->real->pMethods->xShmUnmap(shim(file)->real, deleteFlag);
    }

    // ---- VFS methods ----

    static State& of(sqlite3_vfs* vfs) { return *static_cast<State*>(vfs->pAppData); }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        State& s = of(vfs);
        ShimFile* f = shim(file);
        f->base.pMethods = nullptr;
        auto* real = static_cast<sqlite3_file*>(sqlite3_malloc(s.below->szOsFile));
        if (real == nullptr) {
            return SQLITE_NOMEM;
        }
        std::memset(real, 0, static_cast<std::size_t>(s.below->szOsFile));
        const int rc = s.below->xOpen(s.below, name, real, flags, outFlags);
        if (rc != SQLITE_OK) {
            if (real->pMethods) {
                real->pMethods->xClose(real);
            }
            sqlite3_free(real);
            return rc;
        }
        f->disk = &s;
        f->real = real;
        new (&f->path) std::string(name ? name : "");
        f->base.pMethods = &s.methods;
        return SQLITE_OK;
    }

    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
        State& s = of(vfs);
        {
            std::lock_guard lock(s.mutex);
            if (!s.powered()) {
                return SQLITE_IOERR_DELETE;
            }
            s.pending.erase(name);
        }
        return s.below->xDelete(s.below, name, syncDir);
    }

    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
        return of(vfs).below->xAccess(of(vfs).below, name, flags, out);
    }
    static int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        return of(vfs).below->xFullPathname(of(vfs).below, name, size, out);
    }
    static void* dlOpen(sqlite3_vfs* vfs, const char* name) { return of(vfs).below->xDlOpen(of(vfs).below, name); }
    static void dlError(sqlite3_vfs* vfs, int size, char* out) { of(vfs).below->xDlError(of(vfs).below, size, out); }
    static void (*dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
        return of(vfs).below->xDlSym(of(vfs).below, handle, symbol);
    }
    static void dlClose(sqlite3_vfs* vfs, void* handle) { of(vfs).below->xDlClose(of(vfs).below, handle); }
    static int randomness(sqlite3_vfs* vfs, int size, char* out) {
        return of(vfs).below->xRandomness(of(vfs).below, size, out);
    }
    static int sleep(sqlite3_vfs* vfs, int micros) { return of(vfs).below->xSleep(of(vfs).below, micros); }
    static int currentTime(sqlite3_vfs* vfs, double* out) { return of(vfs).below->xCurrentTime(of(vfs).below, out); }
    static int lastError(sqlite3_vfs* vfs, int size, char* out) {
        return of(vfs).below->xGetLastError(of(vfs).below, size, out);
    }
    static int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
        return of(vfs).below->xCurrentTimeInt64(of(vfs).below, out);
    }
};

FaultyDisk::FaultyDisk() : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.below = sqlite3_vfs_find(nullptr);
    if (s.below == nullptr || s.below->iVersion < 2) {
        throw std::runtime_error("no default SQLite VFS to stand on");
    }
    s.methods.iVersion = 2;  // no memory-mapped reads: every read comes through read()
    s.methods.xClose = &State::close;
    s.methods.xRead = &State::read;
    s.methods.xWrite = &State::write;
    s.methods.xTruncate = &State::truncate;
    s.methods.xSync = &State::sync;
    s.methods.xFileSize = &State::fileSize;
    s.methods.xLock = &State::lock;
    s.methods.xUnlock = &State::unlock;
    s.methods.xCheckReservedLock = &State::checkReservedLock;
    s.methods.xFileControl = &State::fileControl;
    s.methods.xSectorSize = &State::sectorSize;
    s.methods.xDeviceCharacteristics = &State::deviceCharacteristics;
    s.methods.xShmMap = &State::shmMap;
    s.methods.xShmLock = &State::shmLock;
    s.methods.xShmBarrier = &State::shmBarrier;
    s.methods.xShmUnmap = &State::shmUnmap;

    s.vfs.iVersion = 2;
    s.vfs.szOsFile = static_cast<int>(sizeof(ShimFile));
    s.vfs.mxPathname = s.below->mxPathname;
    s.vfs.zName = "kds-faulty-disk";
    s.vfs.pAppData = &s;
    s.vfs.xOpen = &State::open;
    s.vfs.xDelete = &State::remove;
    s.vfs.xAccess = &State::access;
    s.vfs.xFullPathname = &State::fullPathname;
    s.vfs.xDlOpen = &State::dlOpen;
    s.vfs.xDlError = &State::dlError;
    s.vfs.xDlSym = &State::dlSym;
    s.vfs.xDlClose = &State::dlClose;
    s.vfs.xRandomness = &State::randomness;
    s.vfs.xSleep = &State::sleep;
    s.vfs.xCurrentTime = &State::currentTime;
    s.vfs.xGetLastError = &State::lastError;
    s.vfs.xCurrentTimeInt64 = &State::currentTimeInt64;
    if (sqlite3_vfs_register(&s.vfs, 1) != SQLITE_OK) {
        throw std::runtime_error("the faulty disk could not be registered");
    }
}

FaultyDisk::~FaultyDisk() {
    sqlite3_vfs_unregister(&m_state->vfs);
    sqlite3_vfs_register(m_state->below, 1);
}

void FaultyDisk::setFull(bool full, const QString& folder) {
    std::lock_guard lock(m_state->mutex);
    m_state->full = full;
    // SQLite names files by their real paths.
    const QString real = QFileInfo(folder).canonicalFilePath();
    m_state->fullFolder = QDir::cleanPath(real.isEmpty() ? folder : real).toStdString() + "/";
}

void FaultyDisk::armCut(std::uint64_t calls, Cut mode) {
    std::lock_guard lock(m_state->mutex);
    m_state->cutAt = m_state->changeCalls + std::max<std::uint64_t>(calls, 1);
    m_state->cutMode = mode;
}

bool FaultyDisk::isCut() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->cut;
}

void FaultyDisk::powerOn() {
    std::lock_guard lock(m_state->mutex);
    m_state->cut = false;
    m_state->cutAt.reset();
}

std::uint64_t FaultyDisk::changeCalls() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->changeCalls;
}

}  // namespace kds::test
