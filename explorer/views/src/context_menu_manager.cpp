#include "explorer/views/context_menu_manager.h"

#include "explorer/views/dynamic_commands_frame_link.h"

#include "explorer/views/master_view.h"
#include "explorer/views/master_view_helper.h"
#include "explorer/views/menu_entry_captions.h"

#include "explorer/interaction/user_permissions.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_menus.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/selection_helper.h"
#include "explorer/support/localised_text.h"
#include "explorer/support/ownerdraw_menu.h"
#include "explorer/support/workflow_icons.h"

#include "bellquist/enums.h"
#include "bellquist/item_interfaces.h"
#include "com/ccom_ptr.h"
#include "com/error_info.h"
#include "com/owned_safearray.h"
#include "common/error_codes.h"
#include "oxnvault/ids.h"
#include "ui/icons.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/resource_id.h"
#include "ui/toolkit/report/report_control.h"

#include <algorithm>

using namespace BellquistLib;

namespace {

// The ids whose items follow the user's rights.
constexpr UINT kRightsRuledIds[] = {32775, 32776, 32777, 32778, 32779, 32789, 32790, 32793, 32808,
                                    32813, 32879, 32885, 32900, 32921, 32922, 32927, 32928, 32929,
                                    32931, 32932, 32933, 32934, 32940, 32941, 32943};

// Change Link Type's caption by the link of the one selected File.
enum LinkUpdateState { kNotOneFile = 0, kStaticLink = 1, kUpdatingLink = 2 };

constexpr int kMenuIconSize = 3;  // the icons' size code of 16-pixel menu rows

bool IsRuled(UINT id) {
    return std::find(std::begin(kRightsRuledIds), std::end(kRightsRuledIds), id) != std::end(kRightsRuledIds);
}

LONG ElementCount(SAFEARRAY* array) { return array ? static_cast<LONG>(array->rgsabound[0].cElements) : 0; }

// The link of the one selected node when it is a File: the type of its
// link in the item it is listed under, which the file's object carries.
LinkUpdateState LinkStateOf(const SelectionHelper& selection) {
    if (selection.nodes.size() != 1) return kNotOneFile;
    const RefPtr<CTreeNode>& node = selection.nodes.front();
    IItmObject* object = node && node->moCacheObj && node->moCacheObj->moInner
                             ? node->moCacheObj->moInner->mpoItem.GetInterfacePtr()
                             : nullptr;
    ItmObjectType type = ItmObjectType_Undefined;
    if (!object || FAILED(object->get_Type(&type)) || type != ItmObjectType_File) return kNotOneFile;
    CComQIPtr<IItmFile> file(object);
    ItmLinkType linkType = LinkType_Undefined;
    if (!file || FAILED(file->get_LinkType(&linkType))) return kNotOneFile;
    return linkType == LinkType_Static ? kStaticLink : kUpdatingLink;
}

void SetItemText(HMENU menu, UINT id, const std::u16string& text) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPWSTR>(text.c_str());
    SetMenuItemInfoW(menu, id, FALSE, &info);
}

void SetSubMenu(HMENU menu, UINT id, HMENU popup) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = popup;
    if (!SetMenuItemInfoW(menu, id, FALSE, &info)) DestroyMenu(popup);
}

bool IsSeparator(HMENU menu, int position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

// The context an entry of `menu` at `position` carries as its data, if any.
const ItmMenuContext* EntryContext(HMENU menu, int position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) || !info.dwItemData) return nullptr;
    return reinterpret_cast<const ItmMenuContext*>(info.dwItemData);
}

}  // namespace

UINT guContextMenuFor(bool actionPane, bool rowHit, bool loggedIn, LONG countClass, LONG objectType) {
    if (!rowHit) return actionPane && loggedIn ? kRootFolderMenu : kNoContextMenu;
    if (countClass == kSelectionNothing || (countClass == kSelectionSeveralOfOneKind && objectType == 0))
        return kUnusableSelection;
    const bool oneKind = countClass == kSelectionOne || countClass == kSelectionSeveralOfOneKind;
    if (actionPane) {
        if (countClass == kSelectionMixed) return kBomMenu;
        if (!oneKind) return kNoContextMenu;
        switch (objectType) {
        case ItmObjectType_File:
            return kFileMenu;
        case ItmObjectType_Item:
            return kItemMenu;
        case ItmObjectType_BOM:
            return kBomMenu;
        default:
            return kNoContextMenu;
        }
    }
    if (countClass == kSelectionMixed) return kMixedFolderMenu;
    if (!oneKind) return kNoContextMenu;
    switch (objectType) {
    case ItmObjectType_Vault:
    case ItmObjectType_ItemFolder:
        return kItemFolderMenu;
    case ItmObjectType_Item:
        return kItemMenu;
    default:
        return kNoContextMenu;
    }
}

