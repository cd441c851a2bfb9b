// The master view on the demo vault (through the item-folder view, its
// concrete kind): the payload its clipboard commands prepare, the automatic
// steps that may stop a paste, the route a command takes, the expand
// levels, Add Files To Item and the drops of files, the drops of rows, the
// clipboard's files, Hide Files and the walk of a vault path.
#include "explorer/views/item_folder_view.h"

#include "explorer/views/master_view_frame_link.h"
#include "explorer/views/placeholder_record.h"
#include "explorer/views/report_control_override.h"

#include "explorer/interaction/application_payload.h"
#include "explorer/interaction/paste_link_commands.h"

#include "explorer/commands/command_ids.h"
#include "explorer/commands/command_manager.h"
#include "explorer/commands/item_command_handlers.h"
#include "explorer/commands/itm_menu_context.h"
#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/document/select_path_request.h"

#include "explorer_testing/command_windows.h"
#include "explorer_testing/demo_document.h"
#include "explorer_testing/payload_application.h"

#include "item_folder_view_fixture.h"

#include "common/error_codes.h"

#include "bellquist/enums.h"
#include "ui/clipboard.h"
#include "ui/drag_drop.h"
#include "ui/framework/create_context.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_notify.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "winapi/text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace BellquistLib;

namespace {

using item_folder_view_testing::NameOf;

// The item-folder view's fixture (one seeded vault per suite), the vault
// logged in and its folders shown.
class MasterViewTest : public item_folder_view_testing::ItemFolderViewTest {
protected:
    std::unique_ptr<explorer_testing::FakeApplication> MakeApplication() override {
        return std::make_unique<explorer_testing::PayloadApplication>();
    }

    void SetUp() override {
        ItemFolderViewTest::SetUp();
        if (HasFatalFailure()) return;
        vault_record_ = control_->GetRecords()->GetAt(0);
        // The vault logged in and its folders shown.
        ExpectLoginDialog();
        Open(vault_record_);
        ASSERT_TRUE(node_->mbIsLoggedIn());
        cache_ = doc_->GetVaultCache(vault_.viewId);
    }
    void TearDown() override {
        gvSetClipboardContainer(nullptr);
        ItemFolderViewTest::TearDown();
    }

    CXTPReportRow* RowOf(CXTPReportRecord* record) { return control_->GetRows()->Find(record); }
    // The vault's folder Assemblies, open, and its item ITM-00010.
    CReportRecord* Assemblies() { return ChildNamed(vault_record_, u"Assemblies"); }
    CReportRecord* OpenAssembly() {
        CReportRecord* folder = Assemblies();
        if (!folder) return nullptr;
        Open(folder);
        return ChildNamed(folder, u"ITM-00010.<item>");
    }
    std::vector<std::string> SelectedNames() {
        std::vector<std::string> names;
        for (int index = 0; index < control_->GetSelectedRows()->GetCount(); ++index)
            names.push_back(NameOf(control_->GetSelectedRows()->GetAt(index)->GetRecord()));
        return names;
    }
    // What a drag notification of the control tells the view.
    LRESULT Notify(UINT code, CXTPReportRecords* records, CXTPReportRecord* target, DWORD effect) {
        ui::ReportDragNotify notify{};
        notify.hdr.hwndFrom = control_->GetSafeHwnd();
        notify.hdr.idFrom = 100;
        notify.hdr.code = code;
        notify.records = records;
        notify.targetRecord = target;
        notify.effect = effect;
        return view_->SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&notify));
    }

    CXTPReportRecord* vault_record_ = nullptr;
};

// The commands the steps before a paste or cut run, and the paste itself,
// recorded with the payload they met.
struct RecordedSteps {
    RecordedSteps()
        : preload(CommandHandler::kPreloadTrees, [this](CCommandManager& command, bool&) { return Run(command); }),
          checkOut(CommandHandler::kAutoCheckOut, [this](CCommandManager& command, bool&) { return Run(command); }),
          paste(CommandHandler::kPaste, [this](CCommandManager& command, bool&) { return Run(command); }),
          deletes(CommandHandler::kDelete, [this](CCommandManager& command, bool&) { return Run(command); }) {}
    HRESULT Run(CCommandManager& command) {
        const LONG id = command.mpoGetContext()->mlCommandId;
        ran.push_back(id);
        payloads.push_back(GetClipboardContainer());
        return id == static_cast<LONG>(failing) ? failure : S_OK;
    }
    std::vector<LONG> ran;
    std::vector<RefPtr<CDragDropContainer>> payloads;
    UINT failing = 0;
    HRESULT failure = E_FAIL;
    ScopedItemCommandHandler preload, checkOut, paste, deletes;
};

