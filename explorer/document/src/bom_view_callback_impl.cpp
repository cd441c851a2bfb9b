#include "explorer/document/bom_view_callback_impl.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/select_path_request.h"

#include "com/method_boundary.h"
#include "ui/framework/view.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"

#include <memory>
#include <string>

namespace {

std::u16string TextOf(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

HRESULT BomViewCallbackImpl::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == SkellanLib::IBomViewCallback::kIid) {
        *object = static_cast<SkellanLib::IBomViewCallback*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG BomViewCallbackImpl::AddRef() { return ++mlRefCount; }

ULONG BomViewCallbackImpl::Release() {
    const ULONG count = --mlRefCount;
    if (count == 0) delete this;
    return count;
}

HRESULT BomViewCallbackImpl::SelectPath(const WCHAR* pszPath) {
    const HWND window = mpoOwner ? mpoOwner->GetSafeHwnd() : nullptr;
    if (!IsWindow(window)) return S_OK;
    return com::Boundary([&] {
        auto request = std::make_unique<SelectPathRequest>();
        request->path = TextOf(pszPath);
        request->mode = 1;
        ui::PostOwnedMessage(window, kSelectPathMessage, 0, std::move(request));
        return S_OK;
    });
}

HRESULT BomViewCallbackImpl::CheckIn(const WCHAR* pszVaultName, LONG lObjectId, LONG lProjectId) {
    CHalvaranDoc* document = mpoOwner ? DYNAMIC_DOWNCAST(CHalvaranDoc, mpoOwner->GetDocument()) : nullptr;
    if (!document) return E_FAIL;
    return com::Boundary([&] { return document->mhCheckInBom(TextOf(pszVaultName), lProjectId, lObjectId); });
}
