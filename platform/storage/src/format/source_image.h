// The reading side of a loaded compound file: its descriptor and the sector
// chains of its streams, checked by the reader, through which the streams of
// a Tree read their unchanged bytes.
#pragma once

#include "format/file.h"
#include "winapi/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace storage::format {

class SourceImage {
public:
    // `sectorShift`: 9 or 12.
    SourceImage(std::shared_ptr<const File> file, unsigned sectorShift);

    // The regular sectors of the mini stream, in order; set before any mini
    // stream is added, and again by every commit that wrote to the file (its
    // sectors never move, so the streams added before read as they did).
    // Forgets the block of the mini stream kept from the file, which the
    // commit may have written over.
    void SetMiniStreamSectors(std::vector<uint32_t> sectors);

    // Records a checked chain (regular sectors, or mini sectors when `mini`)
    // and returns its stream index. Chains are kept for the image's life:
    // each commit adds those of the streams it wrote.
    uint32_t AddStream(bool mini, std::span<const uint32_t> chain);

    // Reads exactly `count` bytes at `offset` of stream `index`; the caller
    // keeps within the stream's size (which its chain covers). Adjacent
    // sectors are read in one call; a mini stream's bytes come from a block
    // of the mini stream kept from the last read of it (see miniBlock_).
    // Bytes past the end of a file whose last sector is cut short read as
    // zeros. STG_E_READFAULT on failure.
    HRESULT ReadStream(uint32_t index, uint64_t offset, void* buffer, size_t count) const;

    // Reads whole regular sectors `sectors` (in order) into `out`, which holds
    // sectors.size() sectors; for the reader's tables.
    HRESULT ReadSectors(const std::vector<uint32_t>& sectors, uint8_t* out) const;

private:
    struct Chain {
        size_t first;  // Index of its first sector in chainSectors_.
        size_t count;
        bool mini;
    };

    uint64_t SectorOffset(uint32_t sector) const { return (static_cast<uint64_t>(sector) + 1) << sectorShift_; }
    // File offset of the start of unit `position` (a sector or a mini sector) of a chain.
    uint64_t UnitOffset(const Chain& chain, size_t position) const;
    HRESULT ReadFile(uint64_t offset, uint8_t* out, size_t count) const;
    HRESULT ReadMiniStream(const Chain& chain, uint64_t offset, uint8_t* out, size_t count) const;
    // Makes miniBlock_ the block of the mini stream holding its byte `at`.
    HRESULT LoadMiniBlock(uint64_t at) const;

    std::shared_ptr<const File> file_;
    unsigned sectorShift_;
    std::vector<uint32_t> miniStreamSectors_;
    std::vector<uint32_t> chainSectors_;  // Every stream's chain, back to back.
    std::vector<Chain> chains_;
    // One block of the mini stream (miniBlockSize_ bytes from
    // miniBlockStart_: kMiniBlockSize, fewer at its end), read whole from
    // the file: small streams lie side by side there, so a reader going
    // through many of them (the item cache's records) takes them from one
    // read of the file per block rather than one each. Empty until read;
    // what the file held when read, which stays so until a commit
    // (SetMiniStreamSectors). The buffer is made at the first read and kept.
    mutable std::unique_ptr<uint8_t[]> miniBlock_;
    mutable uint64_t miniBlockStart_ = 0;
    mutable size_t miniBlockSize_ = 0;
};

}  // namespace storage::format
