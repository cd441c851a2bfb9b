// CDragDropContainer: the one payload of every cut, copy, paste, drag and
// drop in the explorer. It holds either tree nodes (rows taken from a view)
// or file paths (files dropped from outside, pasted or picked), the
// operation that made it, where it lands, and kind flags that sum up what
// it holds. The application keeps at most one (application_payload.h).
#pragma once

#include "explorer/interaction/master_view_link.h"

#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"

#include "common/ref_obj.h"
#include "common/ref_ptr.h"

#include "winapi/types.h"

#include <string>
#include <vector>

class CReportRecord;
class CXTPReportRecords;
class CXTPReportSelectedRows;
struct SAFEARRAY;

// The operations that make a payload (the command that made it).
enum PayloadOperation : LONG {
    kPayloadNone = 0,
    kPayloadCut = 6,
    kPayloadCopy = 7,
    kPayloadDelete = 11,
    kPayloadRemoveFromItem = 20,
    kPayloadDrag = 28,
    kPayloadFiles = 34,
    kPayloadChangeLinkType = 40,
};
// Whether `operation` is one of the above (other than kPayloadNone).
bool gbIsPayloadOperation(LONG operation);

// The kind flags (mlKindFlags): what the held nodes are, by type and by
// whether their parent is an item.
enum PayloadKindFlags : DWORD {
    kHoldsItem = 0x01,
    kHoldsItemUnderItem = 0x02,
    kHoldsFile = 0x04,
    kHoldsFileUnderItem = 0x08,  // a file or BOM under an item
    kHoldsFolder = 0x10,         // a vault or item folder
    kHoldsPathsOnly = 0x20,      // no node, at least one path
    kHoldsBomUnderItem = 0x40,   // besides kHoldsFileUnderItem
    kKindFlagsNotComputed = 0xFFFFFFFF,
};

// The bare failures of the checks: nothing held; no vault for the view.
inline constexpr HRESULT kPayloadEmpty = static_cast<HRESULT>(0xFFFFFFFD);
inline constexpr HRESULT kPayloadNoVault = static_cast<HRESULT>(0xFFFFFFFB);

// How many paths the drop rule looks at.
inline constexpr LONG kDropPathLimit = 500;

class CDragDropContainer : public RefObj {
public:
    // The nodes of the selected rows (rows without a node are passed over),
    // taken from `sourceView`.
    CDragDropContainer(CXTPReportSelectedRows* rows, LONG operation, MasterViewLink* sourceView);
    // The nodes of `records` (0 to count - 1), to land on `targetRecord`.
    CDragDropContainer(CXTPReportRecords* records, LONG operation, CReportRecord* targetRecord,
                       MasterViewLink* sourceView);
    // File paths, to land on `targetRecord` in `targetView`.
    CDragDropContainer(std::vector<std::u16string> paths, LONG operation, CReportRecord* targetRecord,
                       MasterViewLink* targetView);

    // Nothing held any more, for every holder: no operation, no views, no
    // nodes or paths, no target, the kind flags not computed (and no paste
    // under way).
    void mvEmpty();
    // The kind flags, unless computed already.
    void mvComputeKindFlags();
    // The held nodes' local paths (empty ones skipped) when no path is held
    // yet and a view is given; then the flags anew.
    void mvFillPathsFromNodes(MasterViewLink* view);
    // The check of the held sources for a copy or a file payload.
    HRESULT mhCheckOperationSources() const;
    // E_ITEM_INVALID_TARGET without a target; else whether the paths may
    // land on it (CanDropPathsOnNode of the target view's document).
    HRESULT mhCheckTarget(const RefPtr<CTreeNode>& target) const;
    // mhCheckTarget, then the held nodes against the target.
    HRESULT mhCheckPasteTarget(const RefPtr<CTreeNode>& target) const;
    // New nodes for `objects` (in order) in place of what is held, their
    // paths and flags by `view`. E_POINTER without a view.
    HRESULT mhSetNodesFromCacheObjects(const std::vector<RefPtr<CCacheObj>>& objects, MasterViewLink* view);
    // Appends the held nodes that have a cached object; returns 0.
    LONG mlGetNodes(std::vector<RefPtr<CTreeNode>>& nodes) const;
    // The payload as an array for the item manager: the nodes' items
    // (VT_DISPATCH), or the paths (VT_BSTR). `holdsNodes` says which.
    HRESULT mhToSafeArray(SAFEARRAY** out, bool* holdsNodes) const;
    // The held nodes' cached objects in order (`out` emptied first).
    void mvGetCacheObjects(std::vector<RefPtr<CCacheObj>>& out, bool* holdsNodes) const;
    // Whether the payload may be dropped on `target` (its record's document
    // decides the path check).
    bool mbCanDropOn(const RefPtr<CTreeNode>& target) const;

    LONG mlOperation = kPayloadNone;
    LONG mlSourceViewKind = 0;
    LONG mlTargetViewKind = 0;
    MasterViewLink* mpoTargetView = nullptr;  // Not owned.
    bool mbHoldsNodes = false;
    std::vector<RefPtr<CTreeNode>> moNodes;
    std::vector<std::u16string> moPaths;
    CReportRecord* mpoTargetRecord = nullptr;  // Not owned.
    DWORD mlKindFlags = kKindFlagsNotComputed;
    // The paste mark: set (to 8) by a paste or drop of the payload, kept apart
    // from the operation, so a Copy payload stays a copy after its first
    // paste.
    LONG mlPasteMark = 0;

protected:
    ~CDragDropContainer() override = default;

private:
    void mvFinish(MasterViewLink* view);
};
