// Reading many small streams of one storage by name in one call: each is
// looked up and read as OpenStream and Read would, without a stream object
// made and released for each, with the next names' lookups started ahead
// (the children of a large storage lie far apart in memory, so that a
// lookup waits for memory as a rule). For a caller that reads thousands of
// streams side by side, and for one that looks names up one at a time, a
// hint to start the next lookup early.
#pragma once

#include "storage/storage.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace storage {

// What ReadChildStreams tells of one name: its index in `names`, S_OK with
// the stream's whole content in `bytes` (valid during the call only),
// STG_E_FILENOTFOUND when `storage` holds no stream of that name (a storage
// of that name included), STG_E_ACCESSDENIED when that stream is open,
// STG_E_INVALIDNAME for a name no element may have, or the read's failure
// (STG_E_READFAULT, STG_E_INSUFFICIENTMEMORY). It returns S_OK to go on,
// S_FALSE to go on past the next name, which is then neither looked up nor
// told (a name whose stream matters only when this one's is there), anything
// else to end the call with that result. It must not change `storage` or
// anything below it.
using ChildStreamRead = std::function<HRESULT(size_t index, HRESULT found, std::span<const uint8_t> bytes)>;

// Calls `each` for every name of `names`, in their order (but those it asks
// to pass), with the content of the stream of that name directly below
// `storage` (a storage of this library). S_OK when `each` went through the
// names, else `each`'s own failure, STG_E_REVERTED for a storage no longer valid, STG_E_ACCESSDENIED
// for one not open for reading, E_NOINTERFACE for a storage of another
// library (`each` not called).
// Cost: a lookup a name, as OpenStream's, and the bytes read.
HRESULT ReadChildStreams(IStorage* storage, std::span<const std::u16string_view> names, const ChildStreamRead& each);

}  // namespace storage
