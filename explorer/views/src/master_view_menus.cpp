// CMasterView's menus: the context menu of a right click, the lists of the
// main frame's drop-down buttons and the picks in them, the vault client's
// own commands in the menus and bars, and the owner-drawn entries of the
// menu being shown.
#include "explorer/views/master_view.h"

#include "explorer/views/context_menu_manager.h"
#include "explorer/views/drop_down_button.h"
#include "explorer/views/dynamic_commands_frame_link.h"
#include "explorer/views/master_view_helper.h"

#include "explorer/commands/auto_command.h"
#include "explorer/commands/command_ids.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/data/cache.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/support/ownerdraw_menu.h"
#include "explorer/support/show_hresult_error.h"

#include "com/ccom_ptr.h"
#include "com/error_info.h"
#include "com/owned_safearray.h"
#include "common/com_errors.h"
#include "common/error_codes.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "ui/framework/frame_wnd.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/toolkit/popup_bar.h"
#include "ui/toolkit/control_popup.h"
#include "ui/toolkit/report/report_notify.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/window_functions.h"
#include "ui/window_value.h"

#include <cstring>

namespace {

// The most commands a component may number from its key: its ids must stay
// below the next key's pick id (key | 49152 + 2048).
constexpr UINT kMaxComponentCommands = 2047;

DynamicCommandsFrameLink* FrameLinkOf(CWnd* view) {
    return view ? dynamic_cast<DynamicCommandsFrameLink*>(view->GetTopLevelFrame()) : nullptr;
}

}  // namespace

HRESULT CMasterView::mhRunMenuCommand(ItmMenuContext& context) { return mhRunCommand(context, true); }

void CMasterView::OnRightClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    CHalvaranDoc* document = mpoGetDocument();
    if (!document) return;
    auto* notify = reinterpret_cast<ui::ReportRowNotify*>(pNMHDR);
    CReportRecord* record = notify->row ? DYNAMIC_DOWNCAST(CReportRecord, notify->row->GetRecord()) : nullptr;
    if (record && record->moNode) {
        // The menu is about the clicked row's vault, logged in first.
        CCacheObjInner* inner = record->moNode->moCacheObj ? record->moNode->moCacheObj->moInner.get() : nullptr;
        CCache* cache = inner ? inner->mpoCache : nullptr;
        if (cache) {
            document->mvSetCurrentVault(cache->moViewID);
            if (const HRESULT hr = document->attachVault(cache->moViewID); FAILED(hr)) {
                ShowHResultError(hr);
                return;
            }
        }
    } else if (!document->mpoGetCurrentVault()) {
        return;
    }
    POINT cursor = notify->point;
    if (CXTPReportControl* control = mpoGetReportControl()) ClientToScreen(control->GetSafeHwnd(), &cursor);
    ItmMenuContext context;
    try {
        ContextMenuManager menu(this);
        const HRESULT hr = menu.mhShowAt(cursor, notify->row != nullptr, context);
        if (hr != S_OK) return;
    } catch (const _com_error& error) {
        ShowHResultError(error.Error());
        return;
    }
    mhRunMenuCommand(context);
}

LRESULT CMasterView::OnFillDropDown(WPARAM wParam, LPARAM) {
    auto* popup = reinterpret_cast<CXTPCommandBar*>(wParam);
    auto* popupBar = dynamic_cast<CXTPPopupBar*>(popup);
    CXTPControlPopup* owner = popupBar ? popupBar->GetControlPopup() : nullptr;
    if (!owner) return 0;
    const UINT id = static_cast<UINT>(owner->GetID());
    if (id != kCmdChangeState && id != kCmdExpandOneLevel) return 0;
    ItmMenuContext context(static_cast<LONG>(id));
    auto button = std::make_shared<CDropDownButton>();
    button->mvSetView(this);
    button->mvSetPopup(popup);
    moDropDownButton = button;
    // A failure leaves the list empty; the user sees nothing to pick, and
    // its description is not kept for a later message.
    if (FAILED(button->mhShow(context))) SetErrorInfo(0, nullptr);
    return 0;
}

void CMasterView::OnStatePick(UINT id) {
    auto* button = dynamic_cast<CDropDownButton*>(moDropDownButton.get());
    if (!button) return;
    ItmMenuContext context(static_cast<LONG>(id));
    bool revoke = false;
    if (!button->mbGetPick(id, context.moArgument, revoke)) return;
    context.mbRevoke = revoke;
    context.mlCommandId = static_cast<LONG>(kCmdChangeState);
    moDropDownButton.reset();
    mhRunMenuCommand(context);
}

void CMasterView::OnComponentCommand(UINT id) {
    ItmMenuContext context(static_cast<LONG>(kCmdSubmenuPick));
    context.moArgument.vt = VT_I4;
    context.moArgument.lVal = static_cast<LONG>(id);
    mhRunMenuCommand(context);
}

