#include "explorer/views/view_locks.h"

#include "explorer/data/checked_out_here.h"
#include "explorer/data/vault_node.h"

using namespace BellquistLib;

bool gbIsLockedInThisView(IItmObject* object, const CVaultNode* vault) {
    return object && vault && gbIsCheckedOutHere(object, vault->moViewID, vault->mlGetUserID());
}

bool gbIsLockedElsewhere(IItmObject* object, const CVaultNode* vault) {
    if (!object || gbIsLockedInThisView(object, vault)) return false;
    GUID lockView{};
    return SUCCEEDED(object->get_LockViewID(&lockView)) && lockView != GUID_NULL;
}
