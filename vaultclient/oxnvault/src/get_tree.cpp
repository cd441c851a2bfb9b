#include "get_tree.h"

#include "batch_files.h"
#include "vault_session.h"

#include "common/com_errors.h"
#include "oxnvault/view_copy.h"
#include "vaultdb/database.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "vaultdb/transaction.h"
#include "vennacle/database_failure.h"
#include "winapi/errors.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <sys/stat.h>

#include <memory>
#include <set>

namespace oxnvault {

using vennacle::CheckDatabase;
using vennacle::NextRow;
using vennacle::PrepareStatement;

namespace {

constexpr const char* kDocumentColumns =
    "SELECT d.id, d.folder_id, d.doc_type, d.name, f.vault_path, d.latest_version FROM documents d "
    "JOIN folders f ON f.id = d.folder_id ";

class TreeReader {
public:
    explicit TreeReader(vaultdb::Database& database) : database_(database) {}

    // Adds the document row of `rows` (kDocumentColumns) at its latest
    // version - at `version` when it is given and the document has it -,
    // unless it is in the tree already.
    void AddRow(vaultdb::Statement& rows, bool selected, LONG version = 0) {
        TreeFile file;
        file.fileId = rows.ColumnInt32(0);
        if (!taken_.insert(file.fileId).second) return;
        file.folderId = rows.ColumnInt32(1);
        file.docType = rows.ColumnInt32(2);
        file.name = rows.ColumnText(3);
        file.folderVaultPath = rows.ColumnText(4);
        const LONG latest = rows.ColumnInt32(5);
        file.version = version > 0 && version < latest ? version : latest;
        file.selected = selected;
        files_.push_back(std::move(file));
    }

    // The documents of `request` (batch_files.h), at the request's version.
    void AddRequest(const GetRequest& request) {
        std::vector<BatchFile> found;
        const HRESULT hr = AddBatchFiles(database_, request.fileId, request.folderId, found);
        if (FAILED(hr)) gvRaiseFailedCall(hr, u"The vault has no such file or folder.");
        for (BatchFile& document : found) {
            if (!taken_.insert(document.id).second) continue;
            TreeFile file;
            file.fileId = document.id;
            file.folderId = document.folderId;
            file.docType = document.type;
            file.name = std::move(document.name);
            file.folderVaultPath = std::move(document.folderPath);
            file.version = request.fileId != 0 ? request.version : 0;
            files_.push_back(std::move(file));
        }
    }

    void AddLocalCopies(const VaultSession& session) {
        auto rows = PrepareStatement(
            database_, std::string(kDocumentColumns) + "WHERE d.deleted = 0 ORDER BY f.vault_path, d.name_key");
        while (NextRow(database_, *rows)) {
            // A name the view cannot hold has no local copy in it.
            std::u16string local;
            std::u16string refusal;
            if (FAILED(BuildViewFilePath(session.viewPath, rows->ColumnText(4), rows->ColumnText(3), local, refusal)))
                continue;
            struct stat status {};
            if (::stat(winapi::ToPosixPath(local).c_str(), &status) == 0 && S_ISREG(status.st_mode))
                AddRow(*rows, true);
        }
    }

    // The files the items of the tree link to, at their latest versions; an
    // item asked for at a version brings them at that version.
    void AddReferences() {
        auto links = PrepareStatement(database_, std::string(kDocumentColumns) +
                                                     "JOIN links l ON l.child_id = d.id AND l.child_type = ? "
                                                     "WHERE l.parent_id = ? AND d.deleted = 0 ORDER BY l.id");
        const size_t selectedCount = files_.size();
        for (size_t i = 0; i < selectedCount; ++i) {
            if (files_[i].docType != vaultdb::kObjectItem) continue;
            CheckDatabase(database_, links->Reset());
            links->BindInt32(1, vaultdb::kObjectFile);
            links->BindInt32(2, files_[i].fileId);
            // Read before the rows are added: the vector may move.
            const LONG itemVersion = files_[i].version;
            while (NextRow(database_, *links)) AddRow(*links, false, itemVersion);
        }
    }

    // The stored time and contents of each file's version (the latest where
    // none was asked for), and the lock that covers it (its own or its item's).
    void AddVersionsAndLocks(const VaultSession& session) {
        auto latest = PrepareStatement(database_, "SELECT latest_version FROM documents WHERE id = ?");
        auto version = PrepareStatement(database_,
                                        "SELECT modified_utc, archive_file FROM document_versions "
                                        "WHERE document_id = ? AND version = ?");
        vaultdb::LockReader locks(database_);
        for (TreeFile& file : files_) {
            if (file.version <= 0) {
                CheckDatabase(database_, latest->Reset());
                latest->BindInt32(1, file.fileId);
                if (NextRow(database_, *latest)) file.version = latest->ColumnInt32(0);
            }
            CheckDatabase(database_, version->Reset());
            version->BindInt32(1, file.fileId);
            version->BindInt32(2, file.version);
            file.versionFound = NextRow(database_, *version);
            if (file.versionFound) {
                file.modifiedUtc = version->ColumnDouble(0);
                file.hasContents = !version->ColumnIsNull(1);
            }
            CheckDatabase(database_, locks.ReadCovering(file.fileId, session.userId, session.viewGuidText, file.lock));
        }
    }

    std::vector<TreeFile> Take() { return std::move(files_); }

private:
    vaultdb::Database& database_;  // Not owned.
    std::vector<TreeFile> files_;
    std::set<LONG> taken_;
};

}  // namespace

std::vector<TreeFile> BuildGetTree(VaultSession& session, const std::vector<GetRequest>& requests,
                                   bool localCopiesOnly) {
    vaultdb::Database& database = *session.database;
    // A read transaction: the tree is built while another client may be
    // writing; a check-out's run takes the write lock itself and reads the
    // locks again under it.
    vaultdb::Transaction transaction(database);
    CheckDatabase(database, transaction.BeginRead());
    TreeReader reader(database);
    if (localCopiesOnly) {
        reader.AddLocalCopies(session);
    } else {
        for (const GetRequest& request : requests)
            if (request.fileId != 0 || request.folderId != 0) reader.AddRequest(request);
        reader.AddReferences();
    }
    reader.AddVersionsAndLocks(session);
    CheckDatabase(database, transaction.Rollback());  // read only
    return reader.Take();
}

}  // namespace oxnvault