TEST_F(MasterViewTest, ClipboardCommandsPrepareTheirPayloadAndAFailedCheckOutStopsThePaste) {
    CReportRecord* assembly = OpenAssembly();
    ASSERT_TRUE(assembly);
    CReportRecord* folder = ChildNamed(vault_record_, u"Mechanical");
    ASSERT_TRUE(folder);
    RecordedSteps steps;
    bool shift = false;
    ui::SetKeyStateSource([&](int key) { return key == VK_SHIFT && shift; });

    // Cut: the selected row becomes the cut payload before the steps of a
    // cut (the trees, the parents' check-out) and the cut itself run.
    Select(assembly);
    EXPECT_EQ(view_->mhOnItemCommand(kCmdCut), S_OK);
    RefPtr<CDragDropContainer> payload = GetClipboardContainer();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->mlOperation, kPayloadCut);
    ASSERT_EQ(payload->moNodes.size(), 1u);
    EXPECT_EQ(payload->moNodes.front().get(), assembly->moNode.get());
    EXPECT_EQ(steps.ran, (std::vector<LONG>{LONG(kCmdPreloadPayloadTrees), LONG(kCmdCheckOutPayloadParents)}));

    // Copy from the Edit menu: a copy payload, and no step.
    steps.ran.clear();
    EXPECT_TRUE(view_->OnCmdMsg(kCmdEditCopy, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(GetClipboardContainer()->mlOperation, kPayloadCopy);
    EXPECT_TRUE(steps.ran.empty());

    // Paste on the folder: the paste mark, this view and its selected row
    // as the target, then the four automatic steps, then the paste.
    Select(folder);
    EXPECT_TRUE(view_->OnCmdMsg(kCmdEditPaste, CN_COMMAND, nullptr, nullptr))
        << "a paste one view ran reaches no other view";
    payload = GetClipboardContainer();
    EXPECT_EQ(payload->mlPasteMark, kPasteMarkPasting);
    EXPECT_EQ(payload->mpoTargetRecord, folder);
    EXPECT_EQ(payload->mpoTargetView, static_cast<MasterViewLink*>(view_));
    EXPECT_EQ(payload->mlTargetViewKind, 1);
    EXPECT_EQ(steps.ran, (std::vector<LONG>{LONG(kCmdPreloadPayloadTrees), LONG(kCmdCheckOutPayloadParents),
                                            LONG(kCmdPreloadTarget), LONG(kCmdCheckOutTarget), LONG(kCmdEditPaste)}));

    // A failed check-out of the target: shown once, and no paste.
    steps.ran.clear();
    steps.failing = kCmdCheckOutTarget;
    steps.failure = E_OXN_FILE_NOT_LOCKED_BY_YOU;
    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(view_->mhOnItemCommand(kCmdPaste), E_OXN_FILE_NOT_LOCKED_BY_YOU);
    EXPECT_EQ(steps.ran, (std::vector<LONG>{LONG(kCmdPreloadPayloadTrees), LONG(kCmdCheckOutPayloadParents),
                                            LONG(kCmdPreloadTarget), LONG(kCmdCheckOutTarget)}));
    EXPECT_EQ(prompter_.AskedMessageBoxes().size(), 1u);

    // Delete, and Delete with Shift held (destroy), prepare a delete payload.
    steps.ran.clear();
    shift = true;
    EXPECT_EQ(view_->mhOnItemCommand(kCmdDelete), S_OK);
    EXPECT_EQ(steps.ran, std::vector<LONG>{LONG(kCmdDestroy)});
    EXPECT_EQ(GetClipboardContainer()->mlOperation, kPayloadDelete);
}

TEST_F(MasterViewTest, ExpandLevelsKeepTheSelectionAndFocusOfTheRowsStillShown) {
    CReportRecord* folder = Assemblies();
    ASSERT_TRUE(folder);
    Select(folder);
    const int shown = control_->GetRows()->GetCount();

    // Without the open Expand drop-down a level does nothing.
    view_->SendMessage(WM_COMMAND, kFirstExpandLevelId + 1, 0);
    EXPECT_EQ(control_->GetRows()->GetCount(), shown);

    // Two levels: the vault and its folders open; the folder stays selected
    // and focused.
    CMasterView::mvExpandRowsToLevel(*control_, 2);
    EXPECT_FALSE(gbHasPlaceholderChild(folder));
    EXPECT_TRUE(folder->IsExpanded());
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Assemblies"});
    EXPECT_EQ(control_->GetFocusedRow()->GetRecord(), folder);
    CReportRecord* assembly = ChildNamed(folder, u"ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    EXPECT_TRUE(RowOf(assembly));
    EXPECT_FALSE(assembly->IsExpanded()) << "the items are the third level";
    control_->Widget()->resize(300, 700);
    const QImage shot = control_->Widget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString picture =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("master_view_levels.png"));
    EXPECT_TRUE(shot.save(picture));
    std::cout << "two levels open: " << picture.toStdString() << std::endl;

    // One level: the folders close again; the selection stays.
    CMasterView::mvExpandRowsToLevel(*control_, 1);
    EXPECT_FALSE(RowOf(folder)->IsExpanded());
    EXPECT_FALSE(RowOf(assembly));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Assemblies"});

    // Collapsed: the folder is not shown, nothing stays selected.
    CMasterView::mvExpandRowsToLevel(*control_, 0);
    EXPECT_EQ(control_->GetRows()->GetCount(), 1);
    EXPECT_TRUE(SelectedNames().empty());

    // Select All selects every row, with multiple selection only.
    CMasterView::mvExpandRowsToLevel(*control_, 1);
    EXPECT_EQ(view_->mhOnItemCommand(kCmdEditSelectAll), S_OK);
    EXPECT_EQ(control_->GetSelectedRows()->GetCount(), 0) << "single selection";
    control_->SetMultipleSelection(TRUE);
    EXPECT_EQ(view_->mhOnItemCommand(kCmdEditSelectAll), S_OK);
    EXPECT_EQ(control_->GetSelectedRows()->GetCount(), control_->GetRows()->GetCount());
    EXPECT_GT(control_->GetRows()->GetCount(), 2);

    // The levels of the drop-down's ids.
    EXPECT_EQ(CMasterView::mlExpandLevelOf(kFirstExpandLevelId), 1);
    EXPECT_EQ(CMasterView::mlExpandLevelOf(kFirstExpandLevelId + 2), 3);
    EXPECT_EQ(CMasterView::mlExpandLevelOf(kFirstExpandLevelId + 3), kExpandAllLevels);
    EXPECT_EQ(CMasterView::mlExpandLevelOf(kFirstExpandLevelId + 4), 0);
    EXPECT_EQ(CMasterView::mlExpandLevelOf(kLastExpandLevelId), 6);
}

TEST_F(MasterViewTest, ExpandAllStopsAtAnObjectRepeatedBelowItselfAndAtTheDepthLimit) {
    // Rows made by hand over objects of their own: an item linked under the
    // item it links (a cycle of links), and a chain of items deeper than
    // the limit.
    auto item = [&](LONG id) {
        RefPtr<CCacheObjInner> inner(new CCacheObjInner(cache_, ItmObjectType_Item, id, nullptr, u"item"));
        return NodeOf(RefPtr<CCacheObj>(new CCacheObj(inner)));
    };
    CXTPReportControl control;
    control.AddColumn(new CXTPReportColumn(0, u"Name", 200));
    ASSERT_TRUE(control.CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, frame_, 200));
    const RefPtr<CTreeNode> a = item(900001), b = item(900002);
    auto* top = new CReportRecord(a, doc_.get());
    auto* linked = new CReportRecord(b, doc_.get());
    auto* again = new CReportRecord(a, doc_.get());
    again->GetChilds()->Add(new CReportRecord(b, doc_.get()));
    linked->GetChilds()->Add(again);
    top->GetChilds()->Add(linked);
    control.AddRecord(top);
    std::vector<CXTPReportRecord*> chain{new CReportRecord(item(910000), doc_.get())};
    control.AddRecord(chain.back());
    for (LONG depth = 1; depth < kExpandDepthLimit + 3; ++depth) {
        chain.push_back(new CReportRecord(item(910000 + depth), doc_.get()));
        chain[chain.size() - 2]->GetChilds()->Add(chain.back());
    }
    control.Populate();

    CMasterView::mvExpandRowsToLevel(control, kExpandAllLevels);
    EXPECT_TRUE(top->IsExpanded());
    EXPECT_TRUE(linked->IsExpanded());
    EXPECT_FALSE(again->IsExpanded()) << "the item again below itself";
    EXPECT_TRUE(chain[kExpandDepthLimit - 1]->IsExpanded());
    EXPECT_FALSE(chain[kExpandDepthLimit]->IsExpanded());
    control.DestroyWindow();
}

