// The batch get utility (IOxnBatchGet): files are added, the tree built by
// the tree flags, the vault's dialog asks the user, and the run copies each
// file's version from the archive into the view folder - a check-out also
// locks the files it names for this user, view and computer - telling the
// caller's callback as it goes. The results come back as two lists: done
// (kListDone) and problems (kListProblems).
//
// A file the run copies is replaced whole (written beside, renamed over) and
// carries its version's stored time as its last-write time, so the local
// version rule finds the version it holds. The copies are made durable in
// batches: one flush of the file system for many contents, one flush per
// folder at the end. A cancelled run stops between files: every file is
// either got (and locked) or untouched.
//
// A check-out is one transaction of the vault database, begun with the run
// (other writers of the vault wait for it) and committed at its end, a
// cancelled run's too: the locks are read and the rights checked inside it,
// and the lock rows are written only for copies placed and made durable, so
// that a process killed at any point leaves either no lock or a lock whose
// copy lies on disk. A failure of the database rolls every lock of the run
// back; copies placed by then stay, as a get latest leaves them. Named steps
// (winapi::PassStep): "check-out copies durable", "check-out locks written",
// "check-out committed".
//
// A file checked out in this view whose local copy exists is not replaced
// (the copy holds the work of whoever checked it out there, this user or
// another vault user in the same view folder): it is listed as done and,
// with a message, as a problem. So is a file that an item checked out in
// this view covers (vaultdb::LockReader::ReadCovering): the item's check-in
// takes it. A callback that answers TavroskClientLib::IConfirmReplace is
// asked first: yes replaces the copy, no keeps it, cancel stops the run. The
// check-out is read again, under the vault's write lock, when the copy is
// placed, so that no check-out or check-in of another process falls between
// that read and the rename.
// A file locked by another user, or by this user in another view - itself
// or through its item - is not checked out and is listed as a problem. A
// file the user's rights do not let them check out is not checked out and
// is listed as a problem (E_OXN_PERMISSION_DENIED). A file whose name (or
// folder's name) in the vault is none a view can hold is
// not written and is listed as a problem (oxnvault::BuildViewFilePath),
// with an empty path. A copy whose folder could not be flushed to disk is
// listed as a problem, not as done.
#pragma once

#include "get_tree.h"
#include "utilities.h"

#include "com/server/dispatch_impl.h"
#include "com/server/interface_map.h"
#include "com/server/object_root.h"
#include "com/server/support_error_info.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "com/ccom_ptr.h"
#include "vaultdb/history.h"
#include "vaultdb/locks.h"
#include "vaultdb/statement.h"
#include "tavrosk/feedback_interfaces.h"
#include "vennacle/user_rights.h"
#include "winapi/save_file.h"

#include <memory>
#include <map>
#include <string>
#include <vector>

