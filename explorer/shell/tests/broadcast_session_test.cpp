// The application's refresh broadcast end to end on the demo vault: a
// check-out, a new version and a deletion made by other processes reach
// every open frame, through the data layer's batch refresher and the real
// receivers' collection, in the same order at each, every receiver finished
// once and every array made destroyed again.
#include "application_refresh.h"

#include "explorer_testing/item_cache_session_fixture.h"
#include "explorer_testing/recording_receiver.h"

#include "com/automation_counters.h"
#include "ui/window_class.h"
#include "ui/window_functions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using explorer_testing::RecordingReceiver;

// An open main frame whose views take part in every refresh with a
// receiver that logs under the frame's name.
class ShowingFrame : public BroadcastFrame, public RefreshNs::RefreshIF {
public:
    ShowingFrame(std::string name, std::vector<std::string>& log, int& finished)
        : name_(std::move(name)), log_(log), finished_(finished) {
        WNDCLASSW frameClass{};
        frameClass.lpszClassName = u"ShowingFrameWindow";
        frameClass.lpfnWndProc = &DefWindowProcW;
        RegisterClassW(&frameClass);  // once per program; a second time it exists
        window_ =
            CreateWindowExW(0, u"ShowingFrameWindow", u"Frame", 0, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    }
    ~ShowingFrame() { DestroyWindow(window_); }

    HWND mhGetFrameWindow() const override { return window_; }
    RefreshNs::RefreshIF& moGetFrameRefresh() override { return *this; }
    int Refresh(UINT_PTR, CCache*, RefreshNs::RefreshItemI** out) override {
        *out = new RecordingReceiver(name_, log_, &finished_);
        return 1;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    int& finished_;
    HWND window_ = nullptr;
};

// The application's broadcast with the data layer's own batch refresher.
class SessionApplication : public ApplicationRefresh {
public:
    RefPtr<CVaultManager> GetVaultManager() override { return nullptr; }
    void SetVaultManager(RefPtr<CVaultManager>) override {}
    CViewServerEventHandler* GetViewServerEventHandler() override { return nullptr; }
};

using BroadcastSessionTest = explorer_testing::ItemCacheSessionTest;

TEST_F(BroadcastSessionTest, ChangesByOtherProcessesReachEveryOpenFrameInOrder) {
    using explorer_testing::demo::Item;
    RefPtr<CCacheObj> purchased = ListPath({u"Purchased"});
    ASSERT_TRUE(ListPath({u"Assemblies"}));
    RefPtr<CCacheObj> assembly = CachedItem(Item(10));
    RefPtr<CCacheObj> deleted = CachedItem(Item(8));
    RefPtr<CCacheObj> checkedOut = CachedItem(Item(17));
    ASSERT_TRUE(purchased && assembly && deleted && checkedOut);
    LoadTree(assembly);
    LoadTree(checkedOut);
    const LONG deletedId = deleted->moInner->mlID;
    const LONG purchasedId = purchased->moInner->mlID;
    ChangeTheVaultFromOtherProcesses(checkedOut->moInner->mlID, purchasedId);
    if (HasFatalFailure()) return;

    std::vector<std::string> log;
    int finished = 0;
    {
        SessionApplication application;
        ShowingFrame first("A", log, finished);
        ShowingFrame second("B", log, finished);
        application.mvAddFrame(&first);
        application.mvAddFrame(&second);
        const int64_t arraysBefore = com::testing::LiveSafeArrayCount();
        std::vector<RefPtr<CCacheObj>> objects{purchased, checkedOut, deleted};
        EXPECT_EQ(application.mhRefreshObjects(cache_, objects), S_OK);
        EXPECT_EQ(com::testing::LiveSafeArrayCount(), arraysBefore);
    }

    // The collection hands each change to the frames in their order, so the
    // two logs interleave; each frame's own lines are the whole story.
    EXPECT_EQ(finished, 2);
    for (const std::string frame : {"A", "B"}) {
        std::vector<std::string> seen;
        for (const std::string& line : log)
            if (line.rfind(frame + " ", 0) == 0) seen.push_back(line);
        std::vector<std::string> expected = ExpectedChangeLog(frame, deletedId, purchasedId);
        expected.insert(expected.end(), {frame + " dirty", frame + " finish"});
        EXPECT_EQ(seen, expected) << frame;
    }
    EXPECT_FALSE(Under(assembly, BellquistLib::ItmObjectType_Item, Item(8)));
}

}  // namespace
