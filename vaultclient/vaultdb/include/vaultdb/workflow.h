// The state a new item starts in: the initial state of the vault's first
// workflow. Every writer that makes items (the admin tool, the client's New
// Item and item generation) takes it from here, so that items start alike
// whoever made them.
#pragma once

#include "winapi/types.h"

#include <cstdint>
#include <optional>

namespace vaultdb {

class Database;

// The initial state of the vault's first workflow (lowest id) into `state`;
// none when the vault has no workflow with an initial state. A failed read
// is returned.
HRESULT FindInitialWorkflowState(Database& database, std::optional<int32_t>& state);

}  // namespace vaultdb