TEST_F(MasterViewTest, AddFilesToItemAsksForOneItemAndLinksThePickedFiles) {
    CReportRecord* assembly = OpenAssembly();
    ASSERT_TRUE(assembly);
    RecordedSteps steps;
    const std::u16string sorry = u"You may only link files to one item at a time.\nSelect one item and try again.";
    Select(assembly);  // the vault becomes the current one

    // No row selected, then two: text 26.
    control_->GetSelectedRows()->Clear();
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) { EXPECT_EQ(question.text, sorry); });
    EXPECT_TRUE(view_->OnCmdMsg(kCmdAddFilesToItem, CN_COMMAND, nullptr, nullptr));
    control_->SetMultipleSelection(TRUE);
    RowOf(assembly)->SetSelected(TRUE);
    RowOf(Assemblies())->SetSelected(TRUE);
    prompter_.AnswerMessageBox(IDOK, [&](const ui::MessageBoxQuestion& question) { EXPECT_EQ(question.text, sorry); });
    EXPECT_EQ(view_->mhAddFilesToItem(), S_FALSE);
    control_->SetMultipleSelection(FALSE);

    // One item: a cancelled picker shows nothing.
    Select(assembly);
    prompter_.ChooseFiles({});
    EXPECT_TRUE(view_->OnCmdMsg(kCmdAddFile, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(prompter_.AskedMessageBoxes().size(), 2u);
    EXPECT_TRUE(steps.ran.empty());

    // A picked file: the files payload on the item, pasted there with the
    // paste's automatic steps.
    const std::u16string picked = node_->moRootPath + u"Mechanical\\plate.zvkprt";
    prompter_.ChooseFiles({picked});
    EXPECT_EQ(view_->mhAddFilesToItem(), S_OK);
    ASSERT_FALSE(steps.payloads.empty());
    const RefPtr<CDragDropContainer>& pasted = steps.payloads.back();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->mlOperation, kPayloadFiles);
    EXPECT_EQ(pasted->moPaths, std::vector<std::u16string>{picked});
    EXPECT_EQ(pasted->mpoTargetRecord, assembly);
    EXPECT_EQ(steps.ran.back(), LONG(kCmdDropOnFolder));

    // Files go on an item or a folder only; a row without a node is none.
    EXPECT_EQ(view_->mhLinkFilesToItem({picked}, RowOf(Assemblies())), E_ITEM_INVALID_TARGET);
    EXPECT_EQ(view_->mhLinkFilesToItem({picked}, nullptr), E_POINTER);
    EXPECT_EQ(view_->mhLinkFilesToItem({}, RowOf(assembly)), S_OK);
    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(view_->mhDropFilesOnFolder({picked}, RowOf(assembly)), E_ITEM_INVALID_TARGET);

    // On a folder (an item from elsewhere): the drop's preparation, then
    // the paste of the paths.
    steps.ran.clear();
    const std::u16string itemPath = node_->moRootPath + u"<items>\\Mechanical\\ITM-00001.<item>";
    EXPECT_EQ(view_->mhDropFilesOnFolder({itemPath}, RowOf(Assemblies())), S_OK);
    EXPECT_EQ(steps.ran.front(), LONG(kCmdPreloadPayloadTrees));
    EXPECT_EQ(steps.ran.back(), LONG(kCmdDropOnFolder));
    EXPECT_EQ(steps.payloads.back()->mpoTargetRecord, Assemblies());
}

