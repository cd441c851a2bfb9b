// What the properties page shows of one vault object, read from the vault.
#pragma once

#include "winapi/errors.h"
#include "winapi/types.h"

#include <string>

namespace vaultdb {
class Database;
}

namespace ombriel {

struct ObjectFacts {
    bool found = false;  // the vault holds the object (not deleted)
    std::u16string name;
    std::u16string type;          // "Item", "File", "BOM", "Item folder", "Folder", "Items root"
    std::u16string vaultPath;     // "\<items>\Parts\ITM-1.<item>"; a folder's ends in "\"
    std::u16string version;       // the latest version; empty for a folder
    std::u16string revision;      // the latest version's revision; may be empty
    std::u16string state;         // the workflow state; empty without one
    std::u16string checkedOutBy;  // "Alice on host-1"; empty when not checked out
};

// The facts of the object `itemId` of the kind `objectType` (a BOM, or else
// a document: BOMs and documents number their ids apart), or with `itemId`
// 0 of the folder `folderId`. `found` stays false for an object the vault
// does not hold. The database's failure as its HRESULT.
HRESULT ReadObjectFacts(vaultdb::Database& database, LONG objectType, LONG folderId, LONG itemId, ObjectFacts& facts);

}  // namespace ombriel
