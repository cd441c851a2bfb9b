#include "explorer/interaction/user_permissions.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/halvaran_items_format.h"

#include "explorer/commands/command_ids.h"

#include "explorer/document/drop_path_checks.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/node_item_ref.h"

#include "explorer/data/cache.h"
#include "explorer/data/vault_node.h"

#include "com/error_info.h"
#include "com/owned_safearray.h"
#include "com/safearray.h"

#include <algorithm>
#include <optional>

using namespace BellquistLib;

namespace {

// Enable flags (per selection).
constexpr ULONG kMayIncrementRevision = 0x1;
constexpr ULONG kMayCheckIn = 0x2;
constexpr ULONG kMayCheckInWithSystemRight = 0x8;
constexpr ULONG kMayCheckOut = 0x20;
// Checked out, but not in this view by this user: blocks check-out, paste
// and adding files (an item checked out here is this view's to change).
constexpr ULONG kCheckedOutElsewhere = 0x40;
constexpr ULONG kMayGetVersion = 0x1000;
// User rights.
constexpr ULONG kMayCreate = 0x1;
constexpr ULONG kMayDeleteItem = 0x4;
constexpr ULONG kMayCreateItemOrRename = 0x8;
constexpr ULONG kMayDeleteFolder = 0x40;
constexpr ULONG kMayCreateFolder = 0x1000000;
// The system right that lets a check in without kMayCheckIn.
constexpr unsigned int kCheckInSystemRight = 1028;
// Object flags: a file that takes no state change and no revision.
constexpr LONG kFileWithoutWorkflow = 0x1;

// What the rules ask about the snapshot's first node. Each fact is read
// once, when a rule first needs it; a read that fails leaves it unknown,
// and a rule that needs an unknown fact refuses.
class FirstNode {
public:
    FirstNode(const RefPtr<SelectionHelper>& selection)
        : ref_(selection && !selection->nodes.empty() ? RefPtr<CTreeNode>(selection->nodes.front())
                                                      : RefPtr<CTreeNode>(),
               selection ? selection->view : nullptr) {}

