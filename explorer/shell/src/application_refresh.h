// ApplicationRefresh: the application's side of the refresh framework and
// of the view server's bookkeeping, which the application object (CWinApp)
// derives from. It fans a refresh request out to the open main frames,
// refreshes cached objects picked by folder path or by project, defers
// vault events to the first frame and mirrors the view registrations of
// the frames. The application provides the vault list and the view-server
// handler (ApplicationLink) and the batch-list refresher.
//
// Nothing of it runs while an item command runs (gbCommandInProgress): the
// refresh by path and the vault events are dropped then. GUI thread only.
#pragma once

#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/data/refresh.h"

#include "common/ref_ptr.h"

#include "ui/window_types.h"
#include "winapi/types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// An open main frame as the broadcast sees it (the main frame implements
// it).
class BroadcastFrame {
public:
    // The frame's window; one that is no window any more (being destroyed)
    // is left out.
    virtual HWND mhGetFrameWindow() const = 0;
    // The frame's part in a refresh.
    virtual RefreshNs::RefreshIF& moGetFrameRefresh() = 0;

protected:
    ~BroadcastFrame() = default;
};

class ApplicationRefresh : public ApplicationLink, public RefreshNs::RefreshIF {
public:
    // Re-reads `objects` of `cache` from the item manager and tells
    // `receiver` (may be null: the cache is still brought up to date) what
    // changed; the caller finishes the receiver.
    using BatchListRefresher = std::function<HRESULT(CCache* cache, std::vector<RefPtr<CCacheObj>>& objects,
                                                     RefreshNs::RefreshItemI* receiver)>;

    // The application's own: the batch-list refresher of the data layer
    // (RefreshNs::RunBatchListRefresh).
    ApplicationRefresh();
    // Tests put a recording refresher in its place.
    explicit ApplicationRefresh(BatchListRefresher refresher) : moRefresher(std::move(refresher)) {}

    // The open main frames, in the order they opened. Not owned.
    void mvAddFrame(BroadcastFrame* frame);
    void mvRemoveFrame(BroadcastFrame* frame);
    const std::vector<BroadcastFrame*>& Frames() const noexcept { return moFrames; }

    // RefreshIF: asks each live frame; with one frame its answer passes
    // through, with several the receivers are joined in one collection.
    // 1 with the receiver, 0 when no frame takes part, -1 on failure (every
    // receiver obtained finished).
    int Refresh(UINT_PTR sender, CCache* cache, RefreshNs::RefreshItemI** out) override;

    // Refreshes `objects` of `cache` for every frame, with the wait cursor:
    // E_POINTER without a cache, S_FALSE for no objects, else the
    // refresher's result. Without a receiver (no frame takes part) the
    // cache is still refreshed; when the broadcast failed, E_OUTOFMEMORY
    // after it.
    HRESULT mhRefreshObjects(CCache* cache, std::vector<RefPtr<CCacheObj>>& objects);

    // ApplicationLink: the cached objects in the folder `path` of the vault
    // whose view folder holds it (one trailing "\" dropped), refreshed as
    // mhRefreshObjects does. 0 while an item command runs;
    // E_OXN_MISSING_VIEW_INFO without a vault list, for an empty path or one
    // in no vault's view folder, or for a vault without a cache.
    HRESULT mhRefreshItemsByPath(const std::u16string& path) override;
    // ApplicationLink: posts kVaultEventMessage with a new VaultEventRecord
    // to the first open frame whose window is still there (the record freed
    // again when the post fails). Nothing while an item command runs or
    // without such a frame.
    void mvPostVaultEvent(const std::u16string& vaultName, LONG projectId) override;
    // ApplicationLink: the frame that registered `viewId`; null for an
    // unknown id.
    ViewFrameLink* mpoFindRegisteredView(LONG viewId) override;

    // Registers each of `names` with the view server for `frame`, through the
    // view-server handler: each id given is recorded in the handler's set and
    // in the registered views, and the last one is put in `*viewId`. 0 (and
    // nothing registered) without a handler. A refused name is passed over:
    // the others are still registered, and the first refusal's HRESULT is
    // the result. E_OUTOFMEMORY when a name cannot be copied.
    HRESULT mhRegisterView(const std::vector<std::u16string>& names, ViewFrameLink* frame, LONG* viewId) override;
    // Unregisters each id (those the handler holds) and forgets it: the last
    // result; 0 without a handler.
    HRESULT mhUnregisterViews(const std::vector<LONG>& viewIds) override;

protected:
    ~ApplicationRefresh() = default;

private:
    BatchListRefresher moRefresher;
    std::vector<BroadcastFrame*> moFrames;             // Not owned.
    std::map<LONG, ViewFrameLink*> moRegisteredViews;  // view id -> its frame; not owned
};