HRESULT CMasterView::mhInsertDynamicCommands(HMENU menu, UINT position, ULONG menuKind, DWORD key) {
    const RefPtr<CVaultNode> vault = GetViewVault();
    if (!vault) return E_OXN_NULL_VALUE;
    CComPtr<OxnVaultLib::IOxnSelectionList> selection;
    if (const HRESULT hr = CMasterViewHelper(this).mhFillSelectionList(selection); FAILED(hr)) return hr;
    CComQIPtr<OxnVaultLib::IOxnMenuBuilder> builder(vault->mpoGetVault().GetInterfacePtr());
    if (!builder) return E_OXN_NULL_VALUE;
    LONG inserted = 0;
    CComPtr<IUnknown> commands;
    const HRESULT hr = builder->InsertCommands(menu, position, (key & kComponentKeyMask) | kFirstComponentCommandId,
                                               kMaxComponentCommands, selection, menuKind, &inserted, &commands);
    gvCheckCall(hr, builder, OxnVaultLib::IOxnMenuBuilder::kIid);
    if (inserted > 0) InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    DynamicCommandsFrameLink* frame = FrameLinkOf(this);
    if (!commands || !frame) return E_OXN_NULL_VALUE;
    frame->mvSetCommandComponent(key, commands);
    return S_OK;
}

HRESULT CMasterView::mhRunDynamicCommand(LONG pickedId) {
    DynamicCommandsFrameLink* frame = FrameLinkOf(this);
    IUnknown* component = frame ? frame->mpoGetCommandComponent(static_cast<DWORD>(pickedId)) : nullptr;
    CComQIPtr<OxnVaultLib::IOxnMenuCommands> commands(component);
    if (!commands) return E_OXN_NULL_VALUE;
    CComPtr<OxnVaultLib::IOxnSelectionList> selection;
    if (const HRESULT hr = CMasterViewHelper(this).mhFillSelectionList(selection); FAILED(hr)) return hr;
    return commands->RunCommand(static_cast<UINT>(pickedId), ui::WindowValue(GetSafeHwnd()), selection);
}

void CMasterView::mvBuildDynamicMenus(CCache* cache) {
    if (!cache || std::memcmp(&cache->moVaultID, &moDynamicMenusVault, sizeof(GUID)) == 0) return;
    DynamicCommandsFrameLink* frame = FrameLinkOf(this);
    if (!frame) return;
    moDynamicMenusVault = cache->moVaultID;
    for (const DWORD key : {kViewMenuCommandsKey, kCommandBarCommandsKey}) {
        HMENU menu = CreatePopupMenu();
        if (!menu) return;
        struct MenuScope {
            HMENU menu;
            ~MenuScope() { DestroyMenu(menu); }
        } scope{menu};
        try {
            if (FAILED(
                    mhInsertDynamicCommands(menu, 0, OxnVaultLib::kMenuKindFrame | OxnVaultLib::kMenuKindContext, key)))
                continue;
        } catch (const _com_error&) {
            continue;  // the bars keep the fixed commands
        }
        // The separator before the commands belongs to a context menu only.
        if (GetMenuItemCount(menu) > 0 && GetMenuItemID(menu, 0) == 0) RemoveMenu(menu, 0, MF_BYPOSITION);
        if (key == kViewMenuCommandsKey) {
            CComQIPtr<OxnVaultLib::IOxnMenuCommands> commands(frame->mpoGetCommandComponent(key));
            ULONG checked = 0;
            SAFEARRAY* icons = nullptr;
            if (commands) commands->GetCommandStates(&checked, &icons);
            const com::OwnedSafeArray ownedIcons(icons);
            frame->mhConvertMenuToControls(menu, checked, icons);
        } else {
            frame->mhAddItemServerCommands(frame->mpoGetCommandComponent(key));
        }
    }
    mvPostCommandBarUpdate();
}

void CMasterView::mvSetOwnerDrawnMenu(std::shared_ptr<ODMenuNs::OwnerdrawMenu> menu) {
    moOwnerDrawnMenu = std::move(menu);
}

LRESULT CMasterView::OnMeasureMenuItem(WPARAM, LPARAM lParam) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!measure || measure->CtlType != ODT_MENU || measure->CtlID != 0 || !moOwnerDrawnMenu) return 0;
    moOwnerDrawnMenu->mvMeasureItem(measure);
    return 1;
}

LRESULT CMasterView::OnDrawMenuItem(WPARAM, LPARAM lParam) {
    auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!draw || draw->CtlType != ODT_MENU || draw->CtlID != 0 || !moOwnerDrawnMenu) return 0;
    moOwnerDrawnMenu->mvDrawItem(draw);
    return 1;
}
