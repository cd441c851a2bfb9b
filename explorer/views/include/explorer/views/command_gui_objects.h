// The GUI update objects: a change that both report views of a document
// must show (a selection in the folder tree, a new row, a rename, an
// expansion whose children were loaded, a log-out, items to select) travels
// as the hint of the document's UpdateAllViews(nullptr, 0, hint). Each
// view's OnUpdate recognises a CCommandGUIObject (gpoAsCommandGUIObject)
// and applies the operation for its kind of view, in the order of the
// document's views (the folder view first). The object stays its builder's.
#pragma once

#include "explorer/views/gui_update_links.h"

#include "explorer/data/cache_obj.h"

#include "common/ref_ptr.h"

#include "com/cstring.h"
#include "ui/framework/object.h"
#include "winapi/types.h"

#include <memory>
#include <set>

class CCache;
class CReportRecord;

class CCommandGUIObject : public CObject {
    DECLARE_DYNAMIC(CCommandGUIObject)
public:
    // Both do nothing and return true here.
    virtual bool mbApplyToActionPane(ActionPaneUpdateLink& pane);
    virtual bool mbApplyToItemFolderView(ItemFolderUpdateLink& view);
};

// The hint as a GUI update object; null for any other hint.
CCommandGUIObject* gpoAsCommandGUIObject(CObject* hint);

// A record became selected in the folder view: the action pane shows its
// folder (an item's parent folder, the item flag then set) and the folder
// view aligns its selection when `select` is set.
class CGUIIFVSelChange : public CCommandGUIObject {
    DECLARE_DYNAMIC(CGUIIFVSelChange)
public:
    CGUIIFVSelChange(CCache* cache, CReportRecord* record, bool select)
        : mpoCache(cache), mpoRecord(record), mbSelect(select) {}
    bool mbApplyToActionPane(ActionPaneUpdateLink& pane) override;
    bool mbApplyToItemFolderView(ItemFolderUpdateLink& view) override;

    CCache* mpoCache;          // Not owned.
    CReportRecord* mpoRecord;  // Not owned; may be null.
    bool mbSelect;
};

// Holds the selection change an update made in the folder view, to apply
// it to each view as the update reaches it.
class CGUIIFVSelChangeHelper {
public:
    explicit CGUIIFVSelChangeHelper(CCache* cache) : mpoCache(cache) {}
    virtual ~CGUIIFVSelChangeHelper() = default;
    // The held change's operation for the view; true when none is held.
    virtual bool mbForwardToActionPane(ActionPaneUpdateLink& pane);
    virtual bool mbForwardToItemFolderView(ItemFolderUpdateLink& view);
    // Selects and focuses `record`'s row in the folder view (true when it
    // has one) and holds a selection change of it in place of the one held.
    bool mbSelectRecord(ItemFolderUpdateLink& view, CReportRecord* record);

    CCache* mpoCache;  // Not owned.
    std::unique_ptr<CGUIIFVSelChange> moHeld;
};

// A new object under `parent`: a row in each view, selected and in name
// editing. The folder view, first in the document's views, adds its row
// and marks done; the action pane then takes its focused row.
class CGUINewItem : public CCommandGUIObject {
    DECLARE_DYNAMIC(CGUINewItem)
public:
    CGUINewItem(CCache* cache, CReportRecord* parent, RefPtr<CCacheObj> object)
        : mpoParent(parent), moObject(std::move(object)), moHelper(cache) {}
    bool mbApplyToActionPane(ActionPaneUpdateLink& pane) override;
    bool mbApplyToItemFolderView(ItemFolderUpdateLink& view) override;

    CReportRecord* mpoParent;  // Not owned.
    RefPtr<CCacheObj> moObject;
    CGUIIFVSelChangeHelper moHelper;
    bool mbDone = false;
};

// A record was renamed: both views redraw and show their selection again.
// A record to re-select is selected in the folder view, and the action pane
// then lists its folder anew.
class CGUIRename : public CCommandGUIObject {
    DECLARE_DYNAMIC(CGUIRename)
public:
    CGUIRename(CCache* cache, CReportRecord* reselect, CReportRecord* renamed, CString newName)
        : mpoReselect(reselect), mpoRenamed(renamed), moNewName(std::move(newName)), moHelper(cache) {}
    bool mbApplyToActionPane(ActionPaneUpdateLink& pane) override;
    bool mbApplyToItemFolderView(ItemFolderUpdateLink& view) override;

    CReportRecord* mpoReselect;  // Not owned; may be null.
    CReportRecord* mpoRenamed;   // Not owned.
    CString moNewName;
    CGUIIFVSelChangeHelper moHelper;
};

// Both views end a name's edit in progress (its text committed), before a
// new row starts its own.
class CGUITriggerRenameComplete : public CCommandGUIObject {
    DECLARE_DYNAMIC(CGUITriggerRenameComplete)
public:
    bool mbApplyToActionPane(ActionPaneUpdateLink& pane) override;
    bool mbApplyToItemFolderView(ItemFolderUpdateLink& view) override;
};

// A record to expand in the view it belongs to (its kind): a folder row
// whose children were never loaded gets them from its links.
class CGUIExpand : public CCommandGUIObject {
    DECLARE_DYNAMIC(CGUIExpand)
public:
    CGUIExpand(CCache* cache, CReportRecord* record) : mpoRecord(record), moHelper(cache) {}
    bool mbApplyToActionPane(ActionPaneUpdateLink& pane) override;
    bool mbApplyToItemFolderView(ItemFolderUpdateLink& view) override;

    CReportRecord* mpoRecord;  // Not owned.
    CGUIIFVSelChangeHelper moHelper;
};

// A vault was logged out: its row falls back to one placeholder; the pane
// forgets what it showed of that vault.
class CGUILogout : public CCommandGUIObject {
    DECLARE_DYNAMIC(CGUILogout)
public:
    explicit CGUILogout(CReportRecord* vaultRecord) : mpoVaultRecord(vaultRecord) {}
    bool mbApplyToActionPane(ActionPaneUpdateLink& pane) override;
    bool mbApplyToItemFolderView(ItemFolderUpdateLink& view) override;

    CReportRecord* mpoVaultRecord;  // Not owned.
};

// The action pane selects the rows of these item ids.
class CGUIAPVSelectItems : public CCommandGUIObject {
    DECLARE_DYNAMIC(CGUIAPVSelectItems)
public:
    explicit CGUIAPVSelectItems(std::set<LONG> ids) : moIds(std::move(ids)) {}
    bool mbApplyToActionPane(ActionPaneUpdateLink& pane) override;

    std::set<LONG> moIds;
};
