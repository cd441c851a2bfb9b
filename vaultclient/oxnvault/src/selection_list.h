// The selection list (CLSID_OxnSelectionList, IOxnSelectionList): the
// entries a program adds, each with a copy of its name, kept in order.
#pragma once

#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"

#include "com/server/co_class.h"
#include "com/server/com_object.h"
#include "com/server/dispatch_impl.h"
#include "com/server/interface_map.h"
#include "com/server/object_root.h"
#include "com/server/support_error_info.h"
#include "com/server/thread_model.h"

#include <string>
#include <vector>

namespace oxnvault {

class COxnSelectionList : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<COxnSelectionList, &OxnVaultLib::CLSID_OxnSelectionList>,
                          public IDispatchImpl<OxnVaultLib::IOxnSelectionList, &OxnVaultLib::IOxnSelectionList::kIid,
                                               &OxnVaultLib::LIBID_OxnVaultLib, OxnVaultLib::kLibraryMajorVersion,
                                               OxnVaultLib::kLibraryMinorVersion>,
                          public ISupportErrorInfoImpl<&OxnVaultLib::IOxnSelectionList::kIid> {
public:
    BEGIN_COM_MAP(COxnSelectionList)
    COM_INTERFACE_ENTRY(OxnVaultLib::IOxnSelectionList)
    COM_INTERFACE_ENTRY2(IDispatch, OxnVaultLib::IOxnSelectionList)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE AddEntry(const OxnVaultLib::OxnSelectionEntry* entry) override;
    HRESULT STDMETHODCALLTYPE GetCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetEntry(LONG index, LONG* kind, BSTR* name, LONG* objectId, LONG* parentId) override;

private:
    struct Entry {
        LONG kind;
        std::u16string name;
        LONG objectId;
        LONG parentId;
    };
    std::vector<Entry> entries_;
};

}  // namespace oxnvault
