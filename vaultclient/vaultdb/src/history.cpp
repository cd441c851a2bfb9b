#include "vaultdb/history.h"

#include "vaultdb/database.h"
#include "vaultdb/errors.h"
#include "vaultdb/statement.h"

namespace vaultdb {

HRESULT WriteHistoryRow(Database& database, const HistoryRow& row) { return HistoryWriter(database).Write(row); }

HistoryWriter::HistoryWriter(Database& database) : database_(database) {}

HistoryWriter::~HistoryWriter() = default;

HRESULT HistoryWriter::Write(const HistoryRow& row) {
    if (!insert_) {
        const HRESULT hr = database_.Prepare(
            "INSERT INTO history (action, object_type, object_id, version, user_id, time_utc, comment) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            insert_);
        if (FAILED(hr)) return hr;
    } else {
        // Reset before the next row, not after this one: a failure's text
        // stays the connection's latest for the caller to read.
        insert_->Reset();
    }
    // A failed bind is kept by the statement and returned by Execute.
    insert_->BindInt32(1, row.action);
    insert_->BindInt32(2, row.objectType);
    insert_->BindInt32(3, row.objectId);
    if (row.version)
        insert_->BindInt32(4, *row.version);
    else
        insert_->BindNull(4);
    insert_->BindInt32(5, row.userId);
    insert_->BindDouble(6, row.timeUtc);
    insert_->BindText(7, row.comment);
    return insert_->Execute();
}

}  // namespace vaultdb
