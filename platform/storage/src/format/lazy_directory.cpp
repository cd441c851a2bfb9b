#include "format/lazy_directory.h"

#include "format/constants.h"
#include "format/element_name.h"
#include "format/stream_content.h"
#include "winapi/errors.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace storage::format {

HRESULT LazyDirectory::Entry(const FileLayout& layout, uint32_t id, const DirectoryEntry** entry) const {
    if (id >= layout.entries.size()) {
        return STG_E_DOCFILECORRUPT;
    }
    return layout.entries.Read(id, entry);
}

HRESULT LazyDirectory::WalkChain(FileLayout& layout, bool mini, uint32_t start, std::vector<uint32_t>* chain) {
    std::vector<bool>& taken = mini ? layout.miniSectorTaken : layout.sectorTaken;
    // Ids past the table or past what exists are damage, as are the special
    // values, all of which lie above any limit.
    const size_t limit = std::min(taken.size(), mini ? layout.miniFat.size() : layout.fat.size());
    for (uint32_t unit = start; unit != kEndOfChain;) {
        if (unit >= limit || taken[unit]) {
            return STG_E_DOCFILECORRUPT;  // Out of range, a cycle, or a unit of another chain.
        }
        taken[unit] = true;
        chain->push_back(unit);
        if (mini) {
            const uint32_t* next = nullptr;
            if (const HRESULT hr = layout.miniFat.Read(unit, &next); FAILED(hr)) {
                return hr;
            }
            unit = *next;
        } else {
            unit = layout.fat[unit];
        }
    }
    return S_OK;
}

HRESULT LazyDirectory::Attach(FileLayout& layout, Element& storage, uint32_t id, const DirectoryEntry& entry,
                              Element** child) {
    const auto type = static_cast<ElementType>(entry.type);
    if (type != ElementType::Storage && type != ElementType::Stream) {
        return STG_E_DOCFILECORRUPT;  // A second root, or no known type.
    }
    std::u16string name;
    if (!entry.DecodeName(&name) || layout.entryTaken[id]) {
        return STG_E_DOCFILECORRUPT;
    }
    auto element = std::make_unique<Element>(type, std::move(name));
    element->SetClsid(entry.clsid);
    element->SetStateBits(entry.stateBits);
    element->SetCreationTime(entry.creationTime);
    element->SetModifiedTime(entry.modifiedTime);
    if (type == ElementType::Stream) {
        const uint64_t size = layout.StreamSize(entry);
        if (size > kMaxStreamSize) {
            return STG_E_DOCFILECORRUPT;
        }
        if (size > 0) {
            const bool mini = size < kMiniStreamCutoff;
            const uint64_t unit = mini ? kMiniSectorSize : layout.SectorSize();
            chainScratch_.clear();
            if (const HRESULT hr = WalkChain(layout, mini, entry.startSector, &chainScratch_); FAILED(hr)) {
                return hr;
            }
            if (chainScratch_.size() < (size + unit - 1) / unit) {
                return STG_E_DOCFILECORRUPT;
            }
            const uint32_t index = layout.image->AddStream(mini, chainScratch_);
            element->MutableContent() = StreamContent(layout.image, index, size);
        }
    } else {
        element->SetChildSource(this);
    }
    if (FAILED(storage.AttachRead(std::move(element), id, child))) {
        return STG_E_DOCFILECORRUPT;  // Two siblings of the same name.
    }
    layout.entryTaken[id] = true;
    return S_OK;
}

HRESULT LazyDirectory::FindChild(Element& storage, std::u16string_view name, Element** child) {
    *child = nullptr;
    FileLayout* layout = tree_.Layout();
    if (layout == nullptr) {
        return E_UNEXPECTED;
    }
    try {
        const DirectoryEntry* self = nullptr;
        if (const HRESULT hr = Entry(*layout, storage.EntryId(), &self); FAILED(hr)) {
            return hr;
        }
        // Down the sibling tree by the format's order. Where that order does
        // not lead to the name (a tree another writer left out of order, an
        // unallocated entry on the way), every child is read instead.
        // A path through more entries than the directory holds passes one
        // twice: a cycle. (Counted, not collected: no allocation a lookup.)
        size_t steps = 0;
        std::u16string atName;
        for (uint32_t at = self->child; at != kNoEntry;) {
            const DirectoryEntry* entry = nullptr;
            if (const HRESULT hr = Entry(*layout, at, &entry); FAILED(hr)) {
                return hr;
            }
            if (++steps > layout->entries.size()) {
                return STG_E_DOCFILECORRUPT;  // A cycle.
            }
            if (entry->type == static_cast<uint8_t>(ElementType::Unallocated) || !entry->DecodeName(&atName)) {
                break;
            }
            const int order = CompareElementNames(name, atName);
            if (order == 0) {
                return Attach(*layout, storage, at, *entry, child);
            }
            at = order < 0 ? entry->left : entry->right;
        }
        if (const HRESULT hr = storage.LoadChildren(); FAILED(hr)) {
            return hr;
        }
        return storage.FindChild(name, child);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

HRESULT LazyDirectory::LoadChildren(Element& storage) {
    FileLayout* layout = tree_.Layout();
    if (layout == nullptr) {
        return E_UNEXPECTED;
    }
    try {
        const DirectoryEntry* self = nullptr;
        if (const HRESULT hr = Entry(*layout, storage.EntryId(), &self); FAILED(hr)) {
            return hr;
        }
        // Entries by id: the children found by name before (in the tree
        // already), and those this walk passed.
        std::vector<bool> attached(layout->entries.size(), false);
        for (const auto& entry : storage.AttachedChildren()) {
            if (entry.second->EntryId() < attached.size()) {
                attached[entry.second->EntryId()] = true;
            }
        }
        std::vector<bool> passed(layout->entries.size(), false);
        std::vector<uint32_t> pending{self->child};
        std::vector<uint32_t> found;
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id == kNoEntry) {
                continue;
            }
            const DirectoryEntry* read = nullptr;
            if (const HRESULT hr = Entry(*layout, id, &read); FAILED(hr)) {
                return hr;
            }
            if (passed[id]) {
                return STG_E_DOCFILECORRUPT;  // A cycle.
            }
            passed[id] = true;
            const DirectoryEntry entry = *read;
            pending.push_back(entry.right);
            pending.push_back(entry.left);
            if (attached[id]) {
                continue;
            }
            if (entry.type == static_cast<uint8_t>(ElementType::Unallocated)) {
                // Holds nothing; its sibling links are followed all the same,
                // and no other tree may reach it.
                if (layout->entryTaken[id]) {
                    return STG_E_DOCFILECORRUPT;
                }
                layout->entryTaken[id] = true;
                continue;
            }
            found.push_back(id);
        }
        // Made in the order of their entries, which is the order they were
        // made in (or given to the writer in): their users mostly go through
        // them in that order again, and find them side by side in memory.
        std::sort(found.begin(), found.end());
        for (const uint32_t id : found) {
            const DirectoryEntry* read = nullptr;
            if (const HRESULT hr = Entry(*layout, id, &read); FAILED(hr)) {
                return hr;
            }
            const DirectoryEntry entry = *read;
            Element* child = nullptr;
            if (const HRESULT hr = Attach(*layout, storage, id, entry, &child); FAILED(hr)) {
                return hr;
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

}  // namespace storage::format
