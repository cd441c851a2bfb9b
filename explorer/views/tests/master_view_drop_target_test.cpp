// Outside data dropped on a master view's rows: which drops the view is
// asked for, what a failure shows, and the payload an outside drag
// publishes when it first reaches a row.
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/master_view_drop_target.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/halvaran_items_format.h"

#include "explorer_testing/payload_application.h"
#include "explorer_testing/cache_fixture.h"
#include "explorer_testing/fake_application.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "ui/framework/wnd.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/message_box.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/window.h"
#include "ui_testing/scripted_prompter.h"
#include "ui_testing/ui_test.h"
#include "winapi/text.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace BellquistLib;
using namespace item_objects;

namespace {

using explorer_testing::PayloadApplication;

// The folder tree of a frame with the folder Parts and its item Bracket;
// the drops it is asked for, and what its drop on an item answers.
class TreeStandIn : public MasterViewLink, public OutsideDropLink {
public:
    TreeStandIn() {
        frame.Create(nullptr, u"TreeStandIn", RECT{0, 0, 300, 200}, 0);
        control.AddColumn(new CXTPReportColumn(0, u"Name", 280));
        control.CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200},
                             CWnd::FromHandle(frame.Handle()), 100);
    }
    ~TreeStandIn() { control.DestroyWindow(); }

    CXTPReportControl* mpoGetReportControl() const override { return const_cast<CXTPReportControl*>(&control); }
    CHalvaranDoc* mpoGetDocument() const override { return nullptr; }
    HWND mhGetWindow() const override { return control.GetSafeHwnd(); }
    bool mbIsActionPane() const override { return false; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return nullptr; }

    HRESULT mhDropFilesOnItem(const std::vector<std::u16string>& paths, CXTPReportRow* row) override {
        drops.push_back("on item " + Describe(paths, row));
        return itemDropResult;
    }
    void mvDropFilesOnFolder(const std::vector<std::u16string>& paths, CXTPReportRow* row) override {
        drops.push_back("on folder " + Describe(paths, row));
    }
    static std::string Describe(const std::vector<std::u16string>& paths, CXTPReportRow* row) {
        std::string text = winapi::ToUtf8(row->GetRecord()->GetItem(0)->GetCaption(nullptr).GetString()) + ":";
        for (const std::u16string& path : paths) text += " " + winapi::ToUtf8(path);
        return text;
    }

    ui::Window frame;
    CXTPReportControl control;
    std::vector<std::string> drops;
    HRESULT itemDropResult = S_OK;
};

class MasterViewDropTargetTest : public cache_testing::CacheTest {
protected:
    static void SetUpTestSuite() { ui_testing::EnsureApplication(); }
    void SetUp() override {
        CacheTest::SetUp();
        objects_ = {Vault(kRoot), Folder(5, kRoot, u"Parts"), Item(7, 5, u"Bracket")};
        for (IItmObject* object : objects_) Add(object);
        application_ = std::make_unique<PayloadApplication>();
        tree_ = std::make_unique<TreeStandIn>();
        folder_ = new CItemFolderReportRecord(NodeOf({ItmObjectType_ItemFolder, 5, -1}), nullptr);
        item_ = new CItemFolderReportRecord(NodeOf({ItmObjectType_Item, 7, -1}), nullptr);
        tree_->control.AddRecord(folder_);
        tree_->control.AddRecord(item_);
        tree_->control.Populate();
        target_ = std::make_unique<COleMasterViewDropTarget>(tree_.get(), tree_.get());
    }
    void TearDown() override {
        target_.reset();
        tree_.reset();
        application_.reset();
        objects_.clear();
        CacheTest::TearDown();
    }

    RefPtr<CTreeNode> NodeOf(const CacheObjKey& key) { return RefPtr<CTreeNode>(new CTreeNode(Find(key))); }
    CPoint PointOn(CXTPReportRecord* record) { return tree_->control.GetRows()->Find(record)->GetRect().CenterPoint(); }
    // Drops `mime` on `point` as the control hands it on.
    BOOL DropAt(QMimeData* mime, CPoint point) {
        COleDataObject data;
        data.Attach(mime);
        return target_->OnDrop(&tree_->control, &data, DROPEFFECT_COPY, point);
    }
    static std::unique_ptr<QMimeData> PrivateList(const std::vector<std::u16string>& paths) {
        COleDataSource source;
        source.CacheGlobalData(guHalvaranItemsFormat(), ghMakeHalvaranItemsBlock(paths));
        return std::unique_ptr<QMimeData>(source.MakeMimeData());
    }
    static std::unique_ptr<QMimeData> FileList(const char* path) {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(QString::fromUtf8(path))});
        return mime;
    }

    std::vector<CComPtr<IItmObject>> objects_;
    std::unique_ptr<PayloadApplication> application_;
    std::unique_ptr<TreeStandIn> tree_;
    std::unique_ptr<COleMasterViewDropTarget> target_;
    CItemFolderReportRecord* folder_ = nullptr;  // Owned by the control.
    CItemFolderReportRecord* item_ = nullptr;
};

