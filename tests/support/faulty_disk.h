#pragma once

// A disk that can fill up or lose power, under every SQLite file the process opens while it
// lives: a VFS registered as SQLite's default over the one that was, which it forwards to.
// Only the tests have it.
//
// Power cuts, the way SQLite's own crash tests make them: a write stays in memory (where
// reads still see it) until its file is synced, and a cut throws away what was not synced.
// In the second mode the cut also tears the last write not synced: its first half reaches
// the disk, the rest is lost. After a cut nothing is written, synced, truncated or deleted
// (each fails as an I/O error) until the power is back; the stores are then closed and
// opened afresh, as after a restart.
//
//     FaultyDisk disk;                                // before any store opens
//     disk.armCut(120, FaultyDisk::Cut::tearLastWrite);
//     ... work with the stores until disk.isCut() ...
//     ... close them ...
//     disk.powerOn();
//     ... open them again and read what survived ...
//
// A full disk: while full, every write to a file under the folder fails with SQLITE_FULL.
//
// Unsynced writes outlive the closing of their file (an operating system keeps them for the
// next open) until a cut or the file's deletion. Syncing does not reach the real disk, which
// keeps the tests fast; temporary files SQLite opens without a name are passed through.
// One instance at a time; every connection opened through it must be closed before it goes.

#include <QString>

#include <cstdint>
#include <memory>

namespace kds::test {

class FaultyDisk {
public:
    enum class Cut {
        // Everything not synced is lost.
        dropUnsynced,
        // The same, and the last write not synced reaches the disk by half.
        tearLastWrite,
    };

    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Writes to files under folder (an absolute path) fail as on a full disk while full.
    void setFull(bool full, const QString& folder);

    // The power goes at the calls-th write, sync, truncation or deletion from now (1: the
    // next one), which then fails.
    void armCut(std::uint64_t calls, Cut mode);
    [[nodiscard]] bool isCut() const;
    // Power back: writes reach the files again; no cut is armed.
    void powerOn();

    // Writes, syncs, truncations and deletions since the disk was made.
    [[nodiscard]] std::uint64_t changeCalls() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace kds::test