    std::optional<LONG> Type() const {
        ItmObjectType type = ItmObjectType_Undefined;
        if (!ref_.mpoItem || FAILED(ref_.mpoItem->get_Type(&type))) return std::nullopt;
        return type;
    }
    bool IsFolder() const {
        const auto type = Type();
        return type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder;
    }
    bool Is(LONG type) const { return Type() == type; }
    std::optional<LONG> ObjectFlags() const {
        LONG flags = 0;
        if (!ref_.mpoItem || FAILED(ref_.mpoItem->get_ItemObjectFlags(&flags))) return std::nullopt;
        return flags;
    }
    bool IsFileWithoutWorkflow() const {
        if (!Is(ItmObjectType_File)) return false;
        const auto flags = ObjectFlags();
        return !flags || (*flags & kFileWithoutWorkflow);  // unknown flags refuse as well
    }
    bool LockedHere() const { return ref_.mpoItem && ref_.mbIsCheckedOutHere(ref_.mpoItem); }
    bool LockFree() const {
        GUID lockView{};
        return ref_.mpoItem && SUCCEEDED(ref_.mpoItem->get_LockViewID(&lockView)) && lockView == GUID_NULL;
    }
    bool AtLatestVersion() const {
        LONG local = 0, latest = 0;
        return ref_.mpoItem && SUCCEEDED(ref_.mpoItem->get_LocalVersion(&local)) &&
               SUCCEEDED(ref_.mpoItem->get_LatestVersion(&latest)) && local == latest;
    }
    std::optional<bool> UpToDate() const {
        VARIANT_BOOL upToDate = VARIANT_TRUE;
        if (!ref_.mpoItem || FAILED(ref_.mpoItem->get_IsUpToDate(&upToDate))) return std::nullopt;
        return upToDate != VARIANT_FALSE;
    }
    // An item whose parent row is an item.
    bool IsChildItem() const {
        if (!Is(ItmObjectType_Item)) return false;
        const RefPtr<CTreeNode> parent = ref_.GetParentNode();
        if (!parent || !parent->moCacheObj || !parent->moCacheObj->moInner) return false;
        IItmObject* item = parent->moCacheObj->moInner->mpoItem;
        ItmObjectType type = ItmObjectType_Undefined;
        return item && SUCCEEDED(item->get_Type(&type)) && type == ItmObjectType_Item;
    }
    // Taking the node out of its parent: allowed when the parent is checked
    // out here, refused when it is checked out elsewhere, else allowed when
    // the parent is at its latest version.
    bool ParentAllows() const {
        if (ref_.mbParentLockedHere()) return true;
        if (ref_.mbParentLockedElsewhere()) return false;
        return ref_.mbParentIsLatest();
    }
    // The node's own vault has been logged in to.
    bool VaultLoggedIn() const {
        const CCacheObj* object = ref_.moNode ? ref_.moNode->moCacheObj.get() : nullptr;
        const CCache* cache = object && object->moInner ? object->moInner->mpoCache : nullptr;
        return cache && cache->Owner() && cache->Owner()->mbIsLoggedIn();
    }
    const RefPtr<CTreeNode>& Node() const { return ref_.moNode; }

private:
    NodeItemRef ref_;
};

bool Has(ULONG word, ULONG bits) { return (word & bits) == bits; }

// The commands a selection of several objects never takes.
bool TakesOneObjectOnly(UINT id) {
    switch (id) {
    case kCmdHistory:
    case kCmdViewFile:
    case kCmdOpenInNewWindow:
    case kCmdGetVersion:
    case kCmdRename:
    case kCmdAddFilesToItem:
    case kCmdUpdateFromFile:
    case kCmdProperties:
        return true;
    default:
        return false;
    }
}

LONG ElementCount(SAFEARRAY* array) { return array ? static_cast<LONG>(array->rgsabound[0].cElements) : 0; }

// A copy of `rights` (the list copied node by node).
MenuRights CopyOf(const MenuRights& rights) {
    MenuRights copy;
    copy.enableFlags = rights.enableFlags;
    copy.userRights = rights.userRights;
    copy.transitionCount = rights.transitionCount;
    POSITION position = rights.systemRights.GetHeadPosition();
    while (position) copy.systemRights.AddTail(rights.systemRights.GetNext(position));
    return copy;
}

MenuRights QueryRights(CHalvaranDoc* document, const RefPtr<SelectionHelper>& selection) {
    MenuRights rights;
    if (FAILED(ghQueryMenuRights(document, selection, rights)))
        SetErrorInfo(0, nullptr);  // not reported: the rules refuse without rights
    return rights;
}

}  // namespace

HRESULT ghQueryMenuRights(CHalvaranDoc* document, const RefPtr<SelectionHelper>& selection, MenuRights& rights) {
    rights.enableFlags = rights.userRights = rights.transitionCount = 0;
    while (!rights.systemRights.IsEmpty()) rights.systemRights.RemoveHead();
    if (!document || !selection || selection->nodes.empty() || !document->mpoGetCurrentVault()) return S_FALSE;
    ULONG enableFlags = 0, userRights = 0;
    SAFEARRAY* systemRights = nullptr;
    SAFEARRAY* transitions = nullptr;
    // The item server answers every list whatever the choice word says.
    constexpr ULONG kAllMenuInfo = 0xFFFFFFFF;
    const HRESULT hr =
        document->mhGetMenuInfoForNodes(*document->mpoGetCurrentVault(), selection->nodes, kAllMenuInfo, &enableFlags,
                                        &userRights, &systemRights, nullptr, &transitions, nullptr);
    const com::OwnedSafeArray ownedRights(systemRights);
    const com::OwnedSafeArray ownedTransitions(transitions);
    if (FAILED(hr)) return hr;
    rights.enableFlags = enableFlags;
    rights.userRights = userRights;
    for (LONG i = 0; i < ElementCount(ownedRights.get()); ++i) {
        unsigned int right = 0;
        if (SUCCEEDED(SafeArrayGetElement(ownedRights.get(), &i, &right))) rights.systemRights.AddTail(right);
    }
    rights.transitionCount = static_cast<ULONG>(ElementCount(ownedTransitions.get()));
    return S_OK;
}

