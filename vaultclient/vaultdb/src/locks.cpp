#include "vaultdb/locks.h"

#include "vaultdb/database.h"
#include "vaultdb/errors.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"

namespace vaultdb {

bool DocumentLock::HeldBy(int32_t user, std::u16string_view view) const {
    return userId != 0 && userId == user && FoldKey(viewGuid) == FoldKey(view);
}

bool DocumentLock::HeldIn(std::u16string_view view) const { return userId != 0 && FoldKey(viewGuid) == FoldKey(view); }

LockReader::LockReader(Database& database) : database_(database) {}

LockReader::~LockReader() = default;

HRESULT LockReader::Read(int32_t documentId, DocumentLock& lock) {
    lock = DocumentLock{};
    HRESULT hr;
    if (!statement_) {
        // Every lock names a user (a foreign key); the outer join still shows
        // the lock should the name be missing.
        hr = database_.Prepare(
            "SELECT l.user_id, u.name, l.view_guid, l.computer, l.locked_path, l.locked_utc FROM locks l "
            "LEFT JOIN users u ON u.id = l.user_id WHERE l.document_id = ?",
            statement_);
        if (FAILED(hr)) return hr;
    } else {
        statement_->Reset();  // the last read may have stopped at a failure
    }
    statement_->BindInt32(1, documentId);
    // A failure is returned before any reset, so that the caller reads its text.
    if ((hr = statement_->Step()) != S_OK) return hr;
    ReadColumns(*statement_, lock);
    // The row is read: the statement holds no read snapshot until the next read.
    return statement_->Reset();
}

HRESULT LockReader::ReadCovering(int32_t fileId, int32_t user, std::u16string_view view, DocumentLock& lock) {
    HRESULT hr = Read(fileId, lock);
    if (hr != S_FALSE) return hr;
    if (!covering_) {
        // The items that cover a file as the check-in takes them (their links
        // to it not removed), in id order so that the choice is the same each
        // time.
        hr = database_.Prepare(
            "SELECT l.user_id, u.name, l.view_guid, l.computer, l.locked_path, l.locked_utc, i.id FROM links k "
            "JOIN documents i ON i.id = k.parent_id AND i.deleted = 0 AND i.doc_type = 4 "
            "JOIN locks l ON l.document_id = i.id LEFT JOIN users u ON u.id = l.user_id "
            "WHERE k.child_type = 6 AND k.child_id = ? AND k.link_operation NOT IN (3, 4) ORDER BY i.id",
            covering_);
        if (FAILED(hr)) return hr;
    } else {
        covering_->Reset();
    }
    covering_->BindInt32(1, fileId);
    DocumentLock candidate;
    // The user's own check-out in this view first, then anyone's in this
    // view (the local copy is that user's work), then the first.
    auto rank = [&](const DocumentLock& held) { return held.HeldBy(user, view) ? 2 : held.HeldIn(view) ? 1 : 0; };
    int taken = -1;
    while ((hr = covering_->Step()) == S_OK) {
        ReadColumns(*covering_, candidate);
        candidate.coveringItemId = covering_->ColumnInt32(6);
        const int candidateRank = rank(candidate);
        if (candidateRank > taken) {
            lock = candidate;
            taken = candidateRank;
        }
        if (taken == 2) break;
    }
    if (FAILED(hr)) return hr;
    if (FAILED(hr = covering_->Reset())) return hr;
    return lock.userId != 0 ? S_OK : S_FALSE;
}

void LockReader::ReadColumns(const Statement& statement, DocumentLock& lock) {
    lock.userId = statement.ColumnInt32(0);
    lock.userName = statement.ColumnText(1);
    lock.viewGuid = statement.ColumnText(2);
    lock.computer = statement.ColumnText(3);
    lock.lockedPath = statement.ColumnText(4);
    lock.lockedUtc = statement.ColumnDouble(5);
}

HRESULT ReadDocumentLock(Database& database, int32_t documentId, DocumentLock& lock) {
    return LockReader(database).Read(documentId, lock);
}

HRESULT ReadCoveringLock(Database& database, int32_t fileId, int32_t user, std::u16string_view view,
                         DocumentLock& lock) {
    return LockReader(database).ReadCovering(fileId, user, view, lock);
}

}  // namespace vaultdb
