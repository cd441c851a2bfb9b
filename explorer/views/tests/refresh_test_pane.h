// The action pane as the refresh of the views meets it, without a window: a
// master view over a report control of its own, listing the folder a test
// names (its path, its rows), whose path walk starts below that folder as
// the action pane's does, and which counts its populations and its
// reactions to a changed selection.
#pragma once

#include "explorer/views/action_pane_refresh_link.h"
#include "explorer/views/master_view.h"

#include "explorer/document/report_record.h"
#include "explorer/document/view_roles.h"

#include "explorer/data/cache.h"

#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "winapi/text.h"

#include <string>
#include <vector>

namespace refresh_testing {

// A control that counts its populations: one per refresh is one repaint.
class CountingControl : public CXTPReportControl {
public:
    void Populate() override {
        ++populates;
        CXTPReportControl::Populate();
    }
    int populates = 0;
};

class TestPane : public CMasterView, public ActionPaneViewRole, public ActionPaneRefreshLink {
public:
    // CMasterView, ActionPaneRefreshLink.
    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CountingControl*>(&control); }
    bool mbIsActionPane() const override { return true; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return shown; }
    // The walk of a path goes on below the shown folder ("Demo\Parts" of
    // "Demo\Parts\A.<item>"); the shown folder itself is the top level.
    bool mbAdjustSelectPath(const CString& path, int& start, int& end, bool& last, bool /*prefixed*/) override {
        const std::u16string text = path.GetString();
        const std::u16string folder = shownPath.GetString();
        const size_t from = static_cast<size_t>(start);
        if (folder.empty() || text.compare(from, folder.size(), folder) != 0) return false;
        const size_t after = from + folder.size();
        if (after == text.size()) {
            start = end = static_cast<int>(after);
            return true;
        }
        if (text[after] != u'\\') return false;
        start = static_cast<int>(after + 1);
        const size_t next = text.find(u'\\', after + 1);
        last = next == std::u16string::npos;
        end = static_cast<int>(last ? text.size() : next);
        return true;
    }
    CReportRecord* mpoAddNodeRecord(RefPtr<CTreeNode> node, CReportRecord* parent) override {
        auto* record = new CReportRecord(std::move(node), nullptr);
        record->mlKind = kRecordKindActionPane;
        (parent ? parent->GetChilds() : control.GetRecords())->Add(record);
        return record;
    }
    CString moGetShownPath() const override { return shownPath; }
    bool mbShowsTreeItem() const override { return showsItem; }
    bool mbReplacePathPrefix(const CString& oldPrefix, const CString& newPrefix) override {
        replaced.push_back(winapi::ToUtf8(oldPrefix.GetString()) + " -> " + winapi::ToUtf8(newPrefix.GetString()));
        return false;
    }
    void mvOnSelectionChanged(bool updateCommandBars, bool updatePreview) override {
        reactions.push_back(updateCommandBars && updatePreview);
    }

    // Lists `folder`'s cached children as the pane's rows.
    void List(const RefPtr<CTreeNode>& folder, const CString& path) {
        shown = folder;
        shownPath = path;
        control.ResetContent();
        std::vector<RefPtr<CCacheObj>> children;
        folder->moCacheObj->moInner->mpoCache->mvGetChildren(*folder->moCacheObj->moInner, children);
        for (RefPtr<CCacheObj>& child : children)
            mpoAddNodeRecord(RefPtr<CTreeNode>(new CTreeNode(std::move(child))), nullptr);
        control.Populate();
    }

    CountingControl control;
    RefPtr<CTreeNode> shown;
    CString shownPath;
    bool showsItem = false;
    std::vector<std::string> replaced;
    std::vector<bool> reactions;

protected:
    void mvOnSelectionChanged() override {}
    void PostNcDestroy() override {}  // the test owns it
};

}  // namespace refresh_testing
