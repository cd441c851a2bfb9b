#include "ombriel/item_history.h"

#include "history_dialog.h"
#include "history_rows.h"

#include "vaultdb/database.h"
#include "vennacle/sp_mgr.h"
#include "winapi/text.h"

#include <string>
#include <vector>

void gvShowItemHistory(LPCWSTR path, LONG objectType, LONG parentProjectId, LONG objectId, LONG /*userId*/,
                       SpMgr* connection, OxnVaultLib::IOxnVault5* /*vault*/, HWND parent) {
    if (!connection || !connection->mpoGetDatabase()) return;
    // The dialog reads and shows while the caller may drop its own hold.
    connection->AddRef();
    const SpMgrPtr held(connection);
    std::vector<ombriel::HistoryEntry> entries;
    std::u16string status;
    vaultdb::Database& database = *held->mpoGetDatabase();
    if (FAILED(ombriel::ReadObjectHistory(database, objectType, parentProjectId, objectId, entries)))
        status = u"The history could not be read: " + winapi::ToUtf16(database.LastErrorText());
    else if (entries.size() == 1)
        status = u"1 entry";
    else
        status = winapi::ToUtf16(std::to_string(entries.size())) + u" entries";
    ombriel::HistoryDialog dialog(path ? path : u"", std::move(entries), std::move(status));
    dialog.DoModal(parent);
}
