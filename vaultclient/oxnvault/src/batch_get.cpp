#include "batch_get.h"

#include "batch_files.h"
#include "oxn_progress.h"
#include "ui/window_value.h"

#include "bellquist/menu_info.h"
#include "com/ccom_bstr.h"
#include "com/ccom_ptr.h"
#include "com/method_boundary.h"
#include "com/safearray.h"
#include "com/server/com_object.h"
#include "com/variant.h"
#include "common/com_errors.h"
#include "common/error_codes.h"
#include "oxnvault/selection.h"
#include "oxnvault/view_copy.h"
#include "ui/message_box.h"
#include "vaultdb/database.h"
#include "vaultdb/history.h"
#include "vaultdb/locks.h"
#include "vaultdb/schema.h"
#include "vaultdb/statement.h"
#include "vaultdb/transaction.h"
#include "vennacle/database_failure.h"
#include "vennacle/user_rights.h"
#include "winapi/path_mapping.h"
#include "winapi/save_file.h"
#include "winapi/step_hook.h"
#include "winapi/text.h"
#include "winapi/visible_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace OxnVaultLib;
using oxnvault::ResultEntry;
using oxnvault::TreeFile;
using vennacle::CheckDatabase;

namespace {

// Copies are placed in batches of this many: one flush of the file system
// for the batch instead of one per file, and few open files.
constexpr size_t kPlacementBatch = 64;

}  // namespace

HRESULT COxnBatchGet::AddSelection(IOxnVault11* /*vault*/, SAFEARRAY* selection) {
    if (!selection) return E_POINTER;
    if (built_) return E_UNEXPECTED;
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(selection, &type)) || type != VT_RECORD ||
        SafeArrayGetElemsize(selection) != sizeof(OxnSelection) || SafeArrayGetDim(selection) != 1)
        return E_INVALIDARG;
    return com::Boundary([&] {
        LONG lower = 0;
        LONG upper = -1;
        if (FAILED(SafeArrayGetLBound(selection, 1, &lower)) || FAILED(SafeArrayGetUBound(selection, 1, &upper)))
            return E_INVALIDARG;
        OxnSelection* records = nullptr;
        const HRESULT hr = SafeArrayAccessData(selection, reinterpret_cast<void**>(&records));
        if (FAILED(hr)) return hr;
        std::vector<oxnvault::GetRequest> added;
        try {
            for (LONG i = 0; i <= upper - lower; ++i) added.push_back({records[i].fileId, records[i].folderId, 0});
        } catch (...) {
            SafeArrayUnaccessData(selection);
            throw;
        }
        SafeArrayUnaccessData(selection);
        requests_.insert(requests_.end(), added.begin(), added.end());
        return S_OK;
    });
}

HRESULT COxnBatchGet::AddFileVersion(IOxnVault11* /*vault*/, LONG fileId, LONG folderId, VARIANT version) {
    if (built_) return E_UNEXPECTED;
    VARIANT number;
    VariantInit(&number);
    if (fileId == 0 || FAILED(VariantChangeType(&number, &version, 0, VT_I4)) || number.lVal <= 0) return E_INVALIDARG;
    return com::Boundary([&] {
        requests_.push_back({fileId, folderId, number.lVal});
        return S_OK;
    });
}

HRESULT COxnBatchGet::BuildTree(LONG /*hWnd*/, LONG treeFlags) {
    if (treeFlags != kTreeGetLatest && treeFlags != kTreeCheckOut && treeFlags != kTreeRefreshLocal)
        return E_INVALIDARG;
    if (ran_) return E_UNEXPECTED;
    return com::Boundary([&] {
        tree_ = oxnvault::BuildGetTree(*session_, requests_, treeFlags == kTreeRefreshLocal);
        checkOut_ = treeFlags == kTreeCheckOut;
        built_ = true;
        return S_OK;
    });
}