UserPermissions::UserPermissions(CHalvaranDoc* document, RefPtr<SelectionHelper> selection)
    : moRights(QueryRights(document, selection)), moSelection(std::move(selection)), mpoDocument(document) {}

UserPermissions::UserPermissions(CHalvaranDoc* document, RefPtr<SelectionHelper> selection, MenuRights&& rights)
    : moSelection(std::move(selection)), mpoDocument(document) {
    moRights.enableFlags = rights.enableFlags;
    moRights.userRights = rights.userRights;
    moRights.transitionCount = rights.transitionCount;
    while (!rights.systemRights.IsEmpty()) moRights.systemRights.AddTail(rights.systemRights.RemoveHead());
}

bool UserPermissions::mbHasSystemRight(unsigned int right) const {
    POSITION position = moRights.systemRights.GetHeadPosition();
    while (position)
        if (moRights.systemRights.GetNext(position) == right) return true;
    return false;
}

bool UserPermissions::HasPermission(UINT id) const {
    if (mpoDocument && mpoDocument->mpoGetCurrentVault() &&
        !mpoDocument->mbGetVaultFlag(*mpoDocument->mpoGetCurrentVault()))
        return false;
    const std::vector<RefPtr<CTreeNode>> nodes = moSelection ? moSelection->nodes : std::vector<RefPtr<CTreeNode>>();
    if (nodes.size() < 2) return mbOneNodeRule(id);
    if (TakesOneObjectOnly(id)) return false;
    for (const RefPtr<CTreeNode>& node : nodes) {
        RefPtr<SelectionHelper> one(new SelectionHelper(moSelection->view, &node, &node + 1));
        if (UserPermissions(mpoDocument, std::move(one), CopyOf(moRights)).HasPermission(id)) return true;
    }
    return false;
}

