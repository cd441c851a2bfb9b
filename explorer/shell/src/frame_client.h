// What the main frame hosts and what it asks of it: the view classes of its
// folder pane and of its items area, the items area's action pane and
// preview, and the user's permissions on a view's selection. The windows
// themselves are the views' own; the frame knows them only through these.
#pragma once

#include "frame_commands.h"

#include <functional>
#include <memory>

struct CRuntimeClass;
class CDocument;
class CVaultNode;
class CView;

namespace SkellanLib {
class IPreviewFrame;
}

// What the frame asks of the window in its client area's lower row (the
// items-and-preview frame), found there by this base.
class FrameItemsArea {
public:
    // The action pane view the area shows now; null when none.
    virtual CView* mpoGetActionPaneView() = 0;
    // Whether the area has a preview, and telling it to show nothing (an
    // empty file name) or to refresh itself for `vault`.
    virtual bool mbHasPreview() = 0;
    virtual void mvShowNoPreview() = 0;
    virtual void mvRefreshPreview(CVaultNode& vault) = 0;
    // The area's card preview, which the frame's Card Preview switch hides
    // and shows; null when the area has none.
    virtual SkellanLib::IPreviewFrame* mpoGetCardPreview() = 0;

protected:
    ~FrameItemsArea() = default;
};

// The classes a new frame makes: the view its "Folders" pane holds (made
// over the frame's own document when the pane first shows) and the window of
// its items area (made with the frame's creation context). Null: the
// template's view class for the pane; an empty window as the items area. Set once by
// the program before its first frame.
struct MainFrameViewClasses {
    CRuntimeClass* folderPaneView = nullptr;
    CRuntimeClass* itemsArea = nullptr;
};
void gvSetMainFrameViewClasses(const MainFrameViewClasses& classes);
const MainFrameViewClasses& goMainFrameViewClasses();

// The user's permissions on the selection of `view` (of `document`), as the
// frame's command states and its item-command bar ask them. The program
// installs the explorer's rights check; without one nothing is permitted.
using PermissionsSource = std::function<std::unique_ptr<CommandPermissions>(CDocument* document, CView* view)>;
void gvSetPermissionsSource(PermissionsSource source);
// Never null.
std::unique_ptr<CommandPermissions> goPermissionsOf(CDocument* document, CView* view);