HRESULT COxnBatchGet::ShowDialog(LONG hWnd, VARIANT_BOOL* ok) {
    if (!ok) return E_POINTER;
    *ok = VARIANT_FALSE;
    if (!built_) return E_UNEXPECTED;
    return com::Boundary([&] {
        constexpr size_t kNamesShown = 10;
        std::u16string text = checkOut_ ? u"Check out " : u"Get ";
        text += winapi::ToUtf16(std::to_string(tree_.size()));
        text += tree_.size() == 1 ? u" file into " : u" files into ";
        text += winapi::VisibleText(session_->viewPath) + u"?\n";
        // A get of a given version names each file's version: the user sees
        // which one replaces the local copy.
        const bool versionAsked = std::any_of(requests_.begin(), requests_.end(),
                                              [](const oxnvault::GetRequest& request) { return request.version > 0; });
        for (size_t i = 0; i < tree_.size() && i < kNamesShown; ++i) {
            text += u"\n" + winapi::VisibleText(tree_[i].folderVaultPath + tree_[i].name);
            if (versionAsked) text += u" (version " + winapi::ToUtf16(std::to_string(tree_[i].version)) + u")";
        }
        if (tree_.size() > kNamesShown)
            text += u"\n... and " + winapi::ToUtf16(std::to_string(tree_.size() - kNamesShown)) + u" more";
        const int answer = MessageBoxW(ui::WindowFromValue(hWnd), text.c_str(), checkOut_ ? u"Check Out" : u"Get",
                                       MB_OKCANCEL | MB_ICONQUESTION);
        *ok = answer == IDOK ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT COxnBatchGet::GetFileCount(LONG* count) {
    if (!count) return E_POINTER;
    *count = 0;
    if (!built_) return E_UNEXPECTED;
    *count = static_cast<LONG>(tree_.size());
    return S_OK;
}

HRESULT COxnBatchGet::GetResultList(LONG listKind, IOxnResultList** list) {
    if (!list) return E_POINTER;
    *list = nullptr;
    if (listKind != kListDone && listKind != kListProblems) return E_INVALIDARG;
    return com::Boundary([&] { return oxnvault::CreateResultList(listKind == kListDone ? done_ : problems_, list); });
}

namespace {

// The vault's own progress window for a run whose callback does not show
// it: the files' names, a bar and Cancel, owned by `hWnd`. Null when no
// window can be opened (the run then goes on unseen).
CComPtr<IOxnProgress> OpenOwnProgress(LONG hWnd, bool checkOut, LONG total) {
    CComObject<oxnvault::COxnProgress>* object = nullptr;
    if (FAILED(CComObject<oxnvault::COxnProgress>::CreateInstance(&object))) return nullptr;
    CComPtr<IOxnProgress> progress(object);  // frees the object on a failure below
    // An owner that is gone leaves the window without one.
    static_cast<void>(progress->SetOwner(hWnd));
    const CComBSTR caption(checkOut ? u"Check Out" : u"Get Latest Version");
    const CComBSTR text(checkOut ? u"Checking out files" : u"Getting files");
    constexpr LONG kEveryPart =
        oxnvault::COxnProgress::kStyleText | oxnvault::COxnProgress::kStyleBar | oxnvault::COxnProgress::kStyleCancel;
    if (FAILED(progress->Open(caption, text, 0, total, 0, kEveryPart))) return nullptr;
    return progress;
}

}  // namespace

HRESULT COxnBatchGet::Run(LONG hWnd, IOxnGetOpCallback* callback) {
    if (!built_ || ran_) return E_UNEXPECTED;
    ran_ = true;
    return com::Boundary([&] {
        vaultdb::Database& database = *session_->database;
        // A check-out's one transaction: its locks are read under the write
        // lock and its rows kept only with the copies they name.
        std::unique_ptr<vaultdb::Transaction> transaction;
        lockReader_ = std::make_unique<vaultdb::LockReader>(database);
        if (checkOut_) {
            transaction = std::make_unique<vaultdb::Transaction>(database);
            CheckDatabase(database, transaction->Begin());
            history_ = std::make_unique<vaultdb::HistoryWriter>(database);
            rights_ = std::make_unique<vennacle::UserRightsReader>(database);
        }
        told_ = callback;
        confirm_ = CComQIPtr<TavroskClientLib::IConfirmReplace>(callback);
        const LONG total = static_cast<LONG>(tree_.size());
        bool cancelled = false;
        // A callback that shows the run itself answers IOxnGetOpCallback3
        // (its totals); for any other the vault shows the run in its own
        // window, whose Cancel stops it between two files.
        CComPtr<IOxnProgress> shown;
        if (total > 0 && !CComQIPtr<IOxnGetOpCallback3>(callback)) shown = OpenOwnProgress(hWnd, checkOut_, total);
        if (told_) Told(told_->BeginPhase(kPhaseFiles, total));
        for (LONG i = 0; i < total && !cancelled && SUCCEEDED(callbackFailure_); ++i) {
            const TreeFile& file = tree_[i];
            ResultEntry entry{{}, file.fileId, file.folderId};
            std::u16string message;
            // A name from the vault that the view cannot hold refuses its file
            // only; the rest of the batch goes on.
            const HRESULT named =
                oxnvault::BuildViewFilePath(session_->viewPath, file.folderVaultPath, file.name, entry.path, message);
            if (shown) {
                const CComBSTR text(SUCCEEDED(named) ? entry.path.c_str() : (file.folderVaultPath + file.name).c_str());
                if (shown->StepText(text, 1) == S_FALSE) {
                    cancelled = true;
                    break;
                }
            }
            if (told_) {
                CComBSTR text(SUCCEEDED(named) ? entry.path.c_str() : (file.folderVaultPath + file.name).c_str());
                VARIANT_BOOL goOn = VARIANT_TRUE;
                if (!Told(told_->Step(kPhaseFiles, text, i, &goOn))) break;
                if (goOn == VARIANT_FALSE) {
                    cancelled = true;
                    break;
                }
            }
            if (FAILED(named)) {
                if (!ReportProblem(entry, named, message)) cancelled = true;
                continue;
            }
            const HRESULT hr = GetOne(file, entry, message);
            if (hr == kCancelled) {
                cancelled = true;
                break;
            }
            if (hr == kListed) {
                if (pending_.size() >= kPlacementBatch && !PlacePending()) cancelled = true;
                continue;
            }
            if (SUCCEEDED(hr)) ListDone(entry, nullptr);
            if (hr != S_OK && !ReportProblem(entry, SUCCEEDED(hr) ? E_OXN_FILE_IS_LOCKED : hr, message))
                cancelled = true;
        }
        // What was written is placed, also after a stop: every copy is whole
        // or absent.
        if (!PlacePending()) cancelled = true;
        // The copies left their folders' flushes to the end: one per folder.
        if (!FlushFolders()) cancelled = true;
        if (transaction) {
            // Every copy a lock names is durable now; a cancelled check-out
            // keeps what it did, too.
            winapi::PassStep("check-out copies durable");
            WriteLocks();
            winapi::PassStep("check-out locks written");
            CheckDatabase(database, transaction->Commit());
            winapi::PassStep("check-out committed");
        }
        if (told_) Told(told_->EndPhase(kPhaseFiles));
        if (told_) {
            if (CComQIPtr<IOxnGetOpCallback3> totals(told_.GetInterfacePtr()); totals)
                Told(totals->SetTotals(static_cast<LONG>(done_.size()), static_cast<LONG>(problems_.size()), total));
        }
        told_ = nullptr;
        confirm_ = nullptr;
        if (FAILED(callbackFailure_))
            gvRaiseComError(callbackFailure_, u"The get stopped: the caller could not take its progress.");
        if (cancelled) gvRaiseComError(E_OXN_CANCELLED_BY_USER, u"The get was cancelled.");
        return S_OK;
    });
}

bool COxnBatchGet::Told(HRESULT hr) {
    if (SUCCEEDED(hr)) return true;
    // The first failure stops the run; the callback is not called again.
    if (SUCCEEDED(callbackFailure_)) callbackFailure_ = hr;
    told_ = nullptr;
    return false;
}

bool COxnBatchGet::ReportProblem(const ResultEntry& entry, HRESULT hr, const std::u16string& message) {
    problems_.push_back(entry);
    if (!told_) return SUCCEEDED(callbackFailure_);
    CComBSTR bsPath(entry.path.c_str());
    CComBSTR bsText(message.c_str());
    VARIANT_BOOL goOn = VARIANT_TRUE;
    if (!Told(told_->FileMessage(entry.fileId, bsPath, hr, bsText, &goOn))) return false;
    return goOn != VARIANT_FALSE;
}

bool COxnBatchGet::PlacePending() {
    std::vector<PendingCopy> pending = std::move(pending_);
    pending_.clear();
    if (pending.empty()) return true;
    const int flushed = winapi::FlushFileSystem(pending.front().save->fd());
    vaultdb::Database& database = *session_->database;
    const oxnvault::VaultSession& session = *session_;
    // The write lock is held from the reads of the check-outs to the last
    // rename: a check-out or check-in of another process waits for it. A
    // check-out holds it already for its whole run.
    vaultdb::Transaction placing(database);
    if (!checkOut_ && flushed == 0) CheckDatabase(database, placing.Begin());
    // The problems are told once the write lock is let go: the callback may
    // show them and wait for the user.
    struct Problem {
        const oxnvault::ResultEntry* entry;
        HRESULT hr;
        const char16_t* message;
    };
    std::vector<Problem> problems;
    for (PendingCopy& copy : pending) {
        // A file checked out in this view since the tree was read keeps its
        // local copy. A check-out's own locks were read under its write lock
        // already.
        if (flushed == 0 && !copy.lockFor && !copy.replaceConfirmed) {
            vaultdb::DocumentLock lock;
            const HRESULT hr = lockReader_->ReadCovering(copy.entry.fileId, session.userId, session.viewGuidText, lock);
            CheckDatabase(database, hr);
            struct stat status {};
            if (hr == S_OK && lock.HeldIn(session.viewGuidText) &&
                ::stat(winapi::ToPosixPath(copy.entry.path).c_str(), &status) == 0) {
                copy.save->Rollback();
                ListDone(copy.entry, nullptr);
                problems.push_back({&copy.entry, E_OXN_FILE_IS_LOCKED,
                                    u"The file was checked out in this view meanwhile; its local copy is kept."});
                continue;
            }
        }
        // Unflushed contents are never placed: their saves are abandoned.
        const int result = flushed != 0 ? flushed : copy.save->Commit();
        if (result == 0) {
            foldersToFlush_[copy.folder].push_back(done_.size());
            ListDone(copy.entry, copy.lockFor);
        } else {
            problems.push_back({&copy.entry, oxnvault::HresultOfFileError(result),
                                u"The file could not be written into the view folder."});
        }
    }
    // Nothing was written to the vault: the write lock goes.
    if (placing.Active()) CheckDatabase(database, placing.Rollback());
    bool goOn = true;
    for (const Problem& problem : problems)
        if (!ReportProblem(*problem.entry, problem.hr, problem.message)) goOn = false;
    return goOn;
}

void COxnBatchGet::ListDone(const ResultEntry& entry, const TreeFile* lockFor) {
    done_.push_back(entry);
    doneLocks_.push_back(lockFor);
}

void COxnBatchGet::WriteLocks() {
    vaultdb::Database& database = *session_->database;
    const oxnvault::VaultSession& session = *session_;
    const double now = oxnvault::NowUtcDate();
    for (size_t i = 0; i < done_.size(); ++i) {
        const TreeFile* file = doneLocks_[i];
        if (!file) continue;
        if (!lockInsert_)
            CheckDatabase(database, database.Prepare("INSERT INTO locks (document_id, user_id, view_guid, computer, "
                                                     "locked_path, locked_utc) VALUES (?, ?, ?, ?, ?, ?)",
                                                     lockInsert_));
        vaultdb::ResetAtScopeEnd reset(*lockInsert_);
        lockInsert_->BindInt32(1, file->fileId);
        lockInsert_->BindInt32(2, session.userId);
        lockInsert_->BindText(3, session.viewGuidText);
        lockInsert_->BindText(4, session.computer);
        lockInsert_->BindText(5, done_[i].path);
        lockInsert_->BindDouble(6, now);
        CheckDatabase(database, lockInsert_->Execute());
        CheckDatabase(database, history_->Write({.action = vaultdb::kHistoryCheckOut,
                                                 .objectType = file->docType,
                                                 .objectId = file->fileId,
                                                 .version = file->version,
                                                 .userId = session.userId,
                                                 .timeUtc = now,
                                                 .comment = u""}));
    }
}

bool COxnBatchGet::FlushFolders() {
    std::map<std::string, std::vector<size_t>> folders = std::move(foldersToFlush_);
    foldersToFlush_.clear();
    std::vector<bool> lost(done_.size(), false);
    std::vector<std::pair<ResultEntry, int>> failed;
    for (const auto& [folder, copies] : folders) {
        const int result = winapi::FlushFolder(folder);
        if (result == 0) continue;
        // The copies are in place but may not survive a power cut: not done.
        for (size_t index : copies) {
            lost[index] = true;
            failed.emplace_back(done_[index], result);
        }
    }
    if (failed.empty()) return true;
    std::vector<ResultEntry> kept;
    std::vector<const TreeFile*> keptLocks;
    for (size_t i = 0; i < done_.size(); ++i)
        if (!lost[i]) {
            kept.push_back(std::move(done_[i]));
            keptLocks.push_back(doneLocks_[i]);
        }
    done_ = std::move(kept);
    doneLocks_ = std::move(keptLocks);
    bool goOn = true;
    for (const auto& [entry, result] : failed)
        if (goOn && !ReportProblem(entry, oxnvault::HresultOfFileError(result),
                                   u"The file was written into the view folder, but its folder could not be flushed "
                                   u"to disk: the copy may not survive a power cut."))
            goOn = false;
    return goOn;
}

namespace {

// The refusal of a check-out of a file whose (own or item's) lock is held by
// someone else or in another view.
HRESULT LockedElsewhere(const vaultdb::DocumentLock& lock, const oxnvault::VaultSession& session,
                        std::u16string& message) {
    const bool mine = lock.userId == session.userId;
    if (lock.coveringItemId != 0)
        message = mine ? u"The file belongs to an item checked out by you in another view."
                       : u"The file belongs to an item checked out by another user.";
    else
        message =
            mine ? u"The file is checked out by you in another view." : u"The file is checked out by another user.";
    return mine ? E_OXN_LOCKED_IN_OTHER_FOLDER : E_OXN_LOCKED_BY_ANOTHER_USER;
}

}  // namespace

HRESULT COxnBatchGet::GetOne(const TreeFile& file, const ResultEntry& entry, std::u16string& message) {
    const std::u16string& path = entry.path;
    if (!file.versionFound) {
        message = u"The vault has no such version of the file.";
        return E_OXN_FILE_NOT_FOUND;
    }
    const oxnvault::VaultSession& session = *session_;
    const bool lockIt = checkOut_ && file.selected;
    // A file that an item checked out here covers holds the user's work as
    // much as one checked out itself.
    const bool lockedHere = file.lock.HeldBy(session.userId, session.viewGuidText);
    // Checked out in this view by anyone - this user or another vault user
    // in the same view folder: the local copy is that user's work.
    const bool workHere = file.lock.HeldIn(session.viewGuidText);
    // An item's files come with its check-out: a file that another check-out
    // of an item covers is that check-out's, as the item is, and a check-out
    // here does not take it - whether the file was named or came with an item.
    const bool coveredElsewhere = file.lock.coveringItemId != 0 && !lockedHere;
    if ((lockIt || (checkOut_ && coveredElsewhere)) && file.lock.userId != 0 && !lockedHere)
        return LockedElsewhere(file.lock, session, message);
    struct stat status {};
    const std::string posixPath = winapi::ToPosixPath(path);
    bool replaceConfirmed = false;
    if (workHere && ::stat(posixPath.c_str(), &status) == 0) {
        if (lockIt && lockedHere) return S_OK;  // checked out here already, its copy kept
        switch (AskReplace(path)) {
        case Replace::kCancel:
            return kCancelled;
        case Replace::kNo:
            message = file.lock.coveringItemId != 0
                          ? u"The file belongs to an item checked out in this view; its local copy is kept."
                          : u"The file is checked out in this view; its local copy is kept.";
            return S_FALSE;
        case Replace::kYes:
            replaceConfirmed = true;
            break;
        }
    }
    if (!lockIt) return WriteLocalCopy(file, entry, nullptr, replaceConfirmed, message);

    // The lock as it is now, under the check-out's write lock: another client
    // may have taken it (or the item that covers the file) since the tree was
    // built.
    vaultdb::Database& database = *session.database;
    vaultdb::DocumentLock lock;
    HRESULT hr = lockReader_->ReadCovering(file.fileId, session.userId, session.viewGuidText, lock);
    CheckDatabase(database, hr);
    const bool locked = hr == S_OK;
    if (locked && !lock.HeldBy(session.userId, session.viewGuidText)) return LockedElsewhere(lock, session, message);
    if (!locked) {
        // The user's rights decide, whatever the caller asks.
        hr = rights_->Check(session.userId, file.docType, file.fileId, BellquistLib::UserRight_Write);
        if (hr == E_OXN_PERMISSION_DENIED) {
            message = vennacle::PermissionDeniedText();
            return hr;
        }
        CheckDatabase(database, hr);
    }
    // The lock is written once the copy is durable (WriteLocks); a copy that
    // fails takes no lock.
    return WriteLocalCopy(file, entry, locked ? nullptr : &file, replaceConfirmed, message);
}

COxnBatchGet::Replace COxnBatchGet::AskReplace(const std::u16string& path) {
    if (!confirm_) return Replace::kNo;
    CComBSTR filePath(path.c_str());
    VARIANT_BOOL replace = VARIANT_FALSE;
    const HRESULT hr = confirm_->ConfirmReplace(filePath, &replace);
    if (FAILED(hr)) gvRaiseFailedCall(hr, u"Whether to replace a checked-out local file could not be asked.");
    if (hr == S_FALSE) return Replace::kCancel;
    return replace != VARIANT_FALSE ? Replace::kYes : Replace::kNo;
}

HRESULT COxnBatchGet::WriteLocalCopy(const TreeFile& file, const ResultEntry& entry, const TreeFile* lockFor,
                                     bool replaceConfirmed, std::u16string& message) {
    const oxnvault::StoredVersion version{file.fileId, file.docType, file.version, file.modifiedUtc, file.hasContents};
    std::unique_ptr<winapi::SaveFile> save;
    const HRESULT hr = oxnvault::WriteVersionBeside(*session_->database, version, session_->viewPath, entry.path, false,
                                                    save, message);
    if (hr == S_FALSE) {
        // An item's version has no file: nothing to copy, its lock needs none.
        if (!lockFor) return S_OK;
        ListDone(entry, lockFor);
        return kListed;
    }
    if (hr != S_OK) return hr;
    const std::filesystem::path target(winapi::ToPosixPath(entry.path));
    pending_.push_back({std::move(save), entry, target.parent_path().string(), lockFor, replaceConfirmed});
    return kListed;
}

namespace oxnvault {

HRESULT CreateBatchGet(const std::shared_ptr<VaultSession>& session, IDispatch** utility) {
    if (!utility) return E_POINTER;
    *utility = nullptr;
    CComObject<COxnBatchGet>* object = nullptr;
    const HRESULT hr = CComObject<COxnBatchGet>::CreateInstance(&object);
    if (FAILED(hr)) return hr;
    object->SetSession(session);
    object->AddRef();
    *utility = static_cast<IOxnBatchGet*>(object);
    return S_OK;
}

}  // namespace oxnvault
