// The children of a file opened lazily (ReadCompoundFile with
// ReadDepth::kLazy), read from its directory as they are asked for: a child
// by name along its storage's sibling tree, or every child of a storage at
// once. Each element is checked as the reader checks a file read whole:
// its type and name, its stream's chain (ids in range, no cycle, long
// enough for the size) and that no entry, sector or mini sector belongs to
// two elements read so far (FileLayout's taken bitmaps, which commits keep
// up to date).
#pragma once

#include "format/element.h"
#include "format/tree.h"
#include "winapi/types.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace storage::format {

class LazyDirectory : public ChildSource {
public:
    // Reads for `tree` (which owns it) through tree.Layout().
    explicit LazyDirectory(Tree& tree) : tree_(tree) {}

    // Cost: the entries on the child's path in the sibling tree (a directory
    // sector read for each not in memory yet) and the child's chain; when
    // the path finds no child, that of LoadChildren.
    HRESULT FindChild(Element& storage, std::u16string_view name, Element** child) override;
    // Cost: every entry of the storage's sibling tree and every chain of
    // its streams.
    HRESULT LoadChildren(Element& storage) override;

private:
    // Entry `id` of the file; STG_E_DOCFILECORRUPT when there is none.
    HRESULT Entry(const FileLayout& layout, uint32_t id, const DirectoryEntry** entry) const;
    // Makes the element of entry `id` and attaches it to `storage`.
    HRESULT Attach(FileLayout& layout, Element& storage, uint32_t id, const DirectoryEntry& entry, Element** child);
    // Walks the chain at `start` through the FAT or the mini FAT, marking its
    // units taken.
    HRESULT WalkChain(FileLayout& layout, bool mini, uint32_t start, std::vector<uint32_t>* chain);

    Tree& tree_;
    std::vector<uint32_t> chainScratch_;
};

}  // namespace storage::format
