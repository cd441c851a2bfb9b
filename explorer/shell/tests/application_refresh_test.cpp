// The application's refresh broadcast over frames that record what they are
// asked, the real refresh framework's receivers and collection, and a
// refresher that records what it is given.
#include "application_refresh.h"
#include "items_comparators.h"
#include "vault_event.h"

#include "explorer/data/command_in_progress.h"
#include "explorer/data/view_server_event_handler.h"

#include "explorer_testing/demo_vault_fixture.h"
#include "explorer_testing/item_objects.h"
#include "explorer_testing/recording_receiver.h"

#include "common/error_codes.h"
#include "ui/message_queue.h"
#include "ui/window_class.h"
#include "ui/window_functions.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using explorer_testing::RecordingReceiver;
using namespace BellquistLib;

// What the frames' windows received of the vault events (the records
// taken over, as a frame does), with the window each went to.
struct ReceivedEvent {
    HWND window;
    std::unique_ptr<VaultEventRecord> record;
};
std::vector<ReceivedEvent> gReceivedEvents;

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kVaultEventMessage) {
        gReceivedEvents.push_back({window, ui::TakePostedRecord<VaultEventRecord>(lParam)});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A main frame with a window of its own (or none) that answers a refresh as
// scripted: 1 with a recording receiver, 0, or -1.
class RecordingFrame : public BroadcastFrame, public RefreshNs::RefreshIF, public ViewFrameLink {
public:
    RecordingFrame(std::string name, std::vector<std::string>& log, int& finished, bool withWindow = true)
        : name_(std::move(name)), log_(log), finished_(finished) {
        if (!withWindow) return;
        WNDCLASSW frameClass{};
        frameClass.lpszClassName = u"RecordingFrameWindow";
        frameClass.lpfnWndProc = &FrameWindowProc;
        RegisterClassW(&frameClass);  // once per program; a second time it exists
        window_ =
            CreateWindowExW(0, u"RecordingFrameWindow", u"Frame", 0, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    }
    ~RecordingFrame() { CloseWindow(); }
    void CloseWindow() {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
    }

    HWND mhGetFrameWindow() const override { return window_; }
    RefreshNs::RefreshIF& moGetFrameRefresh() override { return *this; }

    int Refresh(UINT_PTR sender, CCache*, RefreshNs::RefreshItemI** out) override {
        log_.push_back(name_ + " asked " + std::to_string(sender));
        if (answer == 1) *out = new RecordingReceiver(name_, log_, &finished_);
        return answer;
    }

    DWORD mdwGetLastRefreshTick() const override { return 0; }
    HRESULT mhRefreshSelection(bool) override { return S_OK; }

    int answer = 1;

private:
    std::string name_;
    std::vector<std::string>& log_;
    int& finished_;
    HWND window_ = nullptr;
};

// The application's broadcast with the vault list and the handler it is
// given, and a refresher that logs what it is given and marks every
// receiver dirty through what it was handed.
class TestApplication : public ApplicationRefresh {
public:
    explicit TestApplication(std::vector<std::string>& log)
        : ApplicationRefresh(
              [this](CCache* cache, std::vector<RefPtr<CCacheObj>>& objects, RefreshNs::RefreshItemI* receiver) {
                  std::string names;
                  for (const RefPtr<CCacheObj>& object : objects)
                      names += " " + winapi::ToUtf8(object->moInner->moName);
                  log_.push_back(std::string("refresher") + (cache ? "" : " no cache") +
                                 (receiver ? "" : " no receiver") + names);
                  if (receiver) receiver->mvMarkAllDirty();
                  return refresherResult;
              }),
          log_(log) {}
    ~TestApplication() = default;

    RefPtr<CVaultManager> GetVaultManager() override { return vaults; }
    void SetVaultManager(RefPtr<CVaultManager> list) override { vaults = std::move(list); }
    CViewServerEventHandler* GetViewServerEventHandler() override { return handler; }

    RefPtr<CVaultManager> vaults;
    CViewServerEventHandler* handler = nullptr;  // Not owned.
    HRESULT refresherResult = S_OK;

private:
    std::vector<std::string>& log_;
};

class ApplicationRefreshTest : public item_objects::ItemObjectsTest {
protected:
    void SetUp() override {
        ItemObjectsTest::SetUp();
        ui_testing::EnsureApplication();
        app_ = std::make_unique<TestApplication>(log_);
    }
    void TearDown() override {
        frames_.clear();
        app_.reset();
        ItemObjectsTest::TearDown();
    }
    RecordingFrame& AddFrame(const std::string& name, int answer, bool withWindow = true) {
        frames_.push_back(std::make_unique<RecordingFrame>(name, log_, finished_, withWindow));
        frames_.back()->answer = answer;
        app_->mvAddFrame(frames_.back().get());
        return *frames_.back();
    }
    // A cached object of `record` (no cache of its own).
    static RefPtr<CCacheObj> Cached(const item_objects::ObjectRecord& record) {
        RefPtr<CCacheObjInner> inner(
            new CCacheObjInner(nullptr, record.type, record.id, item_objects::Make(record), record.name));
        return RefPtr<CCacheObj>(new CCacheObj(inner, record.parentType, record.parentId));
    }

    std::vector<std::string> log_;
    int finished_ = 0;
    std::unique_ptr<TestApplication> app_;
    std::vector<std::unique_ptr<RecordingFrame>> frames_;
};

TEST_F(ApplicationRefreshTest, OneLiveFramesAnswerPassesThroughUnchanged) {
    for (int answer : {1, 0, -1}) {
        frames_.clear();
        app_ = std::make_unique<TestApplication>(log_);
        AddFrame("gone", 1, false);  // a frame being destroyed is not asked
        AddFrame("A", answer);
        RefreshNs::RefreshItemI* receiver = nullptr;
        log_.clear();
        EXPECT_EQ(app_->Refresh(7, nullptr, &receiver), answer);
        EXPECT_EQ(log_, std::vector<std::string>{"A asked 7"});
        EXPECT_EQ(receiver != nullptr, answer == 1) << answer;
        if (receiver) receiver->mvFinish();
    }
    frames_.clear();
    app_ = std::make_unique<TestApplication>(log_);
    RefreshNs::RefreshItemI* receiver = reinterpret_cast<RefreshNs::RefreshItemI*>(1);
    EXPECT_EQ(app_->Refresh(0, nullptr, &receiver), 0) << "no frame takes part";
    EXPECT_EQ(receiver, nullptr);
}

TEST_F(ApplicationRefreshTest, SeveralFramesShareOneReceiverAndAFailureFinishesEveryOne) {
    AddFrame("A", 1);
    AddFrame("B", 0);
    AddFrame("C", 1);
    RefreshNs::RefreshItemI* receiver = nullptr;
    ASSERT_EQ(app_->Refresh(0, nullptr, &receiver), 1);
    receiver->mvMarkAllDirty();
    receiver->mvFinish();
    EXPECT_EQ(log_, (std::vector<std::string>{"A asked 0", "B asked 0", "C asked 0", "A dirty", "C dirty", "A finish",
                                              "C finish"}));

    // The third frame fails: the receivers gathered before it are finished,
    // once each, and nothing is handed out.
    log_.clear();
    finished_ = 0;
    frames_[1]->answer = 1;
    frames_[2]->answer = -1;
    AddFrame("D", 1);
    receiver = nullptr;
    EXPECT_EQ(app_->Refresh(0, nullptr, &receiver), -1);
    EXPECT_EQ(receiver, nullptr);
    EXPECT_EQ(finished_, 2);
    EXPECT_EQ(log_, (std::vector<std::string>{"A asked 0", "B asked 0", "C asked 0", "A finish", "B finish"}));
}

TEST_F(ApplicationRefreshTest, RefreshingObjectsFinishesTheReceiverAndRunsWithoutOne) {
    std::unique_ptr<CCache> cache = std::make_unique<CCache>(nullptr);
    std::vector<RefPtr<CCacheObj>> objects{Cached(item_objects::ItemRecord(5, 3, u"Gear"))};
    std::vector<RefPtr<CCacheObj>> none;
    EXPECT_EQ(app_->mhRefreshObjects(nullptr, objects), E_POINTER);
    EXPECT_EQ(app_->mhRefreshObjects(cache.get(), none), S_FALSE);
    EXPECT_EQ(log_, std::vector<std::string>{});

    struct Case {
        std::vector<int> answers;
        HRESULT refresher;
        HRESULT result;
        std::vector<std::string> log;
    } const cases[] = {
        {{1, 1},
         S_OK,
         S_OK,
         {"A asked 0", "B asked 0", "refresher Gear.<item>", "A dirty", "B dirty", "A finish", "B finish"}},
        {{}, S_OK, S_OK, {"refresher no receiver Gear.<item>"}},
        {{0}, S_OK, S_OK, {"A asked 0", "refresher no receiver Gear.<item>"}},
        // The broadcast failed: the cache is refreshed all the same.
        {{-1}, S_OK, E_OUTOFMEMORY, {"A asked 0", "refresher no receiver Gear.<item>"}},
        {{1}, E_FAIL, E_FAIL, {"A asked 0", "refresher Gear.<item>", "A dirty", "A finish"}},
    };
    for (const Case& c : cases) {
        frames_.clear();
        app_ = std::make_unique<TestApplication>(log_);
        app_->refresherResult = c.refresher;
        const char* names[] = {"A", "B"};
        for (size_t index = 0; index < c.answers.size(); ++index) AddFrame(names[index], c.answers[index]);
        log_.clear();
        EXPECT_EQ(app_->mhRefreshObjects(cache.get(), objects), c.result);
        EXPECT_EQ(log_, c.log);
    }
}

TEST_F(ApplicationRefreshTest, ObjectsArePickedByTheirFolderOrTheirProject) {
    using item_objects::FileRecord;
    using item_objects::FolderRecord;
    using item_objects::ItemRecord;
    using item_objects::UnderItem;
    auto at = [](item_objects::ObjectRecord record, std::u16string path) {
        record.path = std::move(path);
        return record;
    };
    auto vault = item_objects::VaultRecord(1);
    vault.path = u"C:\\View\\Parts";
    struct Case {
        const char* what;
        item_objects::ObjectRecord record;
        LONG byPath;     // GetItemsComparePath(u"c:\\view\\PARTS")
        LONG byProject;  // GetItemsCompareProjectID(3)
    } const cases[] = {
        {"an item folder in the folder", at(FolderRecord(8, 3, u"Screws"), u"C:\\View\\Parts\\Screws"), 1, 0},
        {"an item folder elsewhere", at(FolderRecord(9, 3, u"Nuts"), u"C:\\View\\Other\\Nuts"), 0, 0},
        {"the vault root", at(vault, u"C:\\View\\Parts\\<items>"), 1, 0},
        {"a file under an item", at(UnderItem(FileRecord(6, 3, -1, u"a.prt"), 5), u"C:\\View\\Parts\\a.prt"), 1, 0},
        {"a file in a folder", at(FileRecord(6, 3, -1, u"a.prt"), u"C:\\View\\Parts\\a.prt"), 0, 0},
        {"an item, never by path", at(ItemRecord(5, 3, u"Gear"), u"C:\\View\\Parts\\Gear.<item>"), 0, 1},
        {"an item of another project", at(ItemRecord(7, 4, u"Cog"), u"C:\\View\\Parts\\Cog.<item>"), 0, 0},
    };
    GetItemsComparePath byPath(u"c:\\view\\PARTS");
    GetItemsCompareProjectID byProject(3);
    for (const Case& c : cases) {
        RefPtr<CCacheObj> object = Cached(c.record);
        EXPECT_EQ(byPath.mlMatches(object), c.byPath) << c.what;
        EXPECT_EQ(byProject.mlMatches(object), c.byProject) << c.what;
    }
    // An item without data has project id -1.
    RefPtr<CCacheObjInner> empty(
        new CCacheObjInner(nullptr, ItmObjectType_Item, 12, item_objects::Unloaded(CLSID_ItmObject), u"x"));
    RefPtr<CCacheObj> unloaded(new CCacheObj(empty, ItmObjectType_ItemFolder, 3));
    EXPECT_EQ(GetItemsCompareProjectID(-1).mlMatches(unloaded), 1);
    EXPECT_EQ(GetItemsCompareProjectID(3).mlMatches(unloaded), 0);
    EXPECT_EQ(byPath.mlMatches(unloaded), 0);
}

TEST_F(ApplicationRefreshTest, AVaultEventGoesToTheFirstFrameAndNotDuringACommand) {
    app_->mvPostVaultEvent(u"Demo", 3);  // no frame: nothing, and nothing leaks
    RecordingFrame& first = AddFrame("A", 1);
    RecordingFrame& second = AddFrame("B", 1);
    {
        CommandInProgressScope command;
        app_->mvPostVaultEvent(u"Demo", 4);
    }
    app_->mvPostVaultEvent(u"Démo", 5);
    gReceivedEvents.clear();
    ui::PumpWaitingMessages();
    ASSERT_EQ(gReceivedEvents.size(), 1u) << "the command's event was dropped";
    EXPECT_EQ(gReceivedEvents[0].window, first.mhGetFrameWindow());
    EXPECT_EQ(gReceivedEvents[0].record->moVaultName, u"Démo");
    EXPECT_EQ(gReceivedEvents[0].record->mlProjectID, 5);
    gReceivedEvents.clear();

    // A first frame whose window is gone (being destroyed): the next one
    // takes the event; with none left nothing is posted, and nothing leaks.
    first.CloseWindow();
    app_->mvPostVaultEvent(u"Demo", 6);
    ui::PumpWaitingMessages();
    ASSERT_EQ(gReceivedEvents.size(), 1u);
    EXPECT_EQ(gReceivedEvents[0].window, second.mhGetFrameWindow());
    EXPECT_EQ(gReceivedEvents[0].record->mlProjectID, 6);
    gReceivedEvents.clear();
    second.CloseWindow();
    app_->mvPostVaultEvent(u"Demo", 7);
    ui::PumpWaitingMessages();
    EXPECT_TRUE(gReceivedEvents.empty());
}

// A view server that hands out ids from 100 and logs its calls.
class RecordingViewServer final : public TavroskViewLib::IViewServer {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IViewServer::kIid) return E_NOINTERFACE;
        *object = static_cast<IViewServer*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE RegisterView(BSTR name, TavroskViewLib::INotificationCallback* callback,
                                           LONG* viewId) override {
        if (!callback) return E_POINTER;
        if (com::BstrText(name) == u"refused") return E_INVALIDARG;
        calls.push_back("register " + winapi::ToUtf8(com::BstrText(name)));
        *viewId = nextId++;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnregisterView(LONG viewId) override {
        calls.push_back("unregister " + std::to_string(viewId));
        return S_OK;
    }

    ULONG references = 1;  // the test's
    LONG nextId = 100;
    std::vector<std::string> calls;
};

TEST_F(ApplicationRefreshTest, RegisteredViewsAreMirroredInTheHandlerAndTheApplication) {
    RecordingFrame& frame = AddFrame("A", 1);
    LONG id = -1;
    EXPECT_EQ(app_->mhRegisterView({u"Demo"}, &frame, &id), 0) << "no handler: nothing";
    EXPECT_EQ(id, 0);

    RecordingViewServer server;
    RefPtr<CViewServerEventHandler> handler(new CViewServerEventHandler(&server));
    app_->handler = handler.get();
    EXPECT_EQ(app_->mhRegisterView({u"Demo", u"Gerät"}, &frame, &id), S_OK);
    EXPECT_EQ(id, 101);
    EXPECT_EQ(handler->moViews, (std::set<LONG>{100, 101}));
    EXPECT_EQ(app_->mpoFindRegisteredView(100), &frame);
    EXPECT_EQ(app_->mpoFindRegisteredView(101), &frame);
    // A refused name does not stop the names after it.
    EXPECT_EQ(app_->mhRegisterView({u"refused", u"Lager"}, &frame, &id), E_INVALIDARG);
    EXPECT_EQ(id, 102);
    EXPECT_EQ(app_->mpoFindRegisteredView(102), &frame);
    EXPECT_EQ(app_->mhUnregisterViews({102}), S_OK);

    EXPECT_EQ(app_->mhUnregisterViews({100, 555}), 0) << "the last id's result: unknown, nothing called";
    EXPECT_EQ(server.calls, (std::vector<std::string>{"register Demo", "register Gerät", "register Lager",
                                                      "unregister 102", "unregister 100"}));
    EXPECT_EQ(handler->moViews, std::set<LONG>{101});
    EXPECT_EQ(app_->mpoFindRegisteredView(100), nullptr);
    EXPECT_EQ(app_->mpoFindRegisteredView(101), &frame);
    EXPECT_EQ(app_->mhUnregisterViews({101}), S_OK);
    EXPECT_TRUE(handler->moViews.empty());
    app_->handler = nullptr;
}

// The refresh by path over the demo vault's list: the objects cached in one
// folder of its view, picked the same with or without a trailing "\".
class RefreshByPathTest : public explorer_testing::DemoVaultTest {
protected:
    void TearDown() override {
        app_.reset();
        DemoVaultTest::TearDown();
    }
    std::vector<std::string> log_;
    std::unique_ptr<TestApplication> app_ = std::make_unique<TestApplication>(log_);
};

TEST_F(RefreshByPathTest, AFolderPathPicksTheSameObjectsWithOrWithoutItsTrailingSeparator) {
    app_->vaults = new CVaultManager;
    EXPECT_EQ(app_->mhRefreshItemsByPath(ViewPath() + u"\\Parts"), E_OXN_MISSING_VIEW_INFO) << "an empty list";
    app_->vaults->LoadVaults();
    RefPtr<CVaultNode> vault = app_->vaults->FindVaultNode(created_.viewId);
    ASSERT_TRUE(vault);
    CCache* cache = vault->mpoGetCache();
    for (auto [id, name] : {std::pair{8, u"Screws"}, std::pair{9, u"Nuts"}}) {
        item_objects::ObjectRecord record = item_objects::FolderRecord(id, 1, name);
        record.path = ViewPath() + (id == 8 ? u"\\Parts\\" : u"\\Other\\") + name;
        RefPtr<CCacheObjInner> inner(new CCacheObjInner(cache, record.type, id, item_objects::Make(record), name));
        cache->mvInsert(CacheObjKey{record.type, id, -1}, RefPtr<CCacheObj>(new CCacheObj(inner)));
    }
    struct Case {
        std::u16string path;
        HRESULT result;
        std::vector<std::string> log;
    } const cases[] = {
        {ViewPath() + u"\\Parts", S_OK, {"refresher no receiver Screws"}},
        {ViewPath() + u"\\PARTS\\", S_OK, {"refresher no receiver Screws"}},
        {ViewPath() + u"\\Empty\\", S_FALSE, {}},
        {u"C:\\Elsewhere\\Parts", E_OXN_MISSING_VIEW_INFO, {}},
        {u"\\", E_OXN_MISSING_VIEW_INFO, {}},
        {u"", E_OXN_MISSING_VIEW_INFO, {}},
    };
    for (const Case& c : cases) {
        log_.clear();
        EXPECT_EQ(app_->mhRefreshItemsByPath(c.path), c.result) << winapi::ToUtf8(c.path);
        EXPECT_EQ(log_, c.log) << winapi::ToUtf8(c.path);
    }
    log_.clear();
    CommandInProgressScope command;
    EXPECT_EQ(app_->mhRefreshItemsByPath(ViewPath() + u"\\Parts"), 0) << "not during a command";
    EXPECT_EQ(log_, std::vector<std::string>{});
}

}  // namespace
