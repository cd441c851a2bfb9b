#include "vennacle/user_rights.h"

#include "bellquist/menu_info.h"
#include "common/com_errors.h"
#include "common/error_catalogue.h"
#include "common/error_codes.h"
#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "vennacle/database_failure.h"
#include "vennacle/sp_query.h"

#include <memory>
#include <optional>

namespace vennacle {

namespace {

// Folders nest far less deeply than this; the bound only keeps a damaged
// parent chain (a cycle) from running on.
constexpr int kMaxFolderDepth = 10000;

bool IsFolderType(LONG type) {
    return type == vaultdb::kObjectRootItemFolder || type == vaultdb::kObjectVault ||
           type == vaultdb::kObjectItemFolder;
}

// The single integer the statement answers, or nothing without a row (or
// with a NULL).
std::optional<int64_t> SingleValue(vaultdb::Database& database, vaultdb::Statement& statement) {
    if (!NextRow(database, statement) || statement.ColumnIsNull(0)) return std::nullopt;
    return statement.ColumnInt64(0);
}

}  // namespace

ULONG UserRightsOn(vaultdb::Database& database, LONG userId, LONG type, LONG id) {
    return UserRightsReader(database).On(userId, type, id);
}

UserRightsReader::UserRightsReader(vaultdb::Database& database) : database_(database) {}

UserRightsReader::~UserRightsReader() = default;

vaultdb::Statement& UserRightsReader::Kept(std::unique_ptr<vaultdb::Statement>& statement, const char* sql) {
    if (!statement) statement = PrepareStatement(database_, sql);
    return *statement;
}

std::optional<int64_t> UserRightsReader::StartFolder(LONG type, LONG id) {
    if (IsFolderType(type)) return id;
    vaultdb::Statement* folder = nullptr;
    if (type == vaultdb::kObjectItem || type == vaultdb::kObjectFile) {
        folder = &Kept(documentFolder_, "SELECT folder_id FROM documents WHERE id = ? AND doc_type = ?");
        folder->BindInt32(2, type);
    } else if (type == vaultdb::kObjectBom) {
        folder = &Kept(bomFolder_,
                       "SELECT COALESCE(b.folder_id, d.folder_id) FROM boms b JOIN documents d "
                       "ON d.id = b.document_id WHERE b.id = ?");
    } else {
        return std::nullopt;
    }
    vaultdb::ResetAtScopeEnd reset(*folder);
    folder->BindInt32(1, id);
    return SingleValue(database_, *folder);
}

ULONG UserRightsReader::On(LONG userId, LONG type, LONG id) {
    // The rights table keys every folder as an item folder.
    const LONG ownType = IsFolderType(type) ? LONG{vaultdb::kObjectItemFolder} : type;
    {
        vaultdb::Statement& own =
            Kept(own_, "SELECT rights FROM object_rights WHERE user_id = ? AND object_type = ? AND object_id = ?");
        vaultdb::ResetAtScopeEnd reset(own);
        own.BindInt32(1, userId);
        own.BindInt32(2, ownType);
        own.BindInt32(3, id);
        if (const std::optional<int64_t> rights = SingleValue(database_, own)) return static_cast<ULONG>(*rights);
    }
    const std::optional<int64_t> start = StartFolder(type, id);
    if (!start) return BellquistLib::kAllUserRights;
    vaultdb::Statement& inherited = Kept(inherited_,
                                         "WITH RECURSIVE chain (id, depth) AS ("
                                         " SELECT ?, 0"
                                         " UNION ALL SELECT f.parent_id, c.depth + 1 FROM chain c"
                                         " JOIN folders f ON f.id = c.id"
                                         " WHERE f.parent_id IS NOT NULL AND c.depth < ?)"
                                         " SELECT r.rights FROM chain c JOIN object_rights r"
                                         " ON r.object_id = c.id AND r.object_type = 3"
                                         " AND r.user_id = ? ORDER BY c.depth LIMIT 1");
    vaultdb::ResetAtScopeEnd reset(inherited);
    inherited.BindInt64(1, *start);
    inherited.BindInt32(2, kMaxFolderDepth);
    inherited.BindInt32(3, userId);
    if (const std::optional<int64_t> rights = SingleValue(database_, inherited)) return static_cast<ULONG>(*rights);
    return BellquistLib::kAllUserRights;
}

HRESULT UserRightsReader::Check(LONG userId, LONG type, LONG id, ULONG needed) noexcept {
    HRESULT result = S_OK;
    const HRESULT hr = SpBoundary([&] {
        if ((On(userId, type, id) & needed) != needed) result = E_OXN_PERMISSION_DENIED;
    });
    return FAILED(hr) ? hr : result;
}

bool HoldsSystemRight(vaultdb::Database& database, LONG userId, UINT right) {
    std::unique_ptr<vaultdb::Statement> held =
        PrepareStatement(database, "SELECT 1 FROM user_system_rights WHERE user_id = ? AND right_value = ?");
    held->BindInt32(1, userId);
    held->BindInt64(2, right);
    return NextRow(database, *held);
}

void RequireUserRights(vaultdb::Database& database, LONG userId, LONG type, LONG id, ULONG needed) {
    if ((UserRightsOn(database, userId, type, id) & needed) != needed)
        gvRaiseComError(E_OXN_PERMISSION_DENIED, PermissionDeniedText().c_str());
}

HRESULT CheckUserRights(vaultdb::Database& database, LONG userId, LONG type, LONG id, ULONG needed) noexcept {
    return UserRightsReader(database).Check(userId, type, id, needed);
}

std::u16string PermissionDeniedText() { return ErrorText(E_OXN_PERMISSION_DENIED); }

}  // namespace vennacle
