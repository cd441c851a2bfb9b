// What the command dispatcher asks of the view a command runs on (the
// master views implement it beside CView): its selected rows, its report
// control, its vault, and the two operations of its own that commands
// reach - the pick of a dynamic submenu entry and the adding of files.
#pragma once

#include "explorer/data/tree_node.h"
#include "explorer/data/vault_node.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <vector>

class CXTPReportControl;

class CommandViewLink {
public:
    // Appends the nodes of the selected rows of every kind, in selection
    // order.
    virtual void mvGetSelectedNodes(std::vector<RefPtr<CTreeNode>>& nodes) const = 0;
    // The view's report control; null before its window exists. Not owned.
    virtual CXTPReportControl* mpoGetReportControl() const = 0;
    // The vault node the view shows; empty when there is none.
    virtual RefPtr<CVaultNode> GetViewVault() const = 0;
    // Hands the picked id of a dynamic submenu entry to the command
    // component that offered it.
    virtual HRESULT mhRunDynamicCommand(LONG pickedId) = 0;
    // Links files the user chooses to the selected item.
    virtual HRESULT mhAddFilesToItem() = 0;

protected:
    ~CommandViewLink() = default;
};
