#include "vault_objects.h"

#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "oxnvault/view_copy.h"

#include "common/com_errors.h"
#include "common/error_codes.h"
#include "com/ccom_ptr.h"
#include "com/method_boundary.h"
#include "com/server/com_object.h"
#include "com/server/interface_map.h"
#include "com/server/object_root.h"
#include "com/server/thread_model.h"
#include "vaultdb/database.h"
#include "vennacle/database_failure.h"

#include <string>

namespace oxnvault {
namespace {

using OxnVaultLib::IOxnFile;
using OxnVaultLib::IOxnFolder;

// The folder's path in the view folder, without the trailing separator the
// vault path ends in.
std::u16string LocalFolderPath(const VaultSession& session, const std::u16string& vaultPath) {
    std::u16string path = session.ViewFilePath(vaultPath, u"");
    while (path.size() > 1 && path.back() == u'\\') path.pop_back();
    return path;
}

HRESULT ReturnPath(const std::u16string& text, BSTR* path) {
    *path = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *path ? S_OK : E_OUTOFMEMORY;
}

class CVaultFolder : public CComObjectRootEx<CComSingleThreadModel>, public IOxnFolder {
public:
    BEGIN_COM_MAP(CVaultFolder)
    COM_INTERFACE_ENTRY(IOxnFolder)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE GetLocalPath(BSTR* path) override {
        if (!path) return E_POINTER;
        return ReturnPath(localPath_, path);
    }

    std::u16string localPath_;
};

class CVaultFile : public CComObjectRootEx<CComSingleThreadModel>, public IOxnFile {
public:
    BEGIN_COM_MAP(CVaultFile)
    COM_INTERFACE_ENTRY(IOxnFile)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE GetPathInFolder(LONG folderId, BSTR* path) override {
        if (!path) return E_POINTER;
        *path = nullptr;
        if (folderId != folderId_) return ReturnPath(u"", path) == S_OK ? S_FALSE : E_OUTOFMEMORY;
        return ReturnPath(path_, path);
    }

    LONG folderId_ = 0;
    std::u16string path_;
};

template <class Object>
CComObject<Object>* NewObject() {
    CComObject<Object>* created = nullptr;
    const HRESULT hr = CComObject<Object>::CreateInstance(&created);
    if (FAILED(hr)) gvRaiseComError(hr, u"The vault object could not be made.");
    return created;
}

// The first row of `sql` bound to `id`; false when there is none.
bool ReadRow(vaultdb::Database& database, const char* sql, LONG id, std::unique_ptr<vaultdb::Statement>& row) {
    vennacle::CheckDatabase(database, database.Prepare(sql, row));
    row->BindInt32(1, id);
    const HRESULT found = row->Step();
    vennacle::CheckDatabase(database, found);
    return found == S_OK;
}

}  // namespace

void CreateVaultObject(const std::shared_ptr<VaultSession>& session, LONG type, LONG id, IUnknown** object) {
    vaultdb::Database& database = *session->database;
    std::unique_ptr<vaultdb::Statement> row;
    CComPtr<IUnknown> made;
    if (type == OxnVaultLib::kObjectFolder) {
        if (!ReadRow(database, "SELECT vault_path FROM folders WHERE id = ?", id, row))
            gvRaiseComError(E_OXN_FOLDER_NOT_FOUND, u"The vault has no such folder.");
        CComObject<CVaultFolder>* folder = NewObject<CVaultFolder>();
        made = static_cast<IOxnFolder*>(folder);
        folder->localPath_ = LocalFolderPath(*session, row->ColumnText(0));
    } else if (type == OxnVaultLib::kObjectFile) {
        if (!ReadRow(database,
                     "SELECT d.folder_id, d.name, f.vault_path FROM documents d JOIN folders f ON f.id = d.folder_id "
                     "WHERE d.id = ? AND d.deleted = 0",
                     id, row))
            gvRaiseComError(E_OXN_FILE_NOT_FOUND, u"The vault has no such file.");
        CComObject<CVaultFile>* file = NewObject<CVaultFile>();
        made = static_cast<IOxnFile*>(file);
        file->folderId_ = row->ColumnInt32(0);
        file->path_ = session->ViewFilePath(row->ColumnText(2), row->ColumnText(1));
    } else {
        gvRaiseComError(E_INVALIDARG, u"The vault has no objects of this type.");
    }
    *object = made.Detach();
}

std::u16string LocalObjectPath(const std::shared_ptr<VaultSession>& session, LONG type, LONG id) {
    vaultdb::Database& database = *session->database;
    std::unique_ptr<vaultdb::Statement> row;
    if (type == OxnVaultLib::kObjectFolder) {
        if (!ReadRow(database, "SELECT vault_path FROM folders WHERE id = ?", id, row)) return {};
        return LocalFolderPath(*session, row->ColumnText(0));
    }
    if (type == OxnVaultLib::kObjectFile) {
        if (!ReadRow(database,
                     "SELECT d.name, f.vault_path FROM documents d JOIN folders f ON f.id = d.folder_id "
                     "WHERE d.id = ? AND d.deleted = 0",
                     id, row))
            return {};
        return session->ViewFilePath(row->ColumnText(1), row->ColumnText(0));
    }
    return {};
}

}  // namespace oxnvault
