#include "vaultdb/history.h"

#include "vaultdb/database.h"
#include "vaultdb/errors.h"
#include "vaultdb/statement.h"

namespace vaultdb {

HRESULT WriteHistoryRow(Database& database, const HistoryRow& row) {
    std::unique_ptr<Statement> insert;
    HRESULT hr = database.Prepare(
        "INSERT INTO history (action, object_type, object_id, version, user_id, time_utc, comment) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        insert);
    if (FAILED(hr)) return hr;
    // A failed bind is kept by the statement and returned by Execute.
    insert->BindInt32(1, row.action);
    insert->BindInt32(2, row.objectType);
    insert->BindInt32(3, row.objectId);
    if (row.version)
        insert->BindInt32(4, *row.version);
    else
        insert->BindNull(4);
    insert->BindInt32(5, row.userId);
    insert->BindDouble(6, row.timeUtc);
    insert->BindText(7, row.comment);
    return insert->Execute();
}

}  // namespace vaultdb