ULONG gulVaultCommandsMenuKind(UINT menuId) {
    using namespace OxnVaultLib;
    switch (menuId) {
    case kItemFolderMenu:
        return kMenuKindContext | kMenuKindFolders;  // 0xA0
    case kItemMenu:
        return kMenuKindContext | kMenuKindItems;  // 0x60
    case kFileMenu:
        return kMenuKindContext | kMenuKindFiles;  // 0x28
    case kBomMenu:
        return kMenuKindContext | kMenuKindItems | kMenuKindFiles;  // 0x68
    default:
        return 0;
    }
}

void gvRemoveDoubledSeparators(HMENU menu) {
    for (int position = GetMenuItemCount(menu) - 1; position > 0; --position)
        if (IsSeparator(menu, position) && IsSeparator(menu, position - 1)) RemoveMenu(menu, position, MF_BYPOSITION);
}

UINT guPositionAfterChangeState(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (GetMenuItemID(menu, position) == kCmdChangeState) return static_cast<UINT>(position + 1);
        if (HMENU popup = GetSubMenu(menu, position)) {
            const ItmMenuContext* first = GetMenuItemCount(popup) > 0 ? EntryContext(popup, 0) : nullptr;
            if (first && first->mlCommandId == static_cast<LONG>(kCmdChangeState))
                return static_cast<UINT>(position + 1);
        }
    }
    return static_cast<UINT>(std::max(count, 0));
}

ContextMenuManager::ContextMenuManager(CMasterView* view) { mpoView = view; }

ContextMenuManager::~ContextMenuManager() { mvReleaseIcons(); }

void ContextMenuManager::mvReleaseIcons() {
    for (HICON icon : moIcons) DestroyIcon(icon);
    moIcons.clear();
}

HRESULT ContextMenuManager::mhShow(ItmMenuContext& context) {
    if (!mpoView || !mpoView->mpoGetDocument()) return E_POINTER;
    CXTPReportControl* control = mpoView->mpoGetReportControl();
    if (!control) return E_UNEXPECTED;
    POINT cursor{};
    GetCursorPos(&cursor);
    POINT client = cursor;
    ScreenToClient(control->GetSafeHwnd(), &client);
    return mhShowAt(cursor, control->HitTest(CPoint(client.x, client.y)) != nullptr, context);
}

HRESULT ContextMenuManager::mhShowAt(POINT cursor, bool rowHit, ItmMenuContext& context) {
    if (!mpoView || !mpoView->mpoGetDocument()) return E_POINTER;
    LONG countClass = kSelectionNothing, objectType = 0;
    if (rowHit) CMasterViewHelper(mpoView).mvGetSelectionKind(countClass, objectType);
    const RefPtr<CVaultNode> vault = mpoView->GetViewVault();
    const UINT menuId =
        guContextMenuFor(mpoView->mbIsActionPane(), rowHit, vault && vault->mpoGetItmManager(), countClass, objectType);
    if (menuId == kUnusableSelection) return E_UNEXPECTED;
    if (menuId == kNoContextMenu) return kNoMenuChoice;

    HMENU loaded = LoadMenuW(nullptr, MAKEINTRESOURCEW(menuId));
    if (!loaded) return E_UNEXPECTED;
    struct MenuScope {
        HMENU menu;
        ~MenuScope() { DestroyMenu(menu); }
    } scope{loaded};
    gvTranslateMenu(loaded);
    gvShowCommandKeys(loaded);
    HMENU popup = GetSubMenu(loaded, 0);
    if (!popup) return E_UNEXPECTED;
    mvFillDynamicItems(popup);
    if (const ULONG kind = gulVaultCommandsMenuKind(menuId)) {
        const HRESULT hr =
            mpoView->mhInsertDynamicCommands(popup, guPositionAfterChangeState(popup), kind, kContextMenuCommandsKey);
        // A vault without the vault client's commands shows the menu without them.
        if (FAILED(hr) && hr != E_OXN_NULL_VALUE) return hr;
    }
    gvRemoveDoubledSeparators(popup);

    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, mpoView->GetSafeHwnd(), nullptr));
    mpoView->mvSetOwnerDrawnMenu(nullptr);
    if (chosen == 0) return kNoMenuChoice;
    return mhTakeChoice(chosen, context);
}

