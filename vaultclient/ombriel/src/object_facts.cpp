#include "object_facts.h"

#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "winapi/text.h"

#include <memory>
#include <string>

namespace ombriel {

namespace {

constexpr char16_t kItemsRootPath[] = u"\\<items>\\";

std::u16string Number(int32_t value) { return winapi::ToUtf16(std::to_string(value)); }

bool StartsWithItemsRoot(const std::u16string& path) {
    return winapi::FoldCase(path.substr(0, std::size(kItemsRootPath) - 1)) == winapi::FoldCase(kItemsRootPath);
}

HRESULT ReadDocument(vaultdb::Database& database, LONG itemId, ObjectFacts& facts) {
    std::unique_ptr<vaultdb::Statement> row;
    HRESULT hr = database.Prepare(
        "SELECT d.name, d.doc_type, d.latest_version, f.vault_path, s.name, v.revision, u.name, l.computer "
        "FROM documents d JOIN folders f ON f.id = d.folder_id "
        "LEFT JOIN workflow_states s ON s.id = d.state_id "
        "LEFT JOIN document_versions v ON v.document_id = d.id AND v.version = d.latest_version "
        "LEFT JOIN locks l ON l.document_id = d.id LEFT JOIN users u ON u.id = l.user_id "
        "WHERE d.id = ? AND d.deleted = 0",
        row);
    if (FAILED(hr)) return hr;
    row->BindInt32(1, itemId);
    hr = row->Step();
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    facts.found = true;
    facts.name = row->ColumnText(0);
    facts.type = row->ColumnInt32(1) == 4 ? u"Item" : u"File";
    facts.version = Number(row->ColumnInt32(2));
    facts.vaultPath = row->ColumnText(3) + facts.name;
    facts.state = row->ColumnText(4);
    facts.revision = row->ColumnText(5);
    if (!row->ColumnIsNull(6)) facts.checkedOutBy = row->ColumnText(6) + u" on " + row->ColumnText(7);
    return S_OK;
}

HRESULT ReadBom(vaultdb::Database& database, LONG bomId, ObjectFacts& facts) {
    std::unique_ptr<vaultdb::Statement> row;
    HRESULT hr = database.Prepare(
        "SELECT b.name, b.latest_version, COALESCE(f.vault_path, '') FROM boms b "
        "LEFT JOIN folders f ON f.id = b.folder_id "
        "WHERE b.id = ?",
        row);
    if (FAILED(hr)) return hr;
    row->BindInt32(1, bomId);
    hr = row->Step();
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    facts.found = true;
    facts.name = row->ColumnText(0);
    facts.type = u"BOM";
    facts.version = Number(row->ColumnInt32(1));
    facts.vaultPath = row->ColumnText(2) + facts.name;
    return S_OK;
}

HRESULT ReadFolder(vaultdb::Database& database, LONG folderId, ObjectFacts& facts) {
    std::unique_ptr<vaultdb::Statement> row;
    HRESULT hr = database.Prepare(
        "SELECT f.name, f.vault_path, f.id = (SELECT root_item_folder_id FROM vault WHERE id = 1) "
        "FROM folders f WHERE f.id = ?",
        row);
    if (FAILED(hr)) return hr;
    row->BindInt32(1, folderId);
    hr = row->Step();
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    facts.found = true;
    facts.name = row->ColumnText(0);
    facts.vaultPath = row->ColumnText(1);
    if (row->ColumnInt32(2) != 0)
        facts.type = u"Items root";
    else
        facts.type = StartsWithItemsRoot(facts.vaultPath) ? u"Item folder" : u"Folder";
    return S_OK;
}

}  // namespace

HRESULT ReadObjectFacts(vaultdb::Database& database, LONG objectType, LONG folderId, LONG itemId, ObjectFacts& facts) {
    facts = {};
    if (itemId == 0) return ReadFolder(database, folderId, facts);
    if (objectType == vaultdb::kObjectBom) return ReadBom(database, itemId, facts);
    return ReadDocument(database, itemId, facts);
}

}  // namespace ombriel
