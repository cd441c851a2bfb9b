// CMasterViewHelper: the view helper built on the stack around one report
// view (a master view, through MasterViewLink). It answers what every
// command asks first - the selected records and nodes, the vault the view
// shows, the row a new object goes under, the kind of the selection - and
// makes, checks and publishes the payload of cut, copy, paste, drag and drop
// (the application's clipboard container), including the paste of files
// copied by a file manager.
//
// A null view answers nothing. GUI thread only.
#pragma once

#include "explorer/interaction/drag_drop_container.h"
#include "explorer/interaction/master_view_link.h"

#include "explorer/document/view_helper.h"

#include "common/ref_ptr.h"

#include "com/ccom_ptr.h"
#include "oxnvault/interfaces.h"

#include "winapi/types.h"

#include <string>
#include <vector>

class CReportRecord;
class CXTPReportRecords;
class CXTPReportRow;

// The modes of GetSelectedNodes: the records of a single selected row, or
// the nodes of every selected row.
enum SelectedNodesMode : int {
    kSelectedRecordsMode = 2,
    kSelectedNodesMode = 3,
};

// The count classes of a selection's kind (the context menu's choice).
enum SelectionCountClass : LONG {
    kSelectionNothing = 1,
    kSelectionOne = 2,
    kSelectionSeveralOfOneKind = 4,
    kSelectionMixed = 8,
};

class CMasterViewHelper : public CViewHelper {
public:
    explicit CMasterViewHelper(MasterViewLink* view, DWORD word = 0) : view_(view), word_(word) {}
    virtual ~CMasterViewHelper() = default;

    // CViewHelper.
    void GetSelectedNodes(std::vector<RefPtr<CTreeNode>>& nodes, LONG mask) const override;
    void mvGetSelectedNodesOrFolder(std::vector<RefPtr<CTreeNode>>& nodes, LONG mask,
                                    bool useShownObject) const override;
    bool mbGetParentNode(const RefPtr<CTreeNode>& node, RefPtr<CTreeNode>& parent) const override;
    RefPtr<CVaultNode> GetViewVault() const override;
    LONG mlGetRowCount() const override;

    // The selected record when exactly one row is selected and the view has
    // a vault; null otherwise.
    CReportRecord* GetSelectedRecords() const;
    // The selected rows in selection order (in kSelectedRecordsMode only
    // when exactly one is selected); a row counts when its record is a
    // CReportRecord and, with a positive mask, its node's object passes it.
    // Records are appended in kSelectedRecordsMode, nodes in
    // kSelectedNodesMode. Nothing without a vault.
    void GetSelectedNodes(std::vector<CReportRecord*>* records, std::vector<RefPtr<CTreeNode>>* nodes, int mode,
                          LONG mask) const;
    // The nodes of the expanded item rows, in row order.
    void mvGetAllRowNodes(std::vector<RefPtr<CTreeNode>>& nodes) const;
    // Whether the node is an item whose parent row is an item.
    bool mbIsChildItem(const RefPtr<CTreeNode>& node) const;
    // The row a new object goes under: the first selected row when it is a
    // vault or item folder, else the row of its record's parent record; the
    // action pane asks the document's item-folder view. Null when nothing
    // is selected there.
    CXTPReportRow* mpoGetFolderRow() const;
    // The count class and object type of the selection (the context menu's
    // choice).
    void mvGetSelectionKind(LONG& countClass, LONG& objectType) const;

    // The files picked for "New Item From File" (`generate`) or "Add Files
    // To Item" in the vault's file-browse dialog, in order. E_POINTER
    // without a vault or its vault object; E_OXN_CANCELLED_BY_USER when none
    // was picked. A failure of the dialog is raised as a COM error with the
    // vault object's error info.
    HRESULT GenerateItemsFromFiles(std::vector<std::u16string>& paths, bool generate) const;

    // Hands the selection to the vault client's selection list, made first
    // (by class id) when `list` holds none: the selected rows of the view, or
    // when it has none those of the document's item-folder view; one entry a
    // file, item, item folder or vault row, with its name, id and the id of
    // the folder or item it was listed under. E_POINTER without a view or a
    // control; a failed creation is returned, a failed add raised as a COM
    // error with the list's error info. The names handed over are freed here
    // (the list keeps copies).
    HRESULT mhFillSelectionList(CComPtr<OxnVaultLib::IOxnSelectionList>& list) const;

    // Payloads. The only maker and publisher of a payload: clears the
    // published one, makes the new one from `records`, else from `paths`
    // (kPayloadFiles), else from the view's selection, publishes it, checks
    // it, and clears it again when the check fails. `out` gets the payload
    // in every case; the check's result is returned. An operation that
    // makes no payload returns S_OK and does nothing.
    HRESULT mhCreatePayload(LONG operation, const std::vector<std::u16string>& paths, CXTPReportRecords* records,
                            CReportRecord* targetRecord, RefPtr<CDragDropContainer>& out) const;
    RefPtr<CDragDropContainer> mpoCreateFilesPayload(const std::vector<std::u16string>& paths, LONG operation,
                                                     CReportRecord* targetRecord, MasterViewLink* view) const;
    RefPtr<CDragDropContainer> mpoCreateSelectionPayload(LONG operation, MasterViewLink* view) const;
    // The parents of the nodes, for a cut, a removal from an item, a drag or
    // a change of link type: each must allow taking the node out of it.
    HRESULT mhCheckPayloadParents(const std::vector<RefPtr<CTreeNode>>& nodes, LONG operation) const;
    // Whether the published payload may be pasted on its target record.
    HRESULT mhCheckPasteOfPayload() const;
    // Files on the clipboard (a file manager's copied files, or the private
    // path list) as the published file payload on the selected row. False
    // when there are none or the view has no vault or single selection.
    bool PasteFromClipboard() const;
    // The clipboard changed: when it offers outside paths and the view has a
    // vault and a single selected row, the published payload gives way to
    // them (cleared), so that the next paste takes the clipboard's paths
    // (PasteFromClipboard, run before the paste) and reads them then. Only
    // the clipboard's formats are asked: any program may put a list of any
    // size there at any time, and reading it here would stop the window for
    // as long as it takes. True when the payload gave way.
    bool YieldPayloadToClipboard() const;

    MasterViewLink* View() const noexcept { return view_; }

private:
    CXTPReportControl* Control() const;

    MasterViewLink* view_;  // Not owned; may be null.
    DWORD word_;
};