class COxnBatchGet
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<OxnVaultLib::IOxnBatchGet, &OxnVaultLib::IOxnBatchGet::kIid, &OxnVaultLib::LIBID_OxnVaultLib,
                           OxnVaultLib::kLibraryMajorVersion, OxnVaultLib::kLibraryMinorVersion>,
      public ISupportErrorInfoImpl<&OxnVaultLib::IOxnBatchGet::kIid> {
public:
    BEGIN_COM_MAP(COxnBatchGet)
    COM_INTERFACE_ENTRY(OxnVaultLib::IOxnBatchGet)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    void SetSession(std::shared_ptr<oxnvault::VaultSession> session) { session_ = std::move(session); }

    // Files are added before the tree is built (E_UNEXPECTED after).
    // E_POINTER for a null array; E_INVALIDARG for an array that is not one
    // of OxnSelection records.
    HRESULT STDMETHODCALLTYPE AddSelection(OxnVaultLib::IOxnVault11* vault, SAFEARRAY* selection) override;
    // E_INVALIDARG for file id 0 or a version that is no number above 0.
    HRESULT STDMETHODCALLTYPE AddFileVersion(OxnVaultLib::IOxnVault11* vault, LONG fileId, LONG folderId,
                                             VARIANT version) override;
    // kTreeGetLatest, kTreeCheckOut or kTreeRefreshLocal (which reads no
    // added files); E_INVALIDARG for other flags. Building again rebuilds.
    HRESULT STDMETHODCALLTYPE BuildTree(LONG hWnd, LONG treeFlags) override;
    // An OK/Cancel question through the prompter naming the files.
    // E_UNEXPECTED before the tree.
    HRESULT STDMETHODCALLTYPE ShowDialog(LONG hWnd, VARIANT_BOOL* ok) override;
    // Runs once (E_UNEXPECTED before the tree or after a run). A callback
    // that does not show the run (no IOxnGetOpCallback3) leaves it to the
    // vault's own progress window, owned by `hWnd`: each file a step, its
    // Cancel a stop before the next file. E_OXN_CANCELLED_BY_USER when the
    // user cancelled there or the callback answered "stop"; the failure
    // of a callback's call, which stops the run likewise (the callback is
    // called no more). The files up to then are got and listed.
    HRESULT STDMETHODCALLTYPE Run(LONG hWnd, OxnVaultLib::IOxnGetOpCallback* callback) override;
    // E_UNEXPECTED before the tree.
    HRESULT STDMETHODCALLTYPE GetFileCount(LONG* count) override;
    // Empty lists before the run. E_INVALIDARG for another kind.
    HRESULT STDMETHODCALLTYPE GetResultList(LONG listKind, OxnVaultLib::IOxnResultList** list) override;

protected:
    COxnBatchGet() = default;
    ~COxnBatchGet() = default;

private:
    // A copy written beside its target and placed with the next batch
    // (PlacePending); with the file whose lock the check-out writes once the
    // copy is durable, or none.
    struct PendingCopy {
        std::unique_ptr<winapi::SaveFile> save;
        oxnvault::ResultEntry entry;
        std::string folder;
        const oxnvault::TreeFile* lockFor = nullptr;
        // The user answered to replace the copy although the file is checked
        // out in this view.
        bool replaceConfirmed = false;
    };
    // What GetOne answers when the user cancelled the run at a question.
    static constexpr HRESULT kCancelled = 3;
    // What GetOne answers for a file it listed as done itself or left to
    // PlacePending, which lists it.
    static constexpr HRESULT kListed = 2;

    // Gets one file; S_OK, S_FALSE (done, with a notice in `message`),
    // kListed, or the problem's code with `message`. Database failures raise.
    HRESULT GetOne(const oxnvault::TreeFile& file, const oxnvault::ResultEntry& entry, std::u16string& message);
    // Writes the version's contents beside the entry's path with its stored
    // time and leaves it in pending_ (kListed); an item's version without
    // contents writes nothing and is listed as done at once (kListed) when it
    // is to be locked, else S_OK.
    HRESULT WriteLocalCopy(const oxnvault::TreeFile& file, const oxnvault::ResultEntry& entry,
                           const oxnvault::TreeFile* lockFor, bool replaceConfirmed, std::u16string& message);
    // Whether the local copy at `path` of a file checked out in this view -
    // the work of whoever checked it out here - is replaced: the callback's
    // IConfirmReplace asks; without it the copy is kept.
    enum class Replace { kYes, kNo, kCancel };
    Replace AskReplace(const std::u16string& path);
    // Flushes the pending copies' contents with one flush of the file system,
    // then, holding the vault's write lock, reads again whether each file is
    // checked out in this view: a check-out there since the tree was read
    // keeps the local copy (unless the user answered to replace it), and no
    // check-out or check-in of another process comes between that read and
    // the copy's placement. Lists each as done or as a problem. False when
    // the run is to stop. Database failures raise.
    bool PlacePending();
    // Flushes the folders the placed copies went to, once each; the copies of
    // a folder whose flush failed move from done to the problems. False when
    // the run is to stop.
    bool FlushFolders();
    // Writes the lock and history rows of the done files that the check-out
    // locks, in its transaction. Database failures raise.
    void WriteLocks();
    // Lists a file as done, with the file whose lock it takes, or none.
    void ListDone(const oxnvault::ResultEntry& entry, const oxnvault::TreeFile* lockFor);
    // Lists a problem and tells the callback; false when the run is to stop.
    bool ReportProblem(const oxnvault::ResultEntry& entry, HRESULT hr, const std::u16string& message);
    // Whether a call of the callback succeeded; its first failure is kept and
    // the callback is told nothing more.
    bool Told(HRESULT hr);

    std::shared_ptr<oxnvault::VaultSession> session_;
    std::vector<oxnvault::GetRequest> requests_;
    std::vector<oxnvault::TreeFile> tree_;
    bool built_ = false;
    bool checkOut_ = false;
    bool ran_ = false;
    std::vector<oxnvault::ResultEntry> done_;
    // Beside done_: the file whose lock the check-out writes, or null.
    std::vector<const oxnvault::TreeFile*> doneLocks_;
    std::vector<oxnvault::ResultEntry> problems_;
    // The folders of the placed copies, with the copies' places in done_.
    std::map<std::string, std::vector<size_t>> foldersToFlush_;
    CComPtr<OxnVaultLib::IOxnGetOpCallback> told_;  // during the run
    // The callback's question whether to replace a file checked out in this
    // view; null: such a file keeps its local copy.
    CComPtr<TavroskClientLib::IConfirmReplace> confirm_;
    HRESULT callbackFailure_ = S_OK;
    std::vector<PendingCopy> pending_;
    // The run's lock reads (the check-out's and the placements'), prepared
    // once for the run.
    std::unique_ptr<vaultdb::LockReader> lockReader_;
    // A check-out's statements, prepared once for the run.
    std::unique_ptr<vaultdb::Statement> lockInsert_;
    std::unique_ptr<vaultdb::HistoryWriter> history_;
    std::unique_ptr<vennacle::UserRightsReader> rights_;
};
