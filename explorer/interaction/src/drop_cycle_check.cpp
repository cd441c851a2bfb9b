#include "explorer/interaction/drop_cycle_check.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/cache.h"
#include "explorer/data/item_helpers.h"
#include "explorer/data/vault_manager.h"

#include "common/error_codes.h"

#include "com/owned_safearray.h"

using namespace BellquistLib;

HRESULT CheckDropCyclicReferences(const RefPtr<CDragDropContainer>& container) {
    if (!container || !container->mpoTargetRecord) return E_ITEM_INVALID_TARGET;
    const CReportRecord& target = *container->mpoTargetRecord;
    if (const HRESULT hr = container->mhCheckPasteTarget(target.moNode); FAILED(hr)) return hr;

    const CCacheObjInner* inner =
        target.moNode && target.moNode->moCacheObj ? target.moNode->moCacheObj->moInner.get() : nullptr;
    if (!inner || !inner->mpoCache || !target.mpoDocument) return S_OK;
    if (!target.mpoDocument->moVaultManager) return E_POINTER;
    const RefPtr<CVaultNode> vault = target.mpoDocument->moVaultManager->FindVaultNode(inner->mpoCache->moViewID);
    if (!vault) return E_POINTER;
    if (inner->meType != ItmObjectType_Item) return S_OK;

    SAFEARRAY* made = nullptr;
    if (const HRESULT hr = CacheObjsToSafeArray({target.moNode->moCacheObj}, &made); FAILED(hr)) return hr;
    const com::OwnedSafeArray targetItems(made);
    made = nullptr;
    bool holdsNodes = false;
    if (const HRESULT hr = container->mhToSafeArray(&made, &holdsNodes); FAILED(hr)) return hr;
    const com::OwnedSafeArray payloadItems(made);
    if (!holdsNodes || !payloadItems) return S_OK;  // paths, or no object to link
    const CComPtr<IItmManager>& manager = vault->mpoGetItmManager();
    if (!manager) return E_POINTER;
    return manager->CheckCyclicReferences(targetItems.get(), payloadItems.get());
}
