#include "explorer/views/drop_down_button.h"

#include "explorer/views/master_view.h"
#include "explorer/views/master_view_helper.h"
#include "explorer/views/menu_entry_captions.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/support/localised_text.h"
#include "explorer/support/workflow_icons.h"

#include "bellquist/records.h"
#include "com/owned_safearray.h"
#include "common/error_codes.h"
#include "ui/icons.h"
#include "ui/toolkit/command_bar.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/controls.h"

using BellquistLib::MenuTransitionInfo;

namespace {

constexpr int kRevokeIconId = 359;    // the workflow icon of a revoked transition
constexpr int kWorkflowPngId = 419;   // the workflow PNG icon of a transition
constexpr int kExpandLevelCount = 5;  // 1, 2, 3 levels, all, collapse all

}  // namespace

CDropDownButton::~CDropDownButton() { mvClear(); }

void CDropDownButton::mvClear() {
    for (auto& [id, argument] : moArguments) VariantClear(&argument);
    moArguments.clear();
    moRevokeFlags.clear();
}

HRESULT CDropDownButton::mhShow(ItmMenuContext& context) {
    switch (static_cast<UINT>(context.mlCommandId)) {
    case kCmdChangeState:
        return mhFillChangeState();
    case kCmdExpandOneLevel:
        return mhFillExpandLevels();
    default:
        return S_OK;
    }
}

HRESULT CDropDownButton::mhFillChangeState() {
    CHalvaranDoc* document = mpoView ? mpoView->mpoGetDocument() : nullptr;
    if (!document || !mpoPopup) return E_POINTER;
    std::vector<RefPtr<CTreeNode>> nodes;
    CMasterViewHelper(mpoView).GetSelectedNodes(nodes, CViewHelper::kAllRowKinds);
    if (nodes.empty() || !document->mpoGetCurrentVault()) return S_OK;

    ULONG enableFlags = 0, userRights = 0;
    SAFEARRAY* transitions = nullptr;
    const HRESULT hr = document->mhGetMenuInfoForNodes(*document->mpoGetCurrentVault(), nodes, 0xFFFFFFFF, &enableFlags,
                                                       &userRights, nullptr, nullptr, &transitions, nullptr);
    const com::OwnedSafeArray owned(transitions);
    if (FAILED(hr)) return hr;
    const LONG count = transitions ? static_cast<LONG>(transitions->rgsabound[0].cElements) : 0;
    MenuTransitionInfo* rows = nullptr;
    if (count == 0 || FAILED(SafeArrayAccessData(transitions, reinterpret_cast<void**>(&rows)))) return S_OK;

    const bool oneNode = nodes.size() == 1;
    CXTPControls* controls = mpoPopup->GetControls();
    for (LONG i = 0; i < count && i < kMaxStatePicks; ++i) {
        const MenuTransitionInfo& transition = rows[i];
        const bool revoke = transition.mbIsRevoke != VARIANT_FALSE;
        const UINT id = kFirstStatePickId + static_cast<UINT>(i);
        CXTPControl* control = controls->Add(xtpControlButton, static_cast<int>(id));
        if (!control) continue;
        HICON icon = revoke ? LoadWorkflowIcon(kRevokeIconId, 16, 16) : LoadWfPngIcon(kWorkflowPngId);
        if (icon) {
            control->SetCustomIcon(icon);  // the control keeps a copy
            DestroyIcon(icon);
        }
        const std::u16string caption = goTransitionCaption(transition, oneNode);
        control->SetCaption(caption.c_str());
        control->SetDescription(caption.c_str());
        control->SetStyle(xtpButtonIconAndCaption);
        control->SetFlags(xtpFlagManualUpdate);
        VARIANT& argument = moArguments[id];
        VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = SysAllocString(transition.moName ? transition.moName : u"");
        moRevokeFlags[id] = revoke ? 1 : 0;
    }
    SafeArrayUnaccessData(transitions);
    return S_OK;
}

HRESULT CDropDownButton::mhFillExpandLevels() {
    if (!mpoView || !mpoView->mpoGetDocument() || !mpoPopup) return E_POINTER;
    CXTPControls* controls = mpoPopup->GetControls();
    for (int k = 0; k < kExpandLevelCount; ++k) {
        CXTPControl* control = controls->Add(xtpControlButton, static_cast<int>(kFirstExpandLevelId) + k);
        if (!control) continue;
        const std::u16string caption = goLocalisedText(38 + k, nullptr, u"Expand One Level");
        control->SetCaption(caption.c_str());
        control->SetDescription(caption.c_str());
        control->SetStyle(xtpButtonCaption);
        control->SetFlags(xtpFlagManualUpdate);
    }
    return S_OK;
}

bool CDropDownButton::mbGetPick(UINT id, VARIANT& argument, bool& revoke) const {
    auto found = moArguments.find(id);
    if (found == moArguments.end()) return false;
    VariantClear(&argument);
    if (FAILED(VariantCopy(&argument, &found->second))) return false;
    auto flag = moRevokeFlags.find(id);
    revoke = flag != moRevokeFlags.end() && flag->second == 1;
    return true;
}
