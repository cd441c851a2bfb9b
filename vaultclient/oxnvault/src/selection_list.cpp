#include "selection_list.h"

#include "com/bstr.h"

#include <cstring>

namespace oxnvault {

using OxnVaultLib::OxnSelectionEntry;

HRESULT COxnSelectionList::AddEntry(const OxnSelectionEntry* entry) {
    if (!entry) return E_POINTER;
    // The record is packed: its fields are copied out, never referenced.
    OxnSelectionEntry copy;
    std::memcpy(&copy, entry, sizeof(copy));
    switch (copy.kind) {
    case OxnVaultLib::kSelectionFile:
    case OxnVaultLib::kSelectionItem:
    case OxnVaultLib::kSelectionItemFolder:
    case OxnVaultLib::kSelectionVault:
        break;
    default:
        return E_INVALIDARG;
    }
    entries_.push_back(Entry{copy.kind, com::BstrText(copy.name), copy.objectId, copy.parentId});
    return S_OK;
}

HRESULT COxnSelectionList::GetCount(LONG* count) {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(entries_.size());
    return S_OK;
}

HRESULT COxnSelectionList::GetEntry(LONG index, LONG* kind, BSTR* name, LONG* objectId, LONG* parentId) {
    if (!kind || !name || !objectId || !parentId) return E_POINTER;
    *name = nullptr;
    if (index < 0 || index >= static_cast<LONG>(entries_.size())) return E_INVALIDARG;
    const Entry& entry = entries_[static_cast<size_t>(index)];
    *name = SysAllocStringLen(entry.name.data(), static_cast<UINT>(entry.name.size()));
    if (!*name) return E_OUTOFMEMORY;
    *kind = entry.kind;
    *objectId = entry.objectId;
    *parentId = entry.parentId;
    return S_OK;
}

}  // namespace oxnvault
