// CSubMenu: the base of the popups a master view fills for one command - the
// context menu of a right click (ContextMenuManager) and the list of a
// drop-down button of the main frame's command bar (CDropDownButton). Each
// turns the user's pick into the command's ItmMenuContext.
#pragma once

#include "winapi/types.h"

class CMasterView;
class ItmMenuContext;

class CSubMenu {
public:
    virtual ~CSubMenu() = default;
    CSubMenu(const CSubMenu&) = delete;
    CSubMenu& operator=(const CSubMenu&) = delete;

    virtual void mvSetView(CMasterView* view) { mpoView = view; }
    // Shows or fills the popup for `context`'s command; the subclass says
    // what comes back in `context`.
    virtual HRESULT mhShow(ItmMenuContext& context) = 0;

    CMasterView* mpoGetView() const noexcept { return mpoView; }

protected:
    CSubMenu() = default;

    CMasterView* mpoView = nullptr;  // Not owned: the view outlives its popups.
};