HRESULT ContextMenuManager::mhTakeChoice(UINT id, ItmMenuContext& context) const {
    if (id == kCmdDelete && GetAsyncKeyState(VK_SHIFT) < 0) id = kCmdDestroy;
    if (const Entry* entry = mpoFindEntry(id)) {
        context.mlCommandId = entry->context->mlCommandId;
        VariantClear(&context.moArgument);
        const HRESULT hr = VariantCopy(&context.moArgument, &entry->context->moArgument);
        if (FAILED(hr)) return hr;
        context.mbRevoke = entry->context->mbRevoke;
        return S_OK;
    }
    context.mlCommandId = static_cast<LONG>(id);
    if (id >= kFirstComponentCommandId) {
        context.mlCommandId = static_cast<LONG>(kCmdSubmenuPick);
        VariantClear(&context.moArgument);
        context.moArgument.vt = VT_I4;
        context.moArgument.lVal = static_cast<LONG>(id);
    }
    return S_OK;
}

const ContextMenuManager::Entry* ContextMenuManager::mpoFindEntry(UINT id) const {
    auto found = moEntries.find(id);
    return found == moEntries.end() ? nullptr : &found->second;
}

UINT ContextMenuManager::muAddEntry(LONG commandId, std::u16string caption, ItmMenuContext*& context) {
    context = nullptr;
    if (muNextEntryId > kLastMenuEntryId) return 0;
    const UINT id = muNextEntryId++;
    Entry& entry = moEntries[id];
    entry.context = std::make_unique<ItmMenuContext>(commandId);
    entry.caption = std::move(caption);
    context = entry.context.get();
    return id;
}

void ContextMenuManager::mvFillDynamicItems(HMENU menu) {
    CHalvaranDoc* document = mpoView ? mpoView->mpoGetDocument() : nullptr;
    if (!document || !document->mpoGetCurrentVault()) return;
    CMasterViewHelper helper(mpoView);
    RefPtr<SelectionHelper> selection(new SelectionHelper(&helper, false));

    ULONG enableFlags = 0, userRights = 0;
    SAFEARRAY* systemRights = nullptr;
    SAFEARRAY* versions = nullptr;
    SAFEARRAY* transitions = nullptr;
    HRESULT hr = S_FALSE;
    if (!selection->nodes.empty())
        hr =
            document->mhGetMenuInfoForNodes(*document->mpoGetCurrentVault(), selection->nodes, 0xFFFFFFFF, &enableFlags,
                                            &userRights, &systemRights, &versions, &transitions, nullptr);
    const com::OwnedSafeArray ownedRights(systemRights);
    const com::OwnedSafeArray ownedVersions(versions);
    const com::OwnedSafeArray ownedTransitions(transitions);

    // A failed query leaves no rights: every command a right rules is greyed.
    MenuRights rights;
    if (SUCCEEDED(hr)) {
        rights.enableFlags = enableFlags;
        rights.userRights = userRights;
        for (LONG i = 0; i < ElementCount(systemRights); ++i) {
            unsigned int right = 0;
            if (SUCCEEDED(SafeArrayGetElement(systemRights, &i, &right))) rights.systemRights.AddTail(right);
        }
        rights.transitionCount = static_cast<ULONG>(ElementCount(transitions));
    } else {
        SetErrorInfo(0, nullptr);
    }

    const LinkUpdateState linkState = LinkStateOf(*selection);
    SetItemText(menu, kCmdChangeLinkType,
                linkState == kUpdatingLink ? goLocalisedText(44, nullptr, u"Disable Auto Update")
                                           : goLocalisedText(43, nullptr, u"Enable Auto Update"));
    const bool oneNode = selection->nodes.size() == 1;
    UserPermissions permissions(document, selection, std::move(rights));
    mvEnableByRights(menu, permissions);
    if (linkState == kNotOneFile) EnableMenuItem(menu, kCmdChangeLinkType, MF_BYCOMMAND | MF_GRAYED);
    if (FAILED(hr)) return;

    if (ElementCount(versions) > 0) mvAddVersions(menu, versions);
    if (ElementCount(transitions) > 0) mvAddTransitions(menu, transitions, oneNode);
}