TEST_F(MasterViewTest, RowDragsAndDropsTheClipboardsFilesAndHideFiles) {
    CReportRecord* assembly = OpenAssembly();
    ASSERT_TRUE(assembly);
    CReportRecord* folder = ChildNamed(vault_record_, u"Mechanical");
    ASSERT_TRUE(folder);
    RecordedSteps steps;
    Select(assembly);  // the vault becomes the current one

    // A drag of the assembly's row makes the drag payload, whose check asks
    // that the folder it leaves be the user's: refused, shown, no payload.
    CXTPReportRecords dragged{CXTPReportRecords::ReferencesOnly{}};
    dragged.Add(assembly);
    prompter_.AnswerMessageBox(IDOK);
    EXPECT_EQ(Notify(XTP_NM_REPORT_BEGINDRAG, &dragged, nullptr, DROPEFFECT_NONE), 0);
    EXPECT_FALSE(GetClipboardContainer());

    // The end of a drag clears the payload.
    EXPECT_EQ(view_->mhOnItemCommand(kCmdCopyLink), S_OK);
    ASSERT_TRUE(GetClipboardContainer());
    EXPECT_EQ(Notify(XTP_NM_REPORT_DRAGDROP_COMPLETED, &dragged, nullptr, DROPEFFECT_MOVE), 0);
    EXPECT_FALSE(GetClipboardContainer());

    // A drop with the payload gone does nothing, and the control inserts
    // nothing either.
    EXPECT_EQ(Notify(XTP_NM_REPORT_BEFORE_DROP, &dragged, folder, DROPEFFECT_MOVE), -1);
    EXPECT_TRUE(steps.ran.empty());

    // A bare link does nothing; a move is the view's paste on the target.
    EXPECT_EQ(view_->mhOnItemCommand(kCmdCopyLink), S_OK);
    EXPECT_EQ(Notify(XTP_NM_REPORT_BEFORE_DROP, &dragged, folder, DROPEFFECT_LINK), 0);
    EXPECT_TRUE(steps.ran.empty());
    EXPECT_EQ(Notify(XTP_NM_REPORT_BEFORE_DROP, &dragged, folder, DROPEFFECT_MOVE), -1);
    ASSERT_FALSE(steps.ran.empty());
    EXPECT_EQ(steps.ran.back(), LONG(kCmdDropOnFolder));
    EXPECT_EQ(steps.payloads.back()->mlPasteMark, kPasteMarkPasting);
    EXPECT_EQ(steps.payloads.back()->mpoTargetRecord, folder);
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Mechanical"});

    // Files a file manager copies take the place of what was cut or copied
    // here as the clipboard changes, and become the payload on the selected
    // row when a paste reads them; the change itself reads no list.
    Select(assembly);
    ASSERT_EQ(view_->mhOnItemCommand(kCmdCopyLink), S_OK);
    ASSERT_TRUE(GetClipboardContainer());
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QString::fromStdU16String(node_->moRootPath + u"Mechanical/plate.zvkprt"))});
    QGuiApplication::clipboard()->setMimeData(files);
    EXPECT_FALSE(GetClipboardContainer());
    ItmMenuContext paste(static_cast<LONG>(kCmdEditPaste));
    view_->mhPrepareClipboardCommand(paste);
    const RefPtr<CDragDropContainer> copied = GetClipboardContainer();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->mlOperation, kPayloadFiles);
    EXPECT_EQ(copied->moPaths.size(), 1u);
    EXPECT_EQ(copied->mpoTargetRecord, assembly);
    QGuiApplication::clipboard()->clear();

    // Hide Files: the flag in the vault's cache.
    EXPECT_EQ(view_->SendMessage(kHideFilesMessage, 1, 0), 1);
    EXPECT_EQ(cache_->mlHideFiles, 1);
    EXPECT_EQ(view_->SendMessage(kHideFilesMessage, 0, 0), 1);
    EXPECT_EQ(cache_->mlHideFiles, 0);

    // The view stops listening to the clipboard as it goes: no listener is
    // left to remove.
    const HWND window = view_->GetSafeHwnd();
    frame_->DestroyWindow();
    frame_ = nullptr;
    EXPECT_FALSE(ChangeClipboardChain(window, nullptr));
}

