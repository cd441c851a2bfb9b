// The digest of a file's contents (SHA-256, libcrypto's), read as a stream:
// comparing two contents costs a fixed amount of memory, whatever their size.
#pragma once

#include "winapi/types.h"

#include <array>
#include <cstdint>

namespace vaultdb {

using ContentDigest = std::array<uint8_t, 32>;

// The digest of what `fd` holds from its current offset to its end, read
// 64 KiB at a time (the offset ends at the end). S_OK, or VDB_E_FAIL when a
// read or libcrypto fails.
HRESULT DigestOfContents(int fd, ContentDigest& digest);

}  // namespace vaultdb
