#include "folder_listing.h"

#include "bellquist/records.h"
#include "common/com_errors.h"
#include "common/error_codes.h"
#include "common/record_array.h"
#include "object_records.h"
#include "vault_objects.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "winapi/step_hook.h"

#include <vector>

namespace tavrosk {

void ListFolder(vaultdb::Database& database, LONG folderId, LONG folderType, SAFEARRAY** children) {
    if (folderType != vaultdb::kObjectVault && folderType != vaultdb::kObjectItemFolder)
        gvRaiseComError(E_ITEM_INVALID_ITEM_TYPE, u"Only the vault and item folders are listed.");

    VaultReader reader(database);
    reader.EnsureScratchTables();  // outside the transaction, to outlive it
    // Read only: no write lock, so another connection's open write does not
    // hold the listing back.
    vaultdb::Transaction transaction(database);
    CheckDatabase(database, transaction.BeginRead());
    // The folder, its sub-folders and its items in a few statements.
    reader.LoadFolderTrees({folderId}, 1);
    const VaultObject* folder = reader.Find(vaultdb::kObjectItemFolder, folderId);
    if (!folder) gvRaiseComError(E_OXN_FOLDER_NOT_FOUND, u"The vault has no folder of that id.");
    if (!IsItemFolder(*folder)) gvRaiseComError(E_ITEM_INVALID_TARGET, u"The folder is not an item folder.");

    std::vector<PlacedObject> placed;
    for (LONG id : reader.SubFolders(folderId))
        if (const VaultObject* sub = reader.Find(vaultdb::kObjectItemFolder, id)) placed.push_back(InItsFolder(*sub));
    for (LONG id : reader.FolderItems(folderId))
        if (const VaultObject* item = reader.Find(vaultdb::kObjectItem, id)) placed.push_back(InItsFolder(*item));

    RecordArray<BellquistLib::ItmObjectData> records;
    MakeObjectRecords(records, placed, reader);
    CheckDatabase(database, transaction.Rollback());  // read only: nothing to keep
    records.mvHandOut(children);
    // Each listing read from the vault, for the tests that count them.
    winapi::PassStep("item folder listed");
}

}  // namespace tavrosk
