#include "history_rows.h"

#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "winapi/text.h"

#include <QDateTime>
#include <QTimeZone>
#include <QString>

#include <cmath>
#include <memory>
#include <string>

namespace ombriel {

namespace {

// Folders, documents (items and files), BOMs and cut lists number their ids
// apart, so one id may name one of each: the history rows are told apart by
// their object type.
constexpr char kDocumentTypes[] = "4, 6";
constexpr char kFolderTypes[] = "1, 2, 3, 5";

// The object types of the history rows of an object of the kind
// `objectType`; empty for a kind to be told from the vault.
std::string TypesOfKind(LONG objectType) {
    switch (objectType) {
    case vaultdb::kObjectRootItemFolder:
    case vaultdb::kObjectVault:
    case vaultdb::kObjectItemFolder:
    case vaultdb::kObjectProject:
        return kFolderTypes;
    case vaultdb::kObjectItem:
    case vaultdb::kObjectFile:
    case vaultdb::kObjectBom:
    case vaultdb::kObjectCutList:
        return std::to_string(objectType);
    default:
        return {};
    }
}

HRESULT Exists(vaultdb::Database& database, const char* sql, LONG id, const LONG* parent, bool& found) {
    std::unique_ptr<vaultdb::Statement> query;
    if (const HRESULT hr = database.Prepare(sql, query); FAILED(hr)) return hr;
    query->BindInt32(1, id);
    if (parent) query->BindInt32(2, *parent);
    const HRESULT hr = query->Step();
    if (FAILED(hr)) return hr;
    found = hr == S_OK;
    return S_OK;
}

// Whether `objectId` names a document (else a folder).
HRESULT IsDocument(vaultdb::Database& database, LONG parentProjectId, LONG objectId, bool& document) {
    document = false;
    bool found = false;
    HRESULT hr =
        Exists(database, "SELECT 1 FROM documents WHERE id = ? AND folder_id = ?", objectId, &parentProjectId, found);
    if (FAILED(hr)) return hr;
    if (found) {
        document = true;
        return S_OK;
    }
    hr = Exists(database, "SELECT 1 FROM folders WHERE id = ? AND parent_id = ?", objectId, &parentProjectId, found);
    if (FAILED(hr) || found) return hr;
    // A document whose folder the caller did not know (a file met under an
    // item from another folder).
    hr = Exists(database, "SELECT 1 FROM documents WHERE id = ?", objectId, nullptr, found);
    document = found;
    return hr;
}

}  // namespace

std::u16string HistoryActionName(int action) {
    switch (action) {
    case vaultdb::kHistoryAdd:
        return u"Added";
    case vaultdb::kHistoryCheckIn:
        return u"Checked in";
    case vaultdb::kHistoryCheckOut:
        return u"Checked out";
    case vaultdb::kHistoryUndoCheckOut:
        return u"Undo check out";
    case vaultdb::kHistoryChangeState:
        return u"State changed";
    case vaultdb::kHistoryRevision:
        return u"Revision";
    case vaultdb::kHistoryLabel:
        return u"Label";
    case vaultdb::kHistoryRename:
        return u"Renamed";
    case vaultdb::kHistoryMove:
        return u"Moved";
    case vaultdb::kHistoryDelete:
        return u"Deleted";
    case vaultdb::kHistoryDestroy:
        return u"Destroyed";
    case vaultdb::kHistoryRestore:
        return u"Restored";
    default:
        return u"Action " + winapi::ToUtf16(std::to_string(action));
    }
}

HRESULT ReadObjectHistory(vaultdb::Database& database, LONG objectType, LONG parentProjectId, LONG objectId,
                          std::vector<HistoryEntry>& entries) {
    entries.clear();
    std::string types = TypesOfKind(objectType);
    if (types.empty()) {
        bool document = false;
        if (const HRESULT hr = IsDocument(database, parentProjectId, objectId, document); FAILED(hr)) return hr;
        types = document ? kDocumentTypes : kFolderTypes;
    }
    const std::string sql =
        "SELECT h.action, h.version, h.user_id, u.name, h.time_utc, h.comment "
        "FROM history h LEFT JOIN users u ON u.id = h.user_id "
        "WHERE h.object_id = ? AND h.object_type IN (" +
        types + ") ORDER BY h.time_utc DESC, h.id DESC";
    std::unique_ptr<vaultdb::Statement> rows;
    if (const HRESULT hr = database.Prepare(sql, rows); FAILED(hr)) return hr;
    rows->BindInt32(1, objectId);
    HRESULT hr;
    while ((hr = rows->Step()) == S_OK) {
        HistoryEntry entry;
        entry.action = HistoryActionName(rows->ColumnInt32(0));
        if (!rows->ColumnIsNull(1)) entry.version = winapi::ToUtf16(std::to_string(rows->ColumnInt32(1)));
        entry.user =
            rows->ColumnIsNull(3) ? u"#" + winapi::ToUtf16(std::to_string(rows->ColumnInt32(2))) : rows->ColumnText(3);
        entry.timeUtc = rows->ColumnDouble(4);
        entry.comment = rows->ColumnText(5);
        entries.push_back(std::move(entry));
    }
    return FAILED(hr) ? hr : S_OK;
}

std::u16string ShownTime(double timeUtc) {
    // An automation DATE counts days from 1899-12-30.
    constexpr double kUnixEpochDate = 25569.0;
    const qint64 msecs = std::llround((timeUtc - kUnixEpochDate) * 86400000.0);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()).toLocalTime();
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdU16String();
}

}  // namespace ombriel
