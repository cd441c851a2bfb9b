#include "vaultdb/locks.h"

#include "vaultdb/database.h"
#include "vaultdb/errors.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"

namespace vaultdb {

bool DocumentLock::HeldBy(int32_t user, std::u16string_view view) const {
    return userId != 0 && userId == user && FoldKey(viewGuid) == FoldKey(view);
}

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
    lock.userId = statement_->ColumnInt32(0);
    lock.userName = statement_->ColumnText(1);
    lock.viewGuid = statement_->ColumnText(2);
    lock.computer = statement_->ColumnText(3);
    lock.lockedPath = statement_->ColumnText(4);
    lock.lockedUtc = statement_->ColumnDouble(5);
    // The row is read: the statement holds no read snapshot until the next read.
    return statement_->Reset();
}

HRESULT ReadDocumentLock(Database& database, int32_t documentId, DocumentLock& lock) {
    return LockReader(database).Read(documentId, lock);
}

}  // namespace vaultdb
