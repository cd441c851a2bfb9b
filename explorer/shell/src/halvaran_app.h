// CHalvaranApp: the explorer's one application object.
//
// Start-up makes sure one explorer process runs per user (a later start
// hands its command line to the first and ends), starts the localised
// texts and the component runtime, connects the view-server event handler
// to the vault client's view and notification servers, registers the one
// document template (CHalvaranDoc in a CMainFrame, first view
// CItemFolderView), opens the first window with the program's own command
// line applied, and then one more window for every command line a later
// start forwarded meanwhile, in arrival order. It holds what every window
// shares: the vault list, the view-server event handler, the open frames
// and the registered views (ApplicationRefresh, which is also its refresh
// broadcast), the command-running flag and the icons manager.
//
// The program makes one (gpoMakeHalvaranApp) and runs it (AfxWinMain).
#pragma once

#include "application_refresh.h"

#include "explorer/interaction/application_payload.h"

#include "explorer/commands/application_windows.h"

#include "explorer/data/vault_manager.h"

#include "explorer/support/icons_manager.h"

#include "common/ref_ptr.h"

#include "ui/framework/win_app.h"
#include "ui/window_types.h"

#include <memory>
#include <string>

class CDocument;
class CFrameWnd;
class CMultiDocTemplate;
class CViewServerEventHandler;
class ForwardedLineQueue;
class HalvaranSingleInstance;

class CHalvaranApp : public CWinApp, public ApplicationRefresh, public ApplicationPayload, public ApplicationWindows {
public:
    CHalvaranApp();
    ~CHalvaranApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // A new window for one forwarded command line: a new document and frame
    // from the template, cascaded from the last window, which then applies
    // the line. Message 61700 when no window could be made (the line is
    // dropped then).
    void mvOpenCommandLineInNewWindow(const std::u16string& text);
    // ApplicationWindows: Open In New Window (32879) and, with an empty
    // node, New Frame. A new document and frame from the template where the
    // last one opened (message 61700 when none could be made); for a node,
    // the new document works on the node's vault and the new frame's
    // folder tree is opened down to the node's row, which gets the focus.
    void mvOpenNodeInNewWindow(RefPtr<CTreeNode> node) override;
    // New Frame (57613): a new, empty window.
    void mvOnNewFrame() { mvOpenNodeInNewWindow(nullptr); }
    // New (57600): resets the active frame's document in place when it may
    // be; without an active frame or document, a new document and frame.
    void mvOnFileNew();
    // About (57664): the About box, modal.
    void mvOnAppAbout();
    // Help Contents (32917): the explorer's help topic.
    void mvOnHelpContents();
    // The last document of the template's list; null when there is none.
    CDocument* mpoGetLastDocument() const;

    // ApplicationLink.
    RefPtr<CVaultManager> GetVaultManager() override { return moVaultManager; }
    void SetVaultManager(RefPtr<CVaultManager> vaults) override { moVaultManager = std::move(vaults); }
    // The view-server event handler, connected to the view and notification
    // servers at its first use once the first frame is made (and in any case
    // once the first window has been painted); null before, or when the
    // start ended early.
    CViewServerEventHandler* GetViewServerEventHandler() override;
    // Whether the handler has been made (without making it).
    bool mbViewServerConnected() const { return moViewServerEventHandler != nullptr; }

    // ApplicationPayload: the one payload of the last cut, copy, drag or
    // outside drop, which every frame pastes or drops from. The payload it
    // replaces is emptied first, so that whoever still holds it (a drag
    // that was dropped, a paste that used it up) finds nothing in it.
    void mvSetDragDropContainer(RefPtr<CDragDropContainer> payload) override;
    RefPtr<CDragDropContainer> mpoGetDragDropContainer() const override { return moPayload; }

    IconsManager& moGetIconsManager() { return *moIcons; }
    // The window the next new window is cascaded from.
    const RECT& moGetLastWindowRect() const { return moLastWindowRect; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Steps of InitInstance after the single-instance check.
    BOOL mbStartRuntime();
    void mvConnectViewServer();
    // The new document and frame of mvOpenCommandLineInNewWindow and
    // mvOpenNodeInNewWindow; null (message 61700 shown) when either could
    // not be made.
    CFrameWnd* mpoOpenNewFrame();

    CMultiDocTemplate* mpoDocTemplate = nullptr;  // Not owned: the framework owns the templates.
    RefPtr<CVaultManager> moVaultManager;
    RefPtr<CViewServerEventHandler> moViewServerEventHandler;
    bool mbViewServerWanted = false;  // from the first frame on; connected when first asked for
    RECT moLastWindowRect{};
    std::unique_ptr<ForwardedLineQueue> moForwardedLines;
    std::unique_ptr<HalvaranSingleInstance> moSingleInstance;
    RefPtr<IconsManager> moIcons;
    RefPtr<CDragDropContainer> moPayload;
};
