// A view whose rows a test sets: its selection, the object it shows, each
// row's parent row, its row count and the vault its document shows. It
// records the masks it is asked with.
#pragma once

#include "explorer/document/view_helper.h"

#include <map>
#include <vector>

namespace explorer_test {

class ScriptedView : public CViewHelper {
public:
    void GetSelectedNodes(std::vector<RefPtr<CTreeNode>>& nodes, LONG mask) const override {
        selectionMasks.push_back(mask);
        nodes.insert(nodes.end(), selected.begin(), selected.end());
    }
    void mvGetSelectedNodesOrFolder(std::vector<RefPtr<CTreeNode>>& nodes, LONG mask,
                                    bool useShownObject) const override {
        fallbackMasks.push_back(mask);
        GetSelectedNodes(nodes, mask);
        if (nodes.empty() && useShownObject && shown) nodes.push_back(shown);
    }
    bool mbGetParentNode(const RefPtr<CTreeNode>& node, RefPtr<CTreeNode>& parent) const override {
        auto row = parents.find(node.get());
        if (row == parents.end()) return false;
        parent = row->second;
        return true;
    }
    RefPtr<CVaultNode> GetViewVault() const override { return vault; }
    LONG mlGetRowCount() const override { return rowCount; }

    std::vector<RefPtr<CTreeNode>> selected;
    RefPtr<CTreeNode> shown;
    std::map<const CTreeNode*, RefPtr<CTreeNode>> parents;
    RefPtr<CVaultNode> vault;
    LONG rowCount = 0;
    mutable std::vector<LONG> selectionMasks;
    mutable std::vector<LONG> fallbackMasks;
};

}  // namespace explorer_test
