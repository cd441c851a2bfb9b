// What the action pane's records ask of their view (the action pane view
// implements it): the document it shows and the icon of a node's row. The
// view numbers its icons in its own icon cache, so a row's icon index is
// the view's, never stored in the cached object that every view shares.
#pragma once

#include "explorer/data/tree_node.h"

#include "common/ref_ptr.h"

class CHalvaranDoc;

class ActionPaneLink {
public:
    // The view's document; null when it has none. Not owned.
    virtual CHalvaranDoc* mpoGetDocument() const = 0;
    // The icon of `node`'s row in the view's image list: for an item its
    // up-to-date icon, with the icon of an item that is not up to date at
    // the next index; -1 for none.
    virtual int mlOnNodeRefreshed(const RefPtr<CTreeNode>& node) = 0;

protected:
    ~ActionPaneLink() = default;
};
