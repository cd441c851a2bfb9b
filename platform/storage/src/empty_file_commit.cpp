// CommitStreamsIntoEmptyRoot: the outline of the root's elements and the new
// streams, written by the document in one pass.
#include "storage/empty_file_commit.h"

#include "com/com_ptr.h"
#include "com/method_boundary.h"
#include "compound_document.h"
#include "element_access.h"
#include "element_stat.h"
#include "format/element_name.h"
#include "format/writer.h"
#include "winapi/errors.h"
#include "winapi/system_time.h"

#include <new>
#include <string>
#include <unordered_map>

namespace storage {

namespace {

// Whether the root holds only streams named in `kept`; reads its children
// (few, as the directory fits one sector).
HRESULT HoldsOnlyKept(const format::Element& root, std::span<const std::u16string_view> kept) {
    if (HRESULT hr = root.LoadChildren(); FAILED(hr)) return hr;
    for (const auto& [key, child] : root.AttachedChildren()) {
        bool isKept = false;
        for (const std::u16string_view name : kept)
            if (format::CompareElementNames(name, child->Name()) == 0) isKept = true;
        if (!isKept || !child->IsStream()) return S_FALSE;
    }
    return S_OK;
}

// The outline's storage for each path, made once; found by its parent's
// index (two units) followed by its name's key.
class PathStorages {
public:
    PathStorages(format::ContentOutline& outline, uint64_t now) : outline_(outline), now_(now) {}

    // The index of the storage at the end of `path` (kNoEntry for the root).
    HRESULT Find(std::span<const std::u16string_view> path, uint32_t* index) {
        uint32_t parent = format::kNoEntry;
        for (const std::u16string_view name : path) {
            if (HRESULT hr = format::ValidateElementName(name); FAILED(hr)) return hr;
            key_.assign({static_cast<char16_t>(parent >> 16), static_cast<char16_t>(parent & 0xFFFF)});
            key_ += format::ElementNameKey(name);
            const auto [at, added] = made_.try_emplace(key_, static_cast<uint32_t>(outline_.elements.size()));
            if (added) {
                format::OutlineElement storage;
                storage.type = format::ElementType::Storage;
                storage.name = name;
                storage.parent = parent;
                storage.creationTime = now_;
                storage.modifiedTime = now_;
                outline_.elements.push_back(storage);
            }
            parent = at->second;
        }
        *index = parent;
        return S_OK;
    }

private:
    format::ContentOutline& outline_;
    uint64_t now_;
    std::unordered_map<std::u16string, uint32_t> made_;
    std::u16string key_;
};

// The document of `root` when it may be written in one pass holding only
// `kept` (*hr S_OK), else null (*hr S_FALSE or the failure to tell).
CompoundDocument* EmptyDocument(IStorage* root, std::span<const std::u16string_view> kept, HRESULT* hr) {
    *hr = S_FALSE;
    com::ComPtr<IElementAccess> access(root);
    if (access == nullptr) return nullptr;
    CompoundDocument* document = access->OwningDocument();
    if (document == nullptr || access->ValidElement() != &document->Root() || !document->CanCommitOutline())
        return nullptr;
    *hr = HoldsOnlyKept(document->Root(), kept);
    return *hr == S_OK ? document : nullptr;
}

HRESULT CommitStreams(IStorage* root, std::span<const NewStream> streams, const NewStreamBytes& writeBytes,
                      std::span<const std::u16string_view> kept) {
    HRESULT hr = S_OK;
    CompoundDocument* document = EmptyDocument(root, kept, &hr);
    if (document == nullptr) return hr;
    const format::Element& rootElement = document->Root();

    format::ContentOutline outline;
    outline.rootClsid = rootElement.Clsid();
    outline.rootStateBits = rootElement.StateBits();
    outline.rootModifiedTime = rootElement.ModifiedTime();
    outline.elements.reserve(rootElement.AttachedChildren().size() + streams.size());
    for (const auto& [key, child] : rootElement.AttachedChildren()) {
        format::OutlineElement stream;
        stream.name = child->Name();
        stream.content = &child->Content();
        outline.elements.push_back(stream);
    }
    outline.writeBytes = writeBytes;
    PathStorages storages(outline, FromFileTime(winapi::Now()));
    for (size_t index = 0; index < streams.size(); ++index) {
        const NewStream& given = streams[index];
        hr = format::ValidateElementName(given.name);
        if (FAILED(hr)) return hr;
        format::OutlineElement stream;
        hr = storages.Find(given.storages, &stream.parent);
        if (FAILED(hr)) return hr;
        stream.name = given.name;
        stream.size = given.size;
        stream.source = index;
        outline.elements.push_back(stream);
    }
    return document->CommitOutline(outline);
}

}  // namespace

HRESULT CanCommitStreamsIntoEmptyRoot(IStorage* root, std::span<const std::u16string_view> kept) {
    return com::Boundary([&]() -> HRESULT {
        HRESULT hr = S_OK;
        EmptyDocument(root, kept, &hr);
        return hr;
    });
}

HRESULT CommitStreamsIntoEmptyRoot(IStorage* root, std::span<const NewStream> streams, const NewStreamBytes& writeBytes,
                                   std::span<const std::u16string_view> kept) {
    return com::Boundary([&]() -> HRESULT {
        try {
            return CommitStreams(root, streams, writeBytes, kept);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    });
}

}  // namespace storage
