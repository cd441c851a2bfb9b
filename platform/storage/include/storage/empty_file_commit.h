// Filling a compound file that holds (next to) nothing yet with many streams,
// committed in one pass: a new file's whole content is laid out straight
// from the streams' names and sizes and their bytes asked for as the file
// reaches them, without an element made in memory for each stream and a
// commit that then describes every one of them, nor every stream's bytes
// held at once.
#pragma once

#include "storage/storage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace storage {

// A stream to add: the storages on its path below the root, outermost first
// (made where missing, with the current time as storages are made), its
// name, and its size in bytes. Nothing is owned.
struct NewStream {
    std::span<const std::u16string_view> storages;
    std::u16string_view name;
    uint64_t size = 0;
};

// Appends the bytes of the stream at `index` of the streams given to
// `bytes`: exactly its size. Asked for each stream that is not empty, once,
// in the order the file holds them (not the order given), while the file is
// written: a stream's bytes need to exist only while it is asked for. A
// failure ends the commit with it.
using NewStreamBytes = std::function<HRESULT(size_t index, std::vector<uint8_t>& bytes)>;

// Adds `streams` to the root storage `root` (opened by this library for
// writing), their bytes from `writeBytes`, and commits the root, as
// CreateStorage, CreateStream, Write and
// the root's Commit would - in one pass, when the file holds next to nothing:
// its committed directory fits one sector (a new file's does), and the root
// holds no element, committed or not, but streams named in `kept`, which
// stay as they are. In transacted mode the commit is the root's whole
// transaction: the changes made before go with it.
//
// S_OK: added and committed; the elements opened before the call are gone
// (STG_E_REVERTED), as after a Revert, and the file reads its directory as
// it is asked for, as after an open.
// S_FALSE: nothing done, as the file is not such a file, an element below
// the root is open, or `root` is not the root storage of a file of this
// library open for writing: the caller adds the streams the ordinary way.
// STG_E_FILEALREADYEXISTS when two of the streams (or storages on their
// paths, or a kept stream) have one name by the format's comparison, and
// STG_E_INVALIDNAME for a name no element may have: nothing done.
// Other failures (STG_E_MEDIUMFULL, STG_E_WRITEFAULT, STG_E_READFAULT,
// STG_E_INSUFFICIENTMEMORY, a failure of `writeBytes`, E_UNEXPECTED when it
// appended other than a stream's size): the file and the root's elements
// are as they were - except when only the final flush to disk failed, where the streams
// are in place as for S_OK and the error says they may not be on disk yet.
// The crash order is the commit's: the file holds its old content whole
// until the header naming the new one is written, after the new content
// is on disk.
// Cost: a sort of the names and one pass over the bytes, appended by
// `writeBytes` straight into a buffer written in large pieces (about 1 MiB),
// two fdatasync calls.
HRESULT CommitStreamsIntoEmptyRoot(IStorage* root, std::span<const NewStream> streams, const NewStreamBytes& writeBytes,
                                   std::span<const std::u16string_view> kept);

// S_OK when CommitStreamsIntoEmptyRoot would write `root`'s file in one pass
// (S_FALSE when it would do nothing), without writing: a caller that would
// prepare much for it asks first. A failure to read the root's children.
// Cost: nothing for a file whose directory takes more than one sector, else
// a read of the root's children.
HRESULT CanCommitStreamsIntoEmptyRoot(IStorage* root, std::span<const std::u16string_view> kept);

}  // namespace storage
