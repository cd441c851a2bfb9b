// The vault's folders and documents as objects of their own
// (IOxnVault5::GetVaultObject): read from the vault when they are looked
// up, they answer their paths in the session's view folder.
#pragma once

#include "vault_session.h"

#include "winapi/types.h"

#include <memory>
#include <string>

struct IUnknown;

namespace oxnvault {

// One reference to a new object of `type` (kObjectFile, kObjectFolder) with
// that id, as IOxnVault5::GetVaultObject describes; raises the failures as
// COM errors.
void CreateVaultObject(const std::shared_ptr<VaultSession>& session, LONG type, LONG id, IUnknown** object);

// The path in the view folder of the folder or live document (kObjectFolder,
// kObjectFile) `id`, as GetVaultObject's objects answer it; empty when the
// vault has none. A failure of the database or a name the view cannot hold
// is raised.
std::u16string LocalObjectPath(const std::shared_ptr<VaultSession>& session, LONG type, LONG id);

}  // namespace oxnvault
