// Clearing the archive of what killed writers left: version files that no
// committed row names (a process killed between placing a version's file and
// committing its row, or a rolled-back transaction) and the temporary files
// of saves that never finished. Such files are never read, but they take
// space for ever; the admin tool sweeps them when it opens a vault to write,
// and each store of a version sweeps the temporary files of the document
// folder it writes (archive.h).
#pragma once

#include "winapi/types.h"

#include <cstddef>
#include <filesystem>

namespace vaultdb {

class Database;

struct ArchiveSweep {
    std::size_t orphanVersions = 0;  // "<document>/<version>.ver" without a row
    std::size_t staleTemporaries = 0;
};

// Removes the orphan version files and the temporary files no live writer
// holds (their flock is free) from the archive of `database`. Runs in its own
// transaction (BEGIN IMMEDIATE, rolled back: it changes no row), so no other
// writer is between placing a file and committing its row meanwhile; fails
// with VDB_E_FAIL when a transaction is open already. Files whose names the
// archive does not make are left alone. Cost: one query over the version rows
// and one listing of every document folder, holding the write lock
// throughout (other writers wait at their Begin). A file that cannot be
// removed is left for the next sweep; only a failed query fails the call.
HRESULT SweepArchive(Database& database, ArchiveSweep* sweep = nullptr);

// Removes from one document folder of the archive ("<archive>/<document>")
// the temporary files of version saves ("<version>.ver.tmp-<unique>") that
// no live writer holds (their flock is free); other files stay. For callers
// that hold the vault's write lock (an open transaction), so no writer is
// between making such a file and locking it. Cost: one listing of the
// folder. The number of files removed; a file that cannot be removed stays.
std::size_t SweepStaleTemporaries(const std::filesystem::path& documentFolder);

}  // namespace vaultdb
