// The BOM view's callback: its identities and reference count, the path it
// posts to its owner view (never to a view that is gone), and the BOM
// check-in it hands to the owner's document with the ids in their places.
#include "explorer/document/bom_view_callback_impl.h"
#include "explorer/document/select_path_request.h"

#include "explorer_testing/logged_in_document.h"

#include "explorer_testing/fake_application.h"
#include "explorer_testing/item_objects.h"

#include "ui/framework/view.h"
#include "ui/message_queue.h"
#include "ui/window_class.h"
#include "ui/window_functions.h"
#include "ui_testing/ui_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using BellquistLib::IItmObject;
using explorer_test::ScriptedAnswer;
using SkellanLib::IBomViewCallback;

// A view whose window is a plain one, so that what is posted to it waits in
// the queue for the test to take.
class OwnerView : public CView {
public:
    ~OwnerView() override { CloseWindow(); }
    void OnDraw(CDC*) override {}
    void OpenWindow() {
        WNDCLASSW viewClass{};
        viewClass.lpszClassName = u"BomOwnerView";
        RegisterClassW(&viewClass);  // once per program; a second time it exists
        m_hWnd = CreateWindowExW(0, u"BomOwnerView", u"", 0, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    }
    void CloseWindow() {
        if (m_hWnd) ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
};

// The select-path request waiting for `window`, taken from the queue; none
// when nothing waits.
std::optional<SelectPathRequest> TakeRequest(HWND window) {
    MSG msg{};
    if (!PeekMessageW(&msg, window, kSelectPathMessage, kSelectPathMessage, PM_REMOVE)) return std::nullopt;
    EXPECT_EQ(msg.wParam, 0u);
    return *ui::TakePostedRecord<SelectPathRequest>(msg.lParam);
}

class BomViewCallbackTest : public LoggedInDocumentTest {
protected:
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        app_ = std::make_unique<explorer_testing::FakeApplication>();
        doc_->m_bAutoDelete = FALSE;
        view_ = std::make_unique<OwnerView>();
        view_->OpenWindow();
        ASSERT_TRUE(IsWindow(view_->GetSafeHwnd()));
        doc_->AddView(view_.get());
        callback_ = new BomViewCallbackImpl(view_.get());
    }
    void TearDown() override {
        callback_ = nullptr;
        view_.reset();
        app_.reset();
        LoggedInDocumentTest::TearDown();
    }

    std::unique_ptr<explorer_testing::FakeApplication> app_;
    std::unique_ptr<OwnerView> view_;
    CComPtr<BomViewCallbackImpl> callback_;
};

TEST_F(BomViewCallbackTest, AnswersItsTwoIdentitiesWithAReferenceAndNoOther) {
    struct Case {
        const char* name;
        IID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IBomViewCallback", IBomViewCallback::kIid, S_OK},
        {"IDispatch", IID_IDispatch, E_NOINTERFACE},
        {"another", com::MakeGuid("2CCA28E6-D540-4CB2-A0EB-4567DB04C5DC"), E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(callback_->QueryInterface(c.iid, &object), c.expected) << c.name;
        if (c.expected == S_OK) {
            EXPECT_EQ(object, static_cast<IBomViewCallback*>(callback_.GetInterfacePtr())) << c.name;
            EXPECT_EQ(callback_->Release(), 1u) << c.name << ": the answer carried a reference";
        } else {
            EXPECT_EQ(object, nullptr) << c.name;
        }
    }
    // Counted up and down; the last release deletes it (the leak check
    // would see it otherwise).
    EXPECT_EQ(callback_->AddRef(), 2u);
    EXPECT_EQ(callback_->Release(), 1u);
    EXPECT_EQ(callback_.Detach()->Release(), 0u);
}

TEST_F(BomViewCallbackTest, APickedPathIsPostedToTheOwnerWhileItsWindowExists) {
    const HWND window = view_->GetSafeHwnd();
    EXPECT_EQ(callback_->SelectPath(u"C:\\view\\<items>\\Parts\\Bracket.<item>"), S_OK);
    const std::optional<SelectPathRequest> request = TakeRequest(window);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, u"C:\\view\\<items>\\Parts\\Bracket.<item>");
    EXPECT_EQ(request->mode, 1);
    EXPECT_FALSE(TakeRequest(window)) << "exactly one";

    // Its window gone (the owner not cleared yet): nothing posted.
    view_->CloseWindow();
    EXPECT_EQ(callback_->SelectPath(u"C:\\view"), S_OK);
    // The owner cleared in the view's destruction: nothing either.
    callback_->mvClearOwner();
    view_->OpenWindow();
    EXPECT_EQ(callback_->SelectPath(u"C:\\view"), S_OK);
    EXPECT_FALSE(TakeRequest(nullptr));
}

TEST_F(BomViewCallbackTest, ACheckInReachesTheDocumentWithObjectAndFolderInTheirPlaces) {
    constexpr LONG kBom = 50, kFolder = 20;
    CComPtr<IItmObject> bom = item_objects::Bom(kBom, kFolder, 2, u"Bracket.bom");
    ScriptedAnswer created;
    created.object = bom.GetInterfacePtr();
    manager_->Script("CoCreateItem", created);

    EXPECT_EQ(callback_->CheckIn(u"Docs", kBom, kFolder), S_OK);
    EXPECT_EQ(manager_->Methods(), (std::vector<std::string>{"CoCreateItem", "CheckIn"}));
    // The record's object id and parent project id, in that order.
    EXPECT_EQ(manager_->calls[0].numbers, (std::vector<LONG>{BellquistLib::ItmObjectType_BOM, kBom, kFolder, -1}));
    EXPECT_EQ(app_->postedEvents, std::vector<std::string>{"Docs 20"});

    // Without a document of the explorer, or without an owner: E_FAIL.
    manager_->calls.clear();
    doc_->RemoveView(view_.get());
    EXPECT_EQ(callback_->CheckIn(u"Docs", kBom, kFolder), E_FAIL);
    CDocument plain;
    plain.m_bAutoDelete = FALSE;
    plain.AddView(view_.get());
    EXPECT_EQ(callback_->CheckIn(u"Docs", kBom, kFolder), E_FAIL);
    plain.RemoveView(view_.get());
    callback_->mvClearOwner();
    EXPECT_EQ(callback_->CheckIn(u"Docs", kBom, kFolder), E_FAIL);
    EXPECT_TRUE(manager_->calls.empty());
}

}  // namespace
