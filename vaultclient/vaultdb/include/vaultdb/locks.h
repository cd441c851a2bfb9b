// The check-out lock of a document (the "locks" table): who has it checked
// out, in which view, on which computer and where the view keeps it; and the
// lock that covers a file, its own or its item's.
#pragma once

#include "winapi/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vaultdb {

class Database;
class Statement;

struct DocumentLock {
    int32_t userId = 0;  // 0: not checked out
    std::u16string userName;
    std::u16string viewGuid;  // "{...}" as stored
    std::u16string computer;
    std::u16string lockedPath;
    double lockedUtc = 0;
    // The item whose check-out covers the document (LockReader::ReadCovering);
    // 0 for the document's own lock.
    int32_t coveringItemId = 0;

    // Whether the document is checked out by `user` in the view `view`
    // (GUID texts compared without regard to case).
    bool HeldBy(int32_t user, std::u16string_view view) const;
    // Whether the document is checked out in the view `view` by any user:
    // the local copy there is then the work of whoever checked it out, which
    // no get of another vault user in the same view folder may replace
    // unasked.
    bool HeldIn(std::u16string_view view) const;
};

// Reads documents' locks with one statement, prepared at the first read and
// kept for the next ones: a reader that goes over many documents prepares
// once. No read leaves the statement holding a read snapshot.
class LockReader {
public:
    explicit LockReader(Database& database);
    ~LockReader();
    LockReader(const LockReader&) = delete;
    LockReader& operator=(const LockReader&) = delete;

    // S_OK with the document's lock in `lock`; S_FALSE when it is not checked
    // out (or there is no such document), `lock` then cleared; or the
    // failure of the database.
    HRESULT Read(int32_t documentId, DocumentLock& lock);

    // The lock that covers the file `fileId`: its own lock when it has one;
    // else the lock of a live item that links to it (a link not removed), as
    // an item's check-out covers its files that nobody checked out (the
    // check-in takes them with it) - with `coveringItemId` naming the item.
    // Of several such items, one held by `user` in the view `view` is taken
    // first, then one held by anyone in that view. S_OK, S_FALSE (no lock covers it, `lock` cleared) or the failure
    // of the database. One more statement, prepared at the first such read.
    HRESULT ReadCovering(int32_t fileId, int32_t user, std::u16string_view view, DocumentLock& lock);

private:
    // Reads the lock columns of the row `statement` stepped to.
    static void ReadColumns(const Statement& statement, DocumentLock& lock);

    Database& database_;                    // Not owned.
    std::unique_ptr<Statement> statement_;  // null until the first read
    std::unique_ptr<Statement> covering_;   // null until the first ReadCovering
};

// The lock of one document, read as LockReader::Read does.
HRESULT ReadDocumentLock(Database& database, int32_t documentId, DocumentLock& lock);

// The lock that covers one file, read as LockReader::ReadCovering does.
HRESULT ReadCoveringLock(Database& database, int32_t fileId, int32_t user, std::u16string_view view,
                         DocumentLock& lock);

}  // namespace vaultdb