TEST_F(MasterViewDropTargetTest, OutsideDataIsCopied) {
    COleDataObject data;
    auto files = FileList("/home/ann/a.zvkprt");
    data.Attach(files.get());
    EXPECT_EQ(target_->OnDragOver(&tree_->control, &data, 0, CPoint(1, 1)), DROPEFFECT_COPY);
    auto items = PrivateList({u"C:\\View\\a"});
    data.Attach(items.get());
    EXPECT_EQ(target_->OnDragOver(&tree_->control, &data, 0, CPoint(1, 1)), DROPEFFECT_COPY);
    QMimeData text;
    text.setText(QStringLiteral("a.zvkprt"));
    data.Attach(&text);
    EXPECT_EQ(target_->OnDragOver(&tree_->control, &data, 0, CPoint(1, 1)), DROPEFFECT_NONE);
}

TEST_F(MasterViewDropTargetTest, TheRowUnderTheDropDecidesWhichDropTheViewRuns) {
    auto items = PrivateList({u"C:\\View\\<items>\\Parts\\Shaft.<item>\\"});
    EXPECT_TRUE(DropAt(items.get(), PointOn(folder_)));
    EXPECT_TRUE(DropAt(items.get(), PointOn(item_)));
    auto files = FileList("/home/ann/a.zvkprt");
    EXPECT_TRUE(DropAt(files.get(), PointOn(item_)));
    EXPECT_EQ(tree_->drops, (std::vector<std::string>{"on folder Parts: C:\\View\\<items>\\Parts\\Shaft.<item>\\",
                                                      "on item Bracket: C:\\View\\<items>\\Parts\\Shaft.<item>\\",
                                                      "on item Bracket: /home/ann/a.zvkprt"}));
    // Below the last row, or a private list without an entry: nothing.
    tree_->drops.clear();
    EXPECT_FALSE(DropAt(items.get(), CPoint(10, 190)));
    auto empty = PrivateList({});
    EXPECT_FALSE(DropAt(empty.get(), PointOn(item_)));
    EXPECT_TRUE(tree_->drops.empty());
}

TEST_F(MasterViewDropTargetTest, AFailedDropOnAnItemIsShown) {
    ui_testing::ScriptedPrompter prompter;
    prompter.AnswerMessageBox(IDOK, [](const ui::MessageBoxQuestion& question) {
        EXPECT_EQ(question.text, ErrorText(E_ITEM_INVALID_TARGET));
        EXPECT_EQ(question.style & 0xF0, static_cast<UINT>(MB_ICONEXCLAMATION));
    });
    tree_->itemDropResult = E_ITEM_INVALID_TARGET;
    auto files = FileList("/home/ann/a.zvkprt");
    EXPECT_TRUE(DropAt(files.get(), PointOn(folder_)));  // a file list goes to the item drop, which refuses
    EXPECT_EQ(prompter.PendingAnswers(), 0u);
    // A cancel is no failure to show.
    tree_->itemDropResult = E_OXN_CANCELLED_BY_USER;
    EXPECT_TRUE(DropAt(files.get(), PointOn(item_)));
}

TEST_F(MasterViewDropTargetTest, AnOutsideDragPublishesItsFilesForTheRowItReaches) {
    auto files = FileList("/home/ann/a.zvkprt");
    COleDataObject data;
    data.Attach(files.get());
    target_->mvPrepareOutsideDrag(&data, item_);
    const RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->mlOperation, kPayloadFiles);
    EXPECT_EQ(payload->moPaths, std::vector<std::u16string>{u"/home/ann/a.zvkprt"});
    EXPECT_EQ(payload->mpoTargetRecord, item_);
    EXPECT_EQ(payload->mpoTargetView, tree_.get());
    // A drag of nothing the explorer reads leaves no payload.
    QMimeData text;
    text.setText(QStringLiteral("a"));
    data.Attach(&text);
    target_->mvPrepareOutsideDrag(&data, item_);
    EXPECT_FALSE(GetClipboardContainer());
}

}  // namespace
