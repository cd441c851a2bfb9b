#include "storage/content_mark.h"

#include "compound_document.h"
#include "element_access.h"
#include "retained_trees.h"

#include "com/com_ptr.h"
#include "com/method_boundary.h"

namespace storage {

HRESULT MarkContent(IStorage* root, ContentMark* mark) {
    return com::Boundary([&]() -> HRESULT {
        if (mark == nullptr) return E_POINTER;
        if (root == nullptr) return E_NOINTERFACE;
        com::ComPtr<IElementAccess> access(root);
        if (access == nullptr) return E_NOINTERFACE;
        CompoundDocument* document = access->OwningDocument();
        const format::Element* element = access->ValidElement();
        if (element == nullptr) return STG_E_REVERTED;
        if (document == nullptr || element != &document->Root()) return E_NOINTERFACE;
        ContentMark state;
        if (!document->CommittedFileState(&state)) return S_FALSE;
        *mark = state;
        return S_OK;
    });
}

}  // namespace storage
