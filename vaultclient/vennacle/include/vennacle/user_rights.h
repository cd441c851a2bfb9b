// A user's rights in the vault: the rights on one object (the MenuUserRight
// bits of bellquist/menu_info.h) as the vault's object_rights table grants
// them, and the system rights of user_system_rights. The menu information
// reads them to enable commands; every write of the vault reads them again
// to refuse what they do not allow, whatever its caller asks.
//
// What each write needs, on the object it changes:
//   check-out, check-in, change of state, rename   UserRight_Write
//   delete of an item, file or BOM                  UserRight_DeleteDocuments
//   delete of a folder                              UserRight_DeleteFolders
// and, to check in or undo what another user checked out, the system right
// kSystemRightCheckInForOthers besides.
#pragma once

#include "winapi/types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vaultdb {
class Database;
class Statement;
}  // namespace vaultdb

namespace vennacle {

// The rights of `userId` on the object (`type`, `id`): the object's own
// object_rights row; else the row of the nearest folder (object type 3) that
// holds it: the folder it lies in or one above it (a folder starts with
// itself; types 1 and 2 are folders too); else every right
// (BellquistLib::kAllUserRights). Types are ItmObjectType numbers: 3 folder,
// 4 item, 6 file, 7 BOM (a BOM lies in its own folder, else in its
// document's). An object the vault does not know inherits from no folder.
// Reads inside the caller's transaction when there is one; failures of the
// database raise a COM error (database_failure.h).
ULONG UserRightsOn(vaultdb::Database& database, LONG userId, LONG type, LONG id);

// UserRightsOn and CheckUserRights for a reader of many objects' rights (a
// batch): each statement is prepared at its first read and kept for the next
// ones.
class UserRightsReader {
public:
    explicit UserRightsReader(vaultdb::Database& database);
    ~UserRightsReader();
    UserRightsReader(const UserRightsReader&) = delete;
    UserRightsReader& operator=(const UserRightsReader&) = delete;

    ULONG On(LONG userId, LONG type, LONG id);
    HRESULT Check(LONG userId, LONG type, LONG id, ULONG needed) noexcept;

private:
    // The folder the object lies in (a folder: itself), or none.
    std::optional<int64_t> StartFolder(LONG type, LONG id);
    // `statement`, prepared from `sql` when it is not yet.
    vaultdb::Statement& Kept(std::unique_ptr<vaultdb::Statement>& statement, const char* sql);

    vaultdb::Database& database_;  // Not owned.
    std::unique_ptr<vaultdb::Statement> own_;
    std::unique_ptr<vaultdb::Statement> documentFolder_;
    std::unique_ptr<vaultdb::Statement> bomFolder_;
    std::unique_ptr<vaultdb::Statement> inherited_;
};

// Whether `userId` holds the system right `right`. Failures raise.
bool HoldsSystemRight(vaultdb::Database& database, LONG userId, UINT right);

// Raises E_OXN_PERMISSION_DENIED, described by the error catalogue's text,
// when the user lacks one of the `needed` rights on the object.
void RequireUserRights(vaultdb::Database& database, LONG userId, LONG type, LONG id, ULONG needed);

// RequireUserRights for callers that work with results: S_OK,
// E_OXN_PERMISSION_DENIED, or the failure of the database.
HRESULT CheckUserRights(vaultdb::Database& database, LONG userId, LONG type, LONG id, ULONG needed) noexcept;

// The catalogue's text of E_OXN_PERMISSION_DENIED, the text every refusal
// of the rights carries.
std::u16string PermissionDeniedText();

}  // namespace vennacle
