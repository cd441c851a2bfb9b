// What the navigation of a command line needs of a main frame, its document
// and its views (the main frame implements it): the document's vault list
// and attach, the vault's row in the item-folder view, the selection of a
// path or of items, and the keyboard focus.
#pragma once

#include "explorer/data/vault_manager.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <set>
#include <string>

class FrameNavigation {
public:
    // Where the keyboard focus goes (mvFocus).
    static constexpr int kFocusFolderView = 1;  // the item-folder view, made its frame's active view
    static constexpr int kFocusActionPane = 2;

    // The vault list of the frame's document; null when the frame has no
    // item-folder view or no document (navigation then gives up).
    virtual RefPtr<CVaultManager> mpoGetVaultManager() = 0;
    // Makes the vault (by its view GUID) the document's current vault.
    virtual void mvSetCurrentVault(const GUID& viewId) = 0;
    // Attaches and logs in to the vault (by its view GUID), with the
    // attach's own dialogs; its HRESULT.
    virtual HRESULT mhAttachVault(const GUID& viewId) = 0;

    // The vault's row in the item-folder view: whether it is there, whether
    // its children are loaded, loading them (the document's load of a
    // node's children), and focusing it in the report, made visible.
    virtual bool mbHasVaultRow(CVaultNode& vault) = 0;
    virtual bool mbVaultRowChildrenLoaded(CVaultNode& vault) = 0;
    virtual HRESULT mhLoadVaultRowChildren(CVaultNode& vault) = 0;
    virtual void mvFocusVaultRow(CVaultNode& vault) = 0;

    // Selects the items `ids` of the folder at `path` (the frame's selection
    // of items).
    virtual void mvSelectItems(const std::u16string& path, const std::set<LONG>& ids) = 0;
    // Selects `path` in the item-folder view (the master view's selection of
    // a path, mode 7) and focuses the row that yields, when one does.
    virtual void mvSelectPathAndFocusRow(const std::u16string& path) = 0;
    // Moves the keyboard focus (kFocusFolderView, kFocusActionPane).
    virtual void mvFocus(int mode) = 0;
    // Focuses the action pane's first row.
    virtual void mvFocusActionPaneFirstRow() = 0;

protected:
    ~FrameNavigation() = default;
};
