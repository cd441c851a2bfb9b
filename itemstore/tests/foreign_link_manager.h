// A link manager of another server, as the merge may meet one: it answers
// IItmLinkManager alone (not this server's private interface, so nothing
// can hand it links as they lie in memory), passes every call on to one of
// this server's link managers, and counts the record arrays it is handed.
// `WithForeignLinkManager<Class>` is one of this server's objects whose
// LinkManager is such a manager over its own.
#pragma once

#include "bellquist/item_interfaces.h"
#include "com/ccom_ptr.h"
#include "com/server/com_object.h"
#include "com/server/dispatch_impl.h"
#include "com/server/interface_map.h"
#include "com/server/object_root.h"
#include "com/server/thread_model.h"

namespace link_test {

class ForeignLinkManager : public CComObjectRootEx<CComSingleThreadModel>,
                           public IDispatchImpl<BellquistLib::IItmLinkManager> {
public:
    BEGIN_COM_MAP(ForeignLinkManager)
    COM_INTERFACE_ENTRY(BellquistLib::IItmLinkManager)
    COM_INTERFACE_ENTRY2(IDispatch, BellquistLib::IItmLinkManager)
    END_COM_MAP()

    // A new manager over `own`, with a reference for the caller; null when
    // it cannot be made.
    static BellquistLib::IItmLinkManager* Over(BellquistLib::IItmLinkManager* own) {
        CComObject<ForeignLinkManager>* made = nullptr;
        if (FAILED(CComObject<ForeignLinkManager>::CreateInstance(&made))) return nullptr;
        made->AddRef();
        made->own_ = own;
        return made;
    }

    // The arrays handed to AddLinks, by every foreign manager (a test resets it).
    inline static int arraysAdded = 0;

    HRESULT STDMETHODCALLTYPE AddLinks(SAFEARRAY* links) override {
        ++arraysAdded;
        return own_->AddLinks(links);
    }

    HRESULT STDMETHODCALLTYPE GetLinkCount(BellquistLib::ItmLinkType type, LONG* count) override {
        return own_->GetLinkCount(type, count);
    }
    HRESULT STDMETHODCALLTYPE HasDynamicLink(VARIANT_BOOL* has) override { return own_->HasDynamicLink(has); }
    HRESULT STDMETHODCALLTYPE HasUnloadedChildren(VARIANT_BOOL* has) override { return own_->HasUnloadedChildren(has); }
    HRESULT STDMETHODCALLTYPE SetHasUnloadedChildren(VARIANT_BOOL has) override {
        return own_->SetHasUnloadedChildren(has);
    }
    HRESULT STDMETHODCALLTYPE GetLinkOperation(BellquistLib::IItmObject* object,
                                               BellquistLib::ItmLinkOperation* operation) override {
        return own_->GetLinkOperation(object, operation);
    }
    HRESULT STDMETHODCALLTYPE GetLinkType(BellquistLib::IItmObject* object, BellquistLib::ItmLinkType* type) override {
        return own_->GetLinkType(object, type);
    }
    HRESULT STDMETHODCALLTYPE GetLinksID(SAFEARRAY** ids) override { return own_->GetLinksID(ids); }
    HRESULT STDMETHODCALLTYPE GetLinks(BellquistLib::ItmLinkType type, SAFEARRAY** links) override {
        return own_->GetLinks(type, links);
    }
    HRESULT STDMETHODCALLTYPE AddLink(BellquistLib::ItmLink* link) override { return own_->AddLink(link); }
    HRESULT STDMETHODCALLTYPE AddLink2(BellquistLib::IItmObject* object,
                                       BellquistLib::ItmLinkOperation operation) override {
        return own_->AddLink2(object, operation);
    }
    HRESULT STDMETHODCALLTYPE AddLinks2(SAFEARRAY* objects, BellquistLib::ItmLinkOperation operation) override {
        return own_->AddLinks2(objects, operation);
    }
    HRESULT STDMETHODCALLTYPE RemoveLink(BellquistLib::ItmUniqueID* id) override { return own_->RemoveLink(id); }
    HRESULT STDMETHODCALLTYPE RemoveLink2(BellquistLib::IItmObject* object) override {
        return own_->RemoveLink2(object);
    }
    HRESULT STDMETHODCALLTYPE RemoveLinks(SAFEARRAY* ids) override { return own_->RemoveLinks(ids); }
    HRESULT STDMETHODCALLTYPE RemoveLinks2(SAFEARRAY* objects) override { return own_->RemoveLinks2(objects); }
    HRESULT STDMETHODCALLTYPE SwitchLink(BellquistLib::IItmObject* object) override { return own_->SwitchLink(object); }
    HRESULT STDMETHODCALLTYPE SwitchLinks(SAFEARRAY* objects) override { return own_->SwitchLinks(objects); }
    HRESULT STDMETHODCALLTYPE IsDirty(VARIANT_BOOL* dirty) override { return own_->IsDirty(dirty); }
    HRESULT STDMETHODCALLTYPE GetFirstChildID(BellquistLib::ItmObjectType* type, LONG* id, LONG* config) override {
        return own_->GetFirstChildID(type, id, config);
    }
    HRESULT STDMETHODCALLTYPE GetNextChildID(BellquistLib::ItmObjectType currentType, LONG currentID,
                                             BellquistLib::ItmObjectType* type, LONG* id, LONG* config) override {
        return own_->GetNextChildID(currentType, currentID, type, id, config);
    }
    HRESULT STDMETHODCALLTYPE GetLocalVersion(LONG* version) override { return own_->GetLocalVersion(version); }
    HRESULT STDMETHODCALLTYPE SetParentName(BellquistLib::IItmObject* parent) override {
        return own_->SetParentName(parent);
    }

private:
    CComPtr<BellquistLib::IItmLinkManager> own_;
};

// One of this server's objects (CItmItem, CItmFolder) whose LinkManager is
// a ForeignLinkManager over the object's own, made at the first call.
template <class Own>
class WithForeignLinkManager : public Own {
public:
    HRESULT STDMETHODCALLTYPE get_LinkManager(BellquistLib::IItmLinkManager** linkManager) override {
        if (!linkManager) return E_POINTER;
        *linkManager = nullptr;
        if (!foreign_) {
            CComPtr<BellquistLib::IItmLinkManager> own;
            if (HRESULT hr = Own::get_LinkManager(&own); FAILED(hr)) return hr;
            foreign_.Attach(ForeignLinkManager::Over(own));
            if (!foreign_) return E_OUTOFMEMORY;
        }
        foreign_->AddRef();
        *linkManager = foreign_;
        return S_OK;
    }

private:
    CComPtr<BellquistLib::IItmLinkManager> foreign_;
};

}  // namespace link_test