void ContextMenuManager::mvAddVersions(HMENU menu, SAFEARRAY* versions) {
    HMENU popup = CreatePopupMenu();
    auto ownerDrawn = std::make_shared<ODMenuNs::OwnerdrawMenu>();
    MenuVersionInfo* rows = nullptr;
    if (!popup || FAILED(SafeArrayAccessData(versions, reinterpret_cast<void**>(&rows)))) {
        if (popup) DestroyMenu(popup);
        return;
    }
    for (LONG i = 0; i < ElementCount(versions); ++i) {
        const MenuVersionInfo& version = rows[i];
        if (version.meType != MenuVersionType_Version && version.meType != MenuVersionType_Revision &&
            version.meType != MenuVersionType_Label)
            continue;
        ItmMenuContext* context = nullptr;
        const std::u16string caption = goVersionCaption(version);
        const UINT id = muAddEntry(static_cast<LONG>(kCmdGetVersion), caption, context);
        if (!id) break;
        context->moArgument.vt = VT_UI8;
        context->moArgument.ullVal = static_cast<ULONGLONG>(version.mlVersion);
        HICON icon = nullptr;
        if (const char16_t* name = goVersionIconName(version)) {
            icon = LoadWfPngIconAsPerDpi(name, kMenuIconSize);
            if (icon) moIcons.push_back(icon);
        }
        ownerDrawn->mvAddItem(id, caption, false, icon);
        AppendMenuW(popup, MF_OWNERDRAW, id, reinterpret_cast<LPCWSTR>(context));
    }
    SafeArrayUnaccessData(versions);
    mpoView->mvSetOwnerDrawnMenu(ownerDrawn);
    SetSubMenu(menu, kCmdGetVersion, popup);
}

void ContextMenuManager::mvAddTransitions(HMENU menu, SAFEARRAY* transitions, bool oneNode) {
    HMENU popup = CreatePopupMenu();
    MenuTransitionInfo* rows = nullptr;
    if (!popup || FAILED(SafeArrayAccessData(transitions, reinterpret_cast<void**>(&rows)))) {
        if (popup) DestroyMenu(popup);
        return;
    }
    for (LONG i = 0; i < ElementCount(transitions); ++i) {
        ItmMenuContext* context = nullptr;
        const std::u16string caption = goTransitionCaption(rows[i], oneNode);
        const UINT id = muAddEntry(static_cast<LONG>(kCmdChangeState), caption, context);
        if (!id) break;
        context->moArgument.vt = VT_BSTR;
        context->moArgument.bstrVal = SysAllocString(rows[i].moName ? rows[i].moName : u"");
        context->mbRevoke = rows[i].mbIsRevoke != VARIANT_FALSE;
        AppendMenuW(popup, MF_STRING, id, caption.c_str());
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(context);
        SetMenuItemInfoW(popup, id, FALSE, &info);
    }
    SafeArrayUnaccessData(transitions);
    SetSubMenu(menu, kCmdChangeState, popup);
}

void ContextMenuManager::mvEnableByRights(HMENU menu, const UserPermissions& permissions) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (HMENU popup = GetSubMenu(menu, position)) mvEnableByRights(popup, permissions);
        const UINT id = GetMenuItemID(menu, position);
        if (!IsRuled(id)) continue;
        const UINT asked = id == kCmdRemoveFromItem ? kCmdRemoveFileLink : id;
        EnableMenuItem(menu, static_cast<UINT>(position),
                       MF_BYPOSITION | (permissions.HasPermission(asked) ? MF_ENABLED : MF_GRAYED));
    }
}
