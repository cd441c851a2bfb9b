// The history rows of one vault object, read from the vault's history
// table, newest first, with the names the dialog shows.
#pragma once

#include "winapi/errors.h"
#include "winapi/types.h"

#include <string>
#include <vector>

namespace vaultdb {
class Database;
}

namespace ombriel {

struct HistoryEntry {
    std::u16string action;   // "Checked in", "State changed", ...
    std::u16string version;  // empty for an action on the object as a whole
    std::u16string user;     // the user's name; "#<id>" for a user no longer there
    double timeUtc = 0;      // an automation DATE in UTC
    std::u16string comment;
};

// The English name of a history action; "Action <n>" for an unknown one.
std::u16string HistoryActionName(int action);

// The history of the object `objectId` of the kind `objectType`
// (vaultdb::ObjectType: a folder, an item, a file, a BOM or a cut list).
// BOMs and cut lists number their ids apart from documents, and documents
// apart from folders, so one id may name several objects: only the rows of
// that kind are read. A kind outside those (0 when the caller does not know
// it) is told from the vault: the document `objectId` when the vault holds
// one of that id in folder `parentProjectId` (or of that id anywhere when no
// folder of that id and parent exists), else the folder `objectId`. Newest
// first; rows of one time in the order they were written, last first. The
// database's failure as its HRESULT.
HRESULT ReadObjectHistory(vaultdb::Database& database, LONG objectType, LONG parentProjectId, LONG objectId,
                          std::vector<HistoryEntry>& entries);

// "2026-12-12 10:42" in local time for an automation DATE in UTC.
std::u16string ShownTime(double timeUtc);

}  // namespace ombriel