bool UserPermissions::mbOneNodeRule(UINT id) const {
    const size_t count = moSelection ? moSelection->nodes.size() : 0;
    const bool hasSelection = count > 0;
    const bool realSelection = hasSelection && !moSelection->fromFolderFallback;
    const ULONG e = moRights.enableFlags;
    const ULONG u = moRights.userRights;
    const FirstNode first(moSelection);
    const auto type = first.Type();

    // Checking a vault or a folder out, in or back takes in every item under
    // it; on a vault not logged in to, the command could only ask for the
    // login again (and then offer the whole vault): it waits for the login.
    auto folderRule = [&] { return first.VaultLoggedIn(); };
    auto checkOutRule = [&] {
        if (!realSelection || !type) return false;
        if (first.IsFolder()) return folderRule();
        if (*type == ItmObjectType_File) return false;
        return (e & (kMayCheckOut | kCheckedOutElsewhere)) == kMayCheckOut;
    };
    auto checkInRule = [&] {
        if (!realSelection || !type) return false;
        if (first.IsFolder()) return folderRule();
        if (*type == ItmObjectType_File) return false;
        return (e & kMayCheckIn) || ((e & kMayCheckInWithSystemRight) && mbHasSystemRight(kCheckInSystemRight));
    };
    auto removeFromItemRule = [&] {
        return realSelection && (first.Is(ItmObjectType_File) || first.IsChildItem()) && first.ParentAllows();
    };
    auto deleteRule = [&] {
        if (!realSelection || !type) return false;
        if (*type == ItmObjectType_Vault || *type == ItmObjectType_File) return false;
        if (*type == ItmObjectType_ItemFolder) return (u & kMayDeleteFolder) != 0;
        return (*type == ItmObjectType_Item || *type == ItmObjectType_BOM) && (u & kMayDeleteItem);
    };
    auto newItemRule = [&] {
        return hasSelection && Has(u, kMayCreate | kMayCreateItemOrRename) && type && *type != ItmObjectType_File;
    };

    switch (id) {
    case kCmdNewItemFolder:
        return hasSelection && Has(u, kMayCreate | kMayCreateFolder) && first.IsFolder();
    case kCmdNewItem:
    case kCmdNewItemFromFile:
        return newItemRule();
    case kCmdCheckOut:
        return checkOutRule();
    case kCmdCheckIn:
        return checkInRule();
    case kCmdHistory:
    case kCmdProperties:
        return hasSelection;
    case kCmdCopyLink:
        return realSelection && type && !first.IsFolder();
    case kCmdPaste: {
        if (!hasSelection || (e & kCheckedOutElsewhere)) return false;
        const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
        // Without a payload, paths on the clipboard become one at the paste,
        // which reads them (a list of any size) and checks each: until then
        // only the target's kind is judged.
        const bool droppable =
            payload ? payload->mbCanDropOn(first.Node())
                    : gbClipboardOffersOutsidePaths() && SUCCEEDED(CanDropPathsOnNodeKind(mpoDocument, first.Node()));
        // A folder has no versions of its own to be up to date with: what
        // lands there is moved by the vault.
        return droppable && (first.IsFolder() || first.LockedHere() || first.AtLatestVersion());
    }
    case kCmdChangeState:
        if (!realSelection || moRights.transitionCount == 0 || !type) return false;
        if (first.IsFolder()) return true;
        if (first.IsFileWithoutWorkflow()) return false;
        return checkOutRule() || (e & (kMayCheckOut | kCheckedOutElsewhere));
    case kCmdRemoveFileLink:
    case kCmdRemoveFromItem:
        return removeFromItemRule();
    case kCmdHideFiles:
    case kCmdSearch:
    case kCmdInbox:
    case kCmdRefresh:
        return true;
    case kCmdViewFile:
        return hasSelection && first.Is(ItmObjectType_File);
    case kCmdCut:
        if (!realSelection || !type) return false;
        if (*type == ItmObjectType_Vault) return false;
        if (*type == ItmObjectType_ItemFolder) return true;
        if (!first.IsChildItem() && *type != ItmObjectType_File) return true;
        return first.ParentAllows();
    case kCmdOpenInNewWindow:
    case kCmdBrowseTo:
    case kCmdGetLatestVersion:
        return realSelection;
    case kCmdGetVersion:
        return !(moSelection && moSelection->fromFolderFallback) && (e & kMayGetVersion);
    case kCmdUndoCheckOut:
        if (!realSelection) return false;
        return first.IsFolder() ? folderRule() : checkInRule();
    case kCmdExpandOneLevel:
        return moSelection && moSelection->view && moSelection->view->mlGetRowCount() > 0;
    case kCmdRename:
        return realSelection && (u & kMayCreateItemOrRename) && type && *type != ItmObjectType_Vault &&
               (first.LockedHere() || first.LockFree());
    case kCmdDelete:
    case kCmdDestroy:
        return deleteRule();
    case kCmdAddFilesToItem:
        return realSelection && first.Is(ItmObjectType_Item) && !(e & kCheckedOutElsewhere);
    case kCmdIncrementRevision:
        // The revision server increments items only: it refuses a vault, a
        // folder, a file or a BOM in its list, so the command can never work
        // on their rows.
        if (!realSelection || !first.Is(ItmObjectType_Item)) return false;
        return (e & kMayIncrementRevision) && (e & (kMayCheckOut | kCheckedOutElsewhere));
    case kCmdChangeLinkType:
        return realSelection && first.Is(ItmObjectType_File) && first.ParentAllows();
    case kCmdUpdateFromFile:
        return hasSelection && (e & kMayCheckIn) && first.Is(ItmObjectType_Item) && first.UpToDate() == false;
    default:
        return false;
    }
}
