// The roles a main frame's views play for its document. The document finds
// its item-folder view and its action pane view among its views by these
// marks, which the view classes (above the document) take as a base; any
// other view has no role.
#pragma once

// The left pane's tree of vaults and item folders; the document keeps it
// first in its view list.
class ItemFolderViewRole {
public:
    virtual ~ItemFolderViewRole() = default;
};

// The list of the items of the folder chosen in the item-folder view.
class ActionPaneViewRole {
public:
    virtual ~ActionPaneViewRole() = default;
};
