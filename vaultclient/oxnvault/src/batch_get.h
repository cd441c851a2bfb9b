// The batch get utility (IOxnBatchGet): files are added, the tree built by
// the tree flags, the vault's dialog asks the user, and the run copies each
// file's version from the archive into the view folder - a check-out also
// locks the files it names for this user, view and computer - telling the
// caller's callback as it goes. The results come back as two lists: done
// (kListDone) and problems (kListProblems).
//
// A file the run copies is replaced whole (written beside, renamed over) and
// carries its version's stored time as its last-write time, so the local
// version rule finds the version it holds. A cancelled run stops between
// files: every file is either got (and locked) or untouched.
//
// A file checked out in this view whose local copy exists is not replaced
// (the copy holds the user's work): it is listed as done and, with a
// message, as a problem. So is a file that an item checked out in this view
// covers (vaultdb::LockReader::ReadCovering): the item's check-in takes it.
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
    // Runs once (E_UNEXPECTED before the tree or after a run).
    // E_OXN_CANCELLED_BY_USER when the callback answered "stop"; the failure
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
    // A plain get's copy, written beside its target and placed with the
    // next batch (PlacePending).
    struct PendingCopy {
        std::unique_ptr<winapi::SaveFile> save;
        oxnvault::ResultEntry entry;
        std::string folder;
    };
    // What GetOne answers for a copy left to PlacePending, which lists it.
    static constexpr HRESULT kPlacedWithBatch = 2;

    // Gets one file; S_OK, S_FALSE (done, with a notice in `message`),
    // kPlacedWithBatch, or the problem's code with `message`. Database
    // failures raise.
    HRESULT GetOne(const oxnvault::TreeFile& file, const oxnvault::ResultEntry& entry, std::u16string& message);
    // Writes the version's contents to the entry's path with its stored
    // time: placed and flushed at once (a check-out, whose lock commits
    // after it), or else left in pending_ (kPlacedWithBatch).
    HRESULT WriteLocalCopy(const oxnvault::TreeFile& file, const oxnvault::ResultEntry& entry, bool placeNow,
                           std::u16string& message);
    // Flushes the pending copies' contents with one flush of the file system,
    // then places them and lists each as done or as a problem. False when
    // the run is to stop.
    bool PlacePending();
    // Flushes the folders the placed copies went to, once each; the copies of
    // a folder whose flush failed move from done to the problems. False when
    // the run is to stop.
    bool FlushFolders();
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
    std::vector<oxnvault::ResultEntry> problems_;
    // The folders of the placed plain copies, with the copies' places in done_.
    std::map<std::string, std::vector<size_t>> foldersToFlush_;
    CComPtr<OxnVaultLib::IOxnGetOpCallback> told_;  // during the run
    HRESULT callbackFailure_ = S_OK;
    std::vector<PendingCopy> pending_;
};
