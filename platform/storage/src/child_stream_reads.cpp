#include "storage/child_stream_reads.h"

#include "compound_document.h"
#include "element_access.h"
#include "format/element.h"
#include "format/element_name.h"
#include "storage_modes.h"

#include "com/com_ptr.h"
#include "com/method_boundary.h"
#include "winapi/errors.h"

#include <array>
#include <limits>
#include <new>
#include <vector>

namespace storage {

namespace {

// How many names ahead a lookup is started: enough to cover a lookup's wait
// for memory with the work on the names before it.
constexpr size_t kPrefetchAhead = 8;

}  // namespace

HRESULT ReadChildStreams(IStorage* storage, std::span<const std::u16string_view> names, const ChildStreamRead& each) {
    return com::Boundary([&]() -> HRESULT {
        if (storage == nullptr) return E_NOINTERFACE;
        com::ComPtr<IElementAccess> access(storage);
        if (access == nullptr) return E_NOINTERFACE;
        format::Element* self = access->ValidElement();
        if (self == nullptr) return STG_E_REVERTED;
        if (!CanRead(access->AccessMode())) return STG_E_ACCESSDENIED;
        const CompoundDocument* document = access->OwningDocument();
        // Many names read every child anyway: read them at once, so that the
        // lookups go through the index rather than the file's entries.
        if (names.size() > 1) (void)self->LoadChildren();

        std::vector<uint8_t> bytes;
        // In a storage with an index the names from the current one on are
        // prepared in a ring, each once, kPrefetchAhead names before its
        // lookup, which then finds its slot in the caches.
        const bool ahead = self->HasChildIndex();
        std::array<format::Element::PreparedName, kPrefetchAhead> ring;
        auto prepare = [&](size_t at) {
            format::Element::PreparedName& prepared = ring[at % kPrefetchAhead];
            format::Element::Prepare(names[at], prepared);
            self->PrefetchChild(prepared);
        };
        if (ahead)
            for (size_t at = 0; at < kPrefetchAhead && at < names.size(); ++at) prepare(at);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::u16string_view name = names[i];
            HRESULT found = format::ValidateElementName(name);
            format::Element* child = nullptr;
            if (SUCCEEDED(found))
                found = ahead ? self->FindChild(name, ring[i % kPrefetchAhead], &child) : self->FindChild(name, &child);
            if (ahead && i + kPrefetchAhead < names.size()) prepare(i + kPrefetchAhead);
            if (SUCCEEDED(found) && (child == nullptr || !child->IsStream())) found = STG_E_FILENOTFOUND;
            if (SUCCEEDED(found) && document->IsOpen(*child)) found = STG_E_ACCESSDENIED;
            size_t read = 0;
            if (SUCCEEDED(found)) {
                const uint64_t size = child->Content().Size();
                if (size > std::numeric_limits<size_t>::max() / 2) {
                    found = STG_E_INSUFFICIENTMEMORY;
                } else {
                    try {
                        if (bytes.size() < size) bytes.resize(static_cast<size_t>(size));
                        found = child->Content().Read(0, bytes.data(), static_cast<size_t>(size), &read);
                    } catch (const std::bad_alloc&) {
                        found = STG_E_INSUFFICIENTMEMORY;
                    }
                }
            }
            const std::span<const uint8_t> content =
                SUCCEEDED(found) ? std::span<const uint8_t>(bytes.data(), read) : std::span<const uint8_t>();
            const HRESULT hr = each(i, SUCCEEDED(found) ? S_OK : found, content);
            if (hr == S_FALSE) {
                if (ahead && i + 1 + kPrefetchAhead < names.size()) prepare(i + 1 + kPrefetchAhead);
                ++i;
            } else if (hr != S_OK) {
                return hr;
            }
        }
        return S_OK;
    });
}

}  // namespace storage