TEST_F(MasterViewTest, ThePathWalkFindsLoadsAndStopsAsItsModeSays) {
    const std::u16string vaultName = winapi::ToUtf16(NameOf(vault_record_));
    const std::u16string root = u"C:\\Vaults\\" + vaultName + u"\\<items>";
    CReportRecord* folder = Assemblies();
    ASSERT_TRUE(folder);
    ASSERT_TRUE(gbHasPlaceholderChild(folder));

    struct Case {
        std::u16string path;
        UINT mode;
        HRESULT result;
        std::string found;  // the record answered; "" for none
    };
    const Case cases[] = {
        {root, 0, S_OK, NameOf(vault_record_)},
        {root + u"\\assemblies", 0, S_OK, "Assemblies"},
        // The folder's items were never loaded: the walk stops at it.
        {root + u"\\Assemblies\\ITM-00010.<item>", 0, E_OXN_FILE_NOT_FOUND, ""},
        {root + u"\\Assemblies\\ITM-00010.<item>", 2, S_FALSE, "Assemblies"},
        // "<items>" inside a name is a name.
        {vaultName + u"\\<items>x\\Assemblies", 2, S_FALSE, NameOf(vault_record_)},
        // "\<items>\" then nothing: an empty name is missing.
        {root + u"\\", 2, S_FALSE, NameOf(vault_record_)},
        // No folder before "\<items>": the vault's name is empty.
        {u"\\<items>\\Assemblies", 0, E_OXN_FILE_NOT_FOUND, ""},
        {u"Nowhere", 2, S_FALSE, ""},
    };
    for (const Case& item : cases) {
        CReportRecord* record = nullptr;
        EXPECT_EQ(view_->mhSelectPath(CString(item.path.c_str()), &record, item.mode), item.result)
            << winapi::ToUtf8(item.path) << " mode " << item.mode;
        EXPECT_EQ(record ? NameOf(record) : "", item.found) << winapi::ToUtf8(item.path) << " mode " << item.mode;
    }
    EXPECT_TRUE(gbHasPlaceholderChild(folder)) << "nothing loaded without mode 1 or 8";

    // Mode 8 loads and opens on the way, and closes again what was closed.
    CReportRecord* record = nullptr;
    EXPECT_EQ(view_->mhSelectPath(CString((root + u"\\Assemblies\\ITM-00010.<item>").c_str()), &record, 8), S_OK);
    ASSERT_TRUE(record);
    EXPECT_EQ(NameOf(record), "ITM-00010.<item>");
    EXPECT_FALSE(gbHasPlaceholderChild(folder));
    EXPECT_FALSE(folder->IsExpanded());

    // Mode 4 asks the item server once for a level before giving up a name.
    frame_->refreshedObjects.clear();
    EXPECT_EQ(view_->mhSelectPath(CString((root + u"\\Assemblies\\ITM-99999.<item>").c_str()), &record, 4 | 2),
              S_FALSE);
    ASSERT_EQ(frame_->refreshedObjects.size(), 1u);
    ASSERT_EQ(frame_->refreshedObjects.front().size(), 1u);
    EXPECT_EQ(frame_->refreshedObjects.front().front().get(), folder->moNode->moCacheObj.get());
    EXPECT_EQ(record, folder);

    // A record of an object among others: by name, kind and parent project.
    CReportRecord* assembly = ChildNamed(folder, u"ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    EXPECT_EQ(view_->mpoFindChildRecord(nullptr, folder->GetChilds(), assembly->moNode->moCacheObj), assembly);
    EXPECT_EQ(view_->mpoFindChildRecord(nullptr, vault_record_->GetChilds(), assembly->moNode->moCacheObj), nullptr);
    EXPECT_EQ(view_->mpoFindRecordByName(nullptr, folder->GetChilds(), u"itm-00010.<ITEM>"), assembly);

    // A record's path, top first.
    CString path;
    view_->moGetRecordPath(path, ChildNamed(folder, u"ITM-00010.<item>"));
    EXPECT_EQ(winapi::ToUtf8(path.GetString()), NameOf(vault_record_) + "\\Assemblies\\ITM-00010.<item>");

    // The BOM view's request: the row found is the only selected and focused
    // one; the request is freed by the view.
    auto request = std::make_unique<SelectPathRequest>();
    request->path = root + u"\\Assemblies\\ITM-00010.<item>";
    request->mode = 1;
    ASSERT_TRUE(ui::PostOwnedMessage(view_->GetSafeHwnd(), kSelectPathMessage, 0, std::move(request)));
    ui::PumpWaitingMessages();
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"ITM-00010.<item>"});
    EXPECT_EQ(NameOf(control_->GetFocusedRow()->GetRecord()), "ITM-00010.<item>");
    EXPECT_TRUE(folder->IsExpanded());
}

}  // namespace
