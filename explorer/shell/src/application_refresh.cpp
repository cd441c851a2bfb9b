#include "application_refresh.h"

#include "items_comparators.h"
#include "vault_event.h"

#include "explorer/data/batch_refresh.h"
#include "explorer/data/command_in_progress.h"
#include "explorer/data/refresh_item_collection.h"
#include "explorer/data/view_server_event_handler.h"

#include "common/error_codes.h"

#include "com/ccom_bstr.h"
#include "ui/framework/wait_cursor.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

ApplicationRefresh::ApplicationRefresh()
    : moRefresher([](CCache* cache, std::vector<RefPtr<CCacheObj>>& objects, RefreshNs::RefreshItemI* receiver) {
          return RefreshNs::RunBatchListRefresh(cache, objects, receiver);
      }) {}

void ApplicationRefresh::mvAddFrame(BroadcastFrame* frame) {
    if (frame && std::find(moFrames.begin(), moFrames.end(), frame) == moFrames.end()) moFrames.push_back(frame);
}

void ApplicationRefresh::mvRemoveFrame(BroadcastFrame* frame) {
    moFrames.erase(std::remove(moFrames.begin(), moFrames.end(), frame), moFrames.end());
}

int ApplicationRefresh::Refresh(UINT_PTR sender, CCache* cache, RefreshNs::RefreshItemI** out) {
    if (!out) return -1;
    *out = nullptr;
    std::vector<RefreshNs::RefreshIF*> live;
    for (BroadcastFrame* frame : moFrames)
        if (frame && IsWindow(frame->mhGetFrameWindow())) live.push_back(&frame->moGetFrameRefresh());
    if (live.empty()) return 0;
    // A failed add finishes the collection, and with it every receiver
    // gathered, and the receiver that could not be added.
    return RefreshNs::GatherReceivers(live, sender, cache, out);
}

HRESULT ApplicationRefresh::mhRefreshObjects(CCache* cache, std::vector<RefPtr<CCacheObj>>& objects) {
    CWaitCursor wait;
    if (!cache) return E_POINTER;
    if (objects.empty()) return S_FALSE;
    RefreshNs::RefreshItemI* received = nullptr;
    const int answer = Refresh(0, cache, &received);
    // The receiver is finished, never just released, so that the views
    // apply what it collected; without one the cache is refreshed all the
    // same.
    RefreshNs::RefreshItemPtr receiver(answer == 1 ? received : nullptr);
    const HRESULT hr = moRefresher ? moRefresher(cache, objects, receiver.get()) : E_UNEXPECTED;
    receiver.reset();
    if (FAILED(hr)) return hr;
    return answer < 0 ? E_OUTOFMEMORY : S_OK;
}

HRESULT ApplicationRefresh::mhRefreshItemsByPath(const std::u16string& path) {
    if (gbCommandInProgress) return 0;
    RefPtr<CVaultManager> vaults = GetVaultManager();
    if (!vaults || path.empty()) return E_OXN_MISSING_VIEW_INFO;
    std::u16string folder = path;
    if (folder.back() == u'\\') folder.pop_back();
    if (folder.empty()) return E_OXN_MISSING_VIEW_INFO;
    RefPtr<CVaultNode> vault = vaults->FindVaultByPath(folder);
    CCache* cache = vault ? vault->mpoGetCache() : nullptr;
    if (!cache) return E_OXN_MISSING_VIEW_INFO;
    GetItemsComparePath inFolder(folder);
    std::vector<RefPtr<CCacheObj>> objects;
    cache->GetItems(inFolder, objects);
    return mhRefreshObjects(cache, objects);
}

void ApplicationRefresh::mvPostVaultEvent(const std::u16string& vaultName, LONG projectId) {
    if (gbCommandInProgress) return;
    // The first frame whose window is still there: a null window would make
    // the post a thread message that no frame receives and frees.
    HWND window = nullptr;
    for (BroadcastFrame* frame : moFrames) {
        if (frame && IsWindow(frame->mhGetFrameWindow())) {
            window = frame->mhGetFrameWindow();
            break;
        }
    }
    if (!window) return;
    auto record = std::unique_ptr<VaultEventRecord>(new (std::nothrow) VaultEventRecord{vaultName, projectId});
    if (!record) return;
    // The frame takes the record when it handles the message
    // (ui::TakePostedRecord); one never delivered is freed by the queue.
    ui::PostOwnedMessage(window, kVaultEventMessage, 0, std::move(record));
}

ViewFrameLink* ApplicationRefresh::mpoFindRegisteredView(LONG viewId) {
    auto registered = moRegisteredViews.find(viewId);
    return registered == moRegisteredViews.end() ? nullptr : registered->second;
}

HRESULT ApplicationRefresh::mhRegisterView(const std::vector<std::u16string>& names, ViewFrameLink* frame,
                                           LONG* viewId) {
    if (viewId) *viewId = 0;
    CViewServerEventHandler* handler = GetViewServerEventHandler();
    if (!handler) return 0;
    if (!handler->mpoViewServer) return E_UNEXPECTED;
    // A name the view server refuses leaves the others registered.
    HRESULT result = S_OK;
    for (const std::u16string& name : names) {
        CComBSTR text(name.c_str());
        if (!text) return E_OUTOFMEMORY;
        LONG id = 0;
        const HRESULT hr = handler->mpoViewServer->RegisterView(text, handler, &id);
        if (FAILED(hr)) {
            if (SUCCEEDED(result)) result = hr;
            continue;
        }
        handler->moViews.insert(id);
        moRegisteredViews[id] = frame;
        if (viewId) *viewId = id;
    }
    return result;
}

HRESULT ApplicationRefresh::mhUnregisterViews(const std::vector<LONG>& viewIds) {
    CViewServerEventHandler* handler = GetViewServerEventHandler();
    if (!handler) return 0;
    HRESULT hr = 0;
    for (LONG id : viewIds) {
        hr = handler->UnregisterView(id);
        moRegisteredViews.erase(id);
    }
    return hr;
}
