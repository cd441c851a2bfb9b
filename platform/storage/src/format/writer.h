// Writing a Tree as a complete, compact compound file, and writing a whole
// new content given by its names and bytes in place of a file's committed
// one.
#pragma once

#include "format/tree.h"
#include "winapi/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace storage::format {

// Writes `tree` as a whole compound file of major version 3 (512-byte
// sectors) or 4 (4096-byte sectors) into `descriptor`, from offset 0, and
// cuts the file to the written size. The file is compact: no free sectors,
// streams below 4096 bytes in the mini stream and the rest in contiguous
// regular sectors, each storage's children in a balanced red-black tree in
// the format's order, DIFAT sectors only beyond 109 FAT sectors. Nothing is
// synchronised to disk: callers that replace a file with this one call fsync
// before they rename it.
//
// Streams still unchanged from a source file are copied from it in chunks;
// nothing holds a whole stream in memory. The descriptor must not be the one
// the tree is read from (write a new file, then replace the old one).
//
// Results: S_OK; STG_E_INVALIDPARAMETER for a version other than 3 or 4;
// STG_E_MEDIUMFULL when the disk is full or the tree does not fit the
// version's limits (a version 3 stream of 4 GiB or more, more sectors than
// sector ids); STG_E_WRITEFAULT when writing fails; STG_E_READFAULT when a
// source stream cannot be read; STG_E_INSUFFICIENTMEMORY. After a failure the
// file's content is undefined.
// Cost: one pass over the tree and the stream bytes; the writes are large
// (a buffer of about 1 MiB), each one a pwrite that the write hook sees.
HRESULT WriteCompoundFile(int descriptor, const Tree& tree, uint16_t majorVersion);

// Appends the bytes of the outline's stream whose `source` is given to
// `bytes`: exactly its `size` bytes. A failure ends the write with it.
using StreamBytesWriter = std::function<HRESULT(size_t source, std::vector<uint8_t>& bytes)>;

// One storage or stream of a ContentOutline. Its bytes are `content` when
// set (a stream of a tree), else `size` bytes that the outline's
// `writeBytes` appends when the writer reaches them; storages hold neither.
// The fields the format keeps only for storages (CLSID, state bits, times)
// are written as DescribeElement writes them: zeros for streams.
struct OutlineElement {
    ElementType type = ElementType::Stream;  // Storage or Stream.
    std::u16string_view name;                // A valid element name; not owned.
    uint32_t parent = kNoEntry;              // The index of its storage in the outline; kNoEntry: the root.
    GUID clsid{};
    uint32_t stateBits = 0;
    uint64_t creationTime = 0;
    uint64_t modifiedTime = 0;
    const StreamContent* content = nullptr;  // Not owned.
    uint64_t size = 0;                       // Without `content`: the stream's size,
    size_t source = 0;                       // and what `writeBytes` is asked for.
};

// A whole content by its names and bytes: the root's own fields and every
// element below it, in any order (each storage's children are put in the
// format's order by the writer). `writeBytes` gives the bytes of the streams
// without `content`, each one not empty asked for once, in the order the
// file holds them: those below the mini stream's cut-off in the order of
// `elements`, then the others in that order.
struct ContentOutline {
    GUID rootClsid{};
    uint32_t rootStateBits = 0;
    uint64_t rootModifiedTime = 0;
    std::vector<OutlineElement> elements;
    StreamBytesWriter writeBytes;
};

// Writes `outline` as the whole new content of the compound file open as
// `descriptor`, whose committed content lies in sectors below `firstSector`
// (they become free sectors of the new content), laid out as
// WriteCompoundFile lays out a file from `firstSector` on. The crash order of
// an in-place commit (in_place_commit.h): everything but the header is
// written past the committed content and synchronised first; then the
// header, which makes the new content the file's, and a second
// synchronisation. After a failure before the header's write the file holds
// its committed content (the sectors written past it belong to nothing);
// so after a failure of `writeBytes`, which ends the write with its error,
// and E_UNEXPECTED when it appended other than a stream's size. After a
// failure in the final synchronisation the new content is in place and
// the error says it may not be on disk yet.
//
// `majorVersion` gives the file's version and so its sector size (3 or 4, as the file
// has). Results as WriteCompoundFile's, and STG_E_FILEALREADYEXISTS (nothing
// written) when two children of one storage have the same name by the
// format's comparison, STG_E_INVALIDPARAMETER for an element whose parent
// is not a storage of the outline.
// Cost: one sort of each storage's children and one pass over the bytes,
// appended by `writeBytes` straight into the writer's buffer: large writes
// (about 1 MiB each, a stream larger than that in one), two fdatasync calls.
// *headerWritten tells whether the header was written (the new content is
// the file's), whatever the result.
HRESULT WriteOutlineInPlace(int descriptor, uint32_t firstSector, const ContentOutline& outline, uint16_t majorVersion,
                            bool* headerWritten);

}  // namespace storage::format
