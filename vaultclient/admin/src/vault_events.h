// The vault events of the admin tool's changes: the programs of this session
// that show the vault (open explorers) are told which folders' items
// changed, as every other writer tells them - through the notification
// server, in process, as the item server posts its own changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vaultadmin {

// Posts "the items of the folder changed" for each of `folderIds` (each
// once) of the vault `vaultName`, with no sender: no program of the session
// made the change. Returns an empty text when posted, or when the
// notification server is not registered (then no program can listen), else
// what failed: the change stays made, only the open programs miss it.
std::string PostItemsChanged(const std::u16string& vaultName, const std::vector<int32_t>& folderIds);

}  // namespace vaultadmin
