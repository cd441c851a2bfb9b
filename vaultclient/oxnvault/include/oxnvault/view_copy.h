// A document version copied from the vault's archive into a view folder:
// the one copy the vault's gets use (the batch get, the item operations).
//
// The copy replaces the local file whole (written beside it, renamed over)
// and carries the version's stored time as its last-write time, so that the
// local version rule finds the version it holds.
#pragma once

#include "winapi/types.h"

#include <memory>
#include <string>
#include <string_view>

namespace vaultdb {
class Database;
}

namespace winapi {
class SaveFile;
}

namespace oxnvault {

// The path of a vault file in a view folder: `viewPath` (the view's local
// folder in the system's path form, with or without a trailing separator),
// the folder's vault path ("\A\B\", folders.vault_path) and the file name (an
// empty name: the folder itself, with a trailing separator). The names come
// from the vault database and are trusted no further than the vault's name
// rules: every folder of the vault path and the file name must be a name the
// vault accepts (vaultdb::CheckVaultName: not "." or "..", no separator or
// control character, ...) or one the vault makes itself (the items folder
// "\<items>\" at the top, an item's name followed by the item extension),
// and the path must stay below the view folder.
// S_OK with `path`; else E_OXN_INVALID_NAME with a text for the user in
// `message`, `path` empty.
HRESULT BuildViewFilePath(std::u16string_view viewPath, std::u16string_view folderVaultPath,
                          std::u16string_view fileName, std::u16string& path, std::u16string& message);

// BuildViewFilePath for callers that refuse the whole call over a name the
// view cannot hold: the refusal is raised as a COM error with its text.
std::u16string ViewFilePath(std::u16string_view viewPath, std::u16string_view folderVaultPath,
                            std::u16string_view fileName);

// One version of a document as the vault stores it.
struct StoredVersion {
    LONG documentId = 0;
    LONG docType = 0;  // 4 item, 6 file
    LONG version = 0;
    double modifiedUtc = 0;    // the version's stored time (automation DATE, UTC)
    bool hasContents = false;  // the version has an archive file
};

// Writes the contents of `version` into a new file beside `path`, with the
// version's stored time: S_OK with `copy` holding that file, not yet placed
// (copy->Commit() places it; with `durableNow` false the caller flushes
// content and folder itself, see winapi::SaveFile::Options). S_FALSE, `copy`
// null, for an item's version without contents: items have no file of their
// own. Else the failure with a text for the user in `message`:
// E_OXN_FILE_NOT_FOUND when the archive holds no contents for the version,
// HRESULT_FROM_WIN32(ERROR_DISK_FULL), E_ACCESSDENIED or
// HRESULT_FROM_WIN32(ERROR_WRITE_FAULT) when the file system refuses.
//
// `path` lies below the view folder `viewPath` (as BuildViewFilePath makes
// it; E_OXN_INVALID_NAME otherwise). The folders between are made, or opened
// without following a symbolic link: nothing is written through a folder of
// the view that is a symbolic link (E_OXN_COULD_NOT_CREATE_LOCAL_FOLDER), as
// it may lead anywhere out of the view. The view folder itself is taken as
// the user chose it. The first write of a process into a folder removes the
// temporary files that killed gets left there (winapi::SweepDeadSaves).
HRESULT WriteVersionBeside(vaultdb::Database& database, const StoredVersion& version, std::u16string_view viewPath,
                           const std::u16string& path, bool durableNow, std::unique_ptr<winapi::SaveFile>& copy,
                           std::u16string& message);

// WriteVersionBeside, placed at once and durable: S_OK when `path` holds the
// version, S_FALSE for an item's version without contents (nothing is
// written), or the failure with `message`. `path` is as it was unless only
// the last flush of its folder failed: the version is in place then, but may
// not survive a power cut, and the failure says so.
HRESULT CopyVersionToView(vaultdb::Database& database, const StoredVersion& version, std::u16string_view viewPath,
                          const std::u16string& path, std::u16string& message);

// The code of a failed file-system call (an errno value) as the vault's
// gets report it: disk full, access denied, else a write fault.
HRESULT HresultOfFileError(int error);

}  // namespace oxnvault
