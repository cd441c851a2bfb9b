#include "generated_vault.h"

#include "vaultadmin/admin_error.h"
#include "vaultadmin/vault_opening.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "vaultdb/transaction.h"
#include "winapi/errors.h"
#include "winapi/text.h"

// The admin library's own writers of folders and documents (its src/).
#include "document_rows.h"
#include "vault_folders.h"
#include "vault_sql.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

std::u16string Numbered(const char* prefix, int number, const char* suffix) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%05d%s", prefix, number, suffix);
    return winapi::ToUtf16(text);
}

// The item folder of the shelf, made on its first item.
std::u16string ShelfPath(int shelfNumber, const GeneratedVaultShape& shape) {
    if (!shape.shelvesInGroups) return Numbered("\\<items>\\Shelf ", shelfNumber, "\\");
    return Numbered("\\<items>\\Group ", shelfNumber / kShelvesPerGroup, "\\") +
           Numbered("Shelf ", shelfNumber % kShelvesPerGroup, "\\");
}

// The view's GUID, for the check-outs; empty when the vault has no view.
std::u16string FirstViewGuid(vaultdb::Database& database) {
    std::unique_ptr<vaultdb::Statement> view;
    if (SUCCEEDED(database.Prepare("SELECT view_guid FROM views ORDER BY id", view)) && view->Step() == S_OK)
        return view->ColumnText(0);
    return {};
}

// Fills the vault in one transaction.
void GenerateItems(vaultdb::Database& database, int items, const GeneratedVaultShape& shape) {
    vaultdb::Transaction transaction(database);
    if (FAILED(transaction.Begin())) throw vaultadmin::AdminError("cannot begin the vault's transaction");
    vaultadmin::VaultSql sql(database);
    const int32_t admin =
        *sql.QueryInt("SELECT id FROM users WHERE name_key = ?", {vaultdb::FoldKey(vaultadmin::kAdminUserName)});
    const std::u16string viewGuid = shape.checkedOutEvery > 0 ? FirstViewGuid(database) : std::u16string();
    const int32_t parts = vaultadmin::EnsureVaultFolder(sql, u"\\Projects\\Parts\\", admin);
    const int32_t drawings =
        shape.drawingEvery > 0 ? vaultadmin::EnsureVaultFolder(sql, u"\\Projects\\Drawings\\", admin) : 0;

    int32_t shelf = 0;
    for (int index = 0; index < items; ++index) {
        const int number = index + 1;
        if (index % kItemsPerShelf == 0)
            shelf = vaultadmin::EnsureVaultFolder(sql, ShelfPath(index / kItemsPerShelf, shape), admin);
        const double now = vaultadmin::NowUtcDate();
        const std::u16string name = Numbered("ITM-", number, ".<item>");
        const int32_t item = sql.Insert(
            "INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version, created_by, created_utc) "
            "VALUES (?, ?, ?, 4, 1, ?, ?) RETURNING id",
            {int64_t(shelf), name, vaultdb::FoldKey(name), int64_t(admin), now});
        sql.Run("INSERT INTO items (document_id, item_number, item_name) VALUES (?, ?, ?)",
                {int64_t(item), Numbered("ITM-", number, ""), std::u16string(u"Part")});
        sql.Run(
            "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
            "VALUES (?, 1, ?, 'Item version', ?)",
            {int64_t(item), now, int64_t(admin)});

        auto linkFile = [&](int32_t folder, const std::u16string& fileName, int linkType) {
            const int32_t file = vaultadmin::InsertFileDocument(sql, folder, fileName, admin);
            sql.Run(
                "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
                "VALUES (?, 1, ?, 'Initial version', ?)",
                {int64_t(file), now, int64_t(admin)});
            sql.Run("UPDATE documents SET latest_version = 1 WHERE id = ?", {int64_t(file)});
            sql.Run(
                "INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) "
                "VALUES (?, 6, ?, ?, 1)",
                {int64_t(item), int64_t(file), int64_t(linkType)});
        };
        linkFile(parts, Numbered("P-", number, ".zvkprt"), vaultdb::kLinkDynamic);
        if (shape.drawingEvery > 0 && number % shape.drawingEvery == 0)
            linkFile(drawings, Numbered("D-", number, ".dwg"), vaultdb::kLinkStatic);
        if (shape.checkedOutEvery > 0 && number % shape.checkedOutEvery == 0 && !viewGuid.empty())
            sql.Run(
                "INSERT INTO locks (document_id, user_id, view_guid, computer, locked_path, locked_utc) "
                "VALUES (?, ?, ?, 'BENCH', '', ?)",
                {int64_t(item), int64_t(admin), viewGuid, now});
    }
    if (FAILED(transaction.Commit())) throw vaultadmin::AdminError("cannot commit the generated vault");
}

}  // namespace

bool CreateGeneratedVault(const std::filesystem::path& root, const char16_t* name, int items,
                          const GeneratedVaultShape& shape, vaultadmin::CreatedVault& vault) {
    try {
        vaultadmin::VaultCreation request;
        request.name = name;
        request.serverFolder = root / "server";
        request.viewFolder = root / "view";
        vault = vaultadmin::CreateVault(request);
        GenerateItems(*vaultadmin::OpenRegisteredVault(name), items, shape);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generating the vault: %s\n", error.what());
        return false;
    }
    return true;
}
