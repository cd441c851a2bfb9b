#include "explorer/views/view_locks.h"

#include "explorer/data/checked_out_here.h"
#include "explorer/data/vault_node.h"

#include "bellquist/enums.h"

using namespace BellquistLib;

bool gbIsLockedInThisView(IItmObject* object, const CVaultNode* vault) {
    return object && vault && gbIsCheckedOutHere(object, vault->moViewID, vault->mlGetUserID());
}

bool gbIsLockedElsewhere(IItmObject* object, const CVaultNode* vault) {
    if (!object || gbIsLockedInThisView(object, vault)) return false;
    // Folders are never checked out: a vault's root carries its view as its
    // lock view without being locked.
    ItmObjectType type = ItmObjectType_Undefined;
    if (FAILED(object->get_Type(&type)) || type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder ||
        type == ItmObjectType_Root_ItemFolder)
        return false;
    GUID lockView{};
    return SUCCEEDED(object->get_LockViewID(&lockView)) && lockView != GUID_NULL;
}
