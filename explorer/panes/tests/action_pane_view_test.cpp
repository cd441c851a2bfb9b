// The action pane on the demo vault: the rows of a folder and of an item's
// links, opening an item row (from the cache once loaded; a refresh from
// the server only for a first load with "RefreshOnExpand" on), the expand
// button of items with and without children, the selection's command-bar
// kinds and preview calls by the number of rows, the card preview's
// request (one call for the same object version, again after a change),
// its card mode, a BOM under its owner, every missing piece, and the
// column states kept across two panes' lives.
#include "explorer/panes/action_pane_view.h"

#include "explorer/panes/action_pane_host_link.h"
#include "explorer/panes/preview_frame.h"
#include "explorer/panes/preview_manager.h"

#include "recording_preview_library.h"

#include "explorer/views/action_pane_view_record.h"
#include "explorer/views/command_gui_objects.h"
#include "explorer/views/item_folder_item.h"
#include "explorer/views/item_folder_report_record.h"
#include "explorer/views/placeholder_record.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"
#include "explorer/data/application_link.h"
#include "explorer/data/cache.h"
#include "explorer/support/icons_manager.h"

#include "explorer_testing/demo_document.h"

#include "bellquist/enums.h"
#include "skellan/api/preview_frame.h"
#include "testsupport/registry_values.h"
#include "ui/framework/create_context.h"
#include "ui/framework/frame_wnd.h"
#include "ui/icons.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/message_queue.h"
#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "winapi/text.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace BellquistLib;

namespace {

constexpr LONG kAssembliesFolder = 12;
constexpr LONG kMechanicalFolder = 3;
constexpr const char16_t* kExplorerKey = u"Software\\Zentraviko\\Applications\\Halquist Morvantile\\Halvaran";

// The preview: what it was asked, in order.
class RecordingPreview final : public SkellanLib::IPreviewFrame {
public:
    void ShowText(const WCHAR* text, LONG flags, LONG more) override {
        calls.push_back("text \"" + winapi::ToUtf8(text ? text : u"") + "\" " + std::to_string(flags) + " " +
                        std::to_string(more));
    }
    void SetBomViewCallback(SkellanLib::IBomViewCallback*, LONG) override { calls.push_back("callback"); }
    BOOL CreatePreviewWindow(CCreateContext*, HWND) override { return TRUE; }
    void Resize(UINT, int, int) override {}
    void SetViewMode(LONG mode) override { calls.push_back("mode " + std::to_string(mode)); }
    BOOL ShowFile(const WCHAR* path) override {
        const std::u16string whole = path ? path : u"";
        calls.push_back("file " + winapi::ToUtf8(whole.substr(whole.find_last_of(u"\\/") + 1)));
        return TRUE;
    }
    void ShowCardPreview(BOOL show) override { calls.push_back("card preview " + std::to_string(show)); }
    void ApplyLayout() override { calls.push_back("layout"); }

    std::vector<std::string> calls;
};

// A preview frame that records the wheel turns it is given.
class WheelPreviewFrame : public PreviewFrame {
public:
    std::vector<std::pair<short, POINT>> wheels;

protected:
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint point) {
        wheels.push_back({delta, POINT{point.x, point.y}});
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WheelPreviewFrame, PreviewFrame)
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

// The application's icons: a small picture for every name.
HICON MakeIcon(const WCHAR*, int) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return CreateIconFromResourceEx(reinterpret_cast<PBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), TRUE,
                                    0x30000, 16, 16, 0);
}

// The frame the pane lives in: its command bars and refreshes, recorded.
class PaneHost : public CFrameWnd, public ActionPaneHostLink, public ViewFrameLink {
public:
    struct Bars {
        int kind;
        bool fallBack;
        bool operator==(const Bars&) const = default;
    };
    void mvUpdatePaneCommandBars(CView*, int kind, bool fallBack) override { bars.push_back({kind, fallBack}); }
    IconsManager* mpoGetIconsManager() override { return icons.get(); }
    DWORD mdwGetLastRefreshTick() const override { return 0; }
    HRESULT mhRefreshSelection(bool) override {
        ++refreshes;
        return S_OK;
    }

    std::vector<Bars> bars;
    int refreshes = 0;
    RefPtr<IconsManager> icons{new IconsManager(&MakeIcon)};
};

std::ostream& operator<<(std::ostream& out, const PaneHost::Bars& bars) {
    return out << "{kind " << bars.kind << (bars.fallBack ? ", folder" : "") << "}";
}

std::string NameOf(const CXTPReportRecord* record) {
    auto* own = DYNAMIC_DOWNCAST(CReportRecord, const_cast<CXTPReportRecord*>(record));
    if (!own) return "?";
    if (!own->moNode || !own->moNode->moCacheObj) return "placeholder " + std::to_string(own->mlKind);
    return winapi::ToUtf8(own->moNode->moCacheObj->moInner->moName);
}

class ActionPaneViewTest : public explorer_testing::DemoDocumentTest {
protected:
    // The cases share one seeded vault, put back before each.
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }
    void SetUp() override {
        DemoDocumentTest::SetUp();
        if (HasFatalFailure()) return;
        doc_->m_bAutoDelete = FALSE;
        gvForgetCardModes();
        MakePane();
    }
    void TearDown() override {
        DestroyPane();
        gvForgetCardModes();
        DemoDocumentTest::TearDown();
    }

    void MakePane() {
        host_ = new PaneHost;
        ASSERT_TRUE(host_->Create(nullptr, u"pane"));
        CCreateContext context;
        context.m_pCurrentDoc = doc_.get();
        pane_ = new CActionPaneView;
        ASSERT_TRUE(pane_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 900, 400}, host_,
                                  AFX_IDW_PANE_FIRST, &context));
        control_ = pane_->mpoGetReportControl();
        ASSERT_TRUE(control_);
        pane_->moGetPreviewManager().mvSetPreview(&preview_, pane_);
    }
    void DestroyPane() {
        if (host_ && IsWindow(host_->m_hWnd)) host_->DestroyWindow();  // the pane goes with it
        host_ = nullptr;
        pane_ = nullptr;
        control_ = nullptr;
    }

    // The pane shows the folder's items: the tree's selection of the
    // folder's row reaches it as the document's update.
    RefPtr<CCacheObj> ShowFolder(LONG folderId) {
        RefPtr<CTreeNode> folder = OpenFolder(folderId);
        EXPECT_TRUE(folder);
        if (!folder) return nullptr;
        auto* row = new CItemFolderReportRecord(folder, doc_.get());
        CGUIIFVSelChange change(cache_, row, false);
        doc_->UpdateAllViews(nullptr, 0, &change);
        row->InternalRelease();
        EXPECT_EQ(winapi::ToUtf8(pane_->moGetFolderPath().GetString()),
                  winapi::ToUtf8(cache_->GetFolderPath(folder->moCacheObj).GetString()));
        // A folder shown anew starts without a selection: the preview shows
        // nothing.
        EXPECT_EQ(preview_.calls, (std::vector<std::string>{"text \"\" 1 0"}));
        preview_.calls.clear();
        return folder->moCacheObj;
    }
    CReportRecord* Named(CXTPReportRecords* records, const std::string& name) {
        for (int index = 0; index < records->GetCount(); ++index)
            if (NameOf(records->GetAt(index)) == name) return DYNAMIC_DOWNCAST(CReportRecord, records->GetAt(index));
        return nullptr;
    }
    CReportRecord* TopRow(const std::string& name) { return Named(control_->GetRecords(), name); }
    std::vector<std::string> ChildNames(CXTPReportRecord* record) {
        std::vector<std::string> names;
        for (int index = 0; index < record->GetChilds()->GetCount(); ++index)
            names.push_back(NameOf(record->GetChilds()->GetAt(index)));
        return names;
    }
    void Open(CXTPReportRecord* record) {
        CXTPReportRow* row = control_->GetRows()->Find(record);
        ASSERT_TRUE(row) << NameOf(record);
        row->SetExpanded(TRUE);
    }
    // Selects exactly `records` (none: an empty selection) and lets the
    // pane react as to the control's notification.
    void Select(std::vector<CXTPReportRecord*> records) {
        control_->Populate();
        CXTPReportSelectedRows* selected = control_->GetSelectedRows();
        selected->Clear();
        for (CXTPReportRecord* record : records) {
            CXTPReportRow* row = control_->GetRows()->Find(record);
            ASSERT_TRUE(row) << NameOf(record);
            selected->Add(row);
        }
        pane_->mvOnSelectionChanged(true, true);
    }
    std::string Caption(CXTPReportRecord* record, int column) {
        CXTPReportColumn* shown = control_->GetColumns()->Find(column);
        return winapi::ToUtf8(record->GetItem(shown)->GetCaption(shown).GetString());
    }
    void SetRefreshOnExpand(std::optional<DWORD> value) {
        testsupport::CreateKey(HKEY_CURRENT_USER, kExplorerKey);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kExplorerKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
        RegDeleteValueW(key, u"RefreshOnExpand");
        RegCloseKey(key);
        if (value)
            testsupport::WriteValue(HKEY_CURRENT_USER, kExplorerKey, u"RefreshOnExpand", REG_DWORD,
                                    testsupport::DwordBytes(*value));
    }

    PaneHost* host_ = nullptr;
    CActionPaneView* pane_ = nullptr;  // owned by its window
    CXTPReportControl* control_ = nullptr;
    RecordingPreview preview_;
};

TEST_F(ActionPaneViewTest, AFolderListsItsItemsAndAnOpenedItemItsLinksWithVersionsAndStates) {
    ShowFolder(kAssembliesFolder);
    EXPECT_EQ(control_->GetRecords()->GetCount(), 30);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    EXPECT_EQ(assembly->mlKind, kRecordKindActionPane);
    EXPECT_EQ(Caption(assembly, kPaneColumnItemId), "ITM-00010");
    ASSERT_EQ(ChildNames(assembly).size(), 1u) << "a placeholder gives it its expand button";

    Open(assembly);
    EXPECT_EQ(ChildNames(assembly),
              (std::vector<std::string>{"ITM-00006.<item>", "ITM-00007.<item>", "ITM-00008.<item>", "ITM-00009.<item>",
                                        "A-00010.zvkasm", "A-00010 BOM"}));
    EXPECT_TRUE(control_->GetRows()->Find(assembly)->IsExpanded());
    // Each linked item shows its version and state as the vault has them.
    auto* child = Named(assembly->GetChilds(), "ITM-00006.<item>");
    ASSERT_TRUE(child);
    EXPECT_EQ(Caption(child, kPaneColumnVersion),
              "-/" + std::to_string(Number("SELECT latest_version FROM documents WHERE name = 'ITM-00006.<item>'")));
    EXPECT_FALSE(Caption(child, kPaneColumnState).empty());
    // The row's path below the shown folder.
    CString path;
    pane_->moGetRecordPath(path, child);
    EXPECT_EQ(winapi::ToUtf8(path.GetString()),
              winapi::ToUtf8(pane_->moGetFolderPath().GetString()) + "\\ITM-00010.<item>\\ITM-00006.<item>");
}

TEST_F(ActionPaneViewTest, OpeningAnItemRefreshesFromTheServerOnlyForAFirstLoadWithTheSettingOn) {
    SetRefreshOnExpand(1);
    ShowFolder(kAssembliesFolder);
    Open(TopRow("ITM-00010.<item>"));
    EXPECT_EQ(host_->refreshes, 1) << "loaded from the server with the setting on";

    // The folder shown anew: the item's links are in the cache now; it can
    // still be opened, and they come from the cache.
    ShowFolder(kAssembliesFolder);
    CReportRecord* again = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(again);
    EXPECT_EQ(ChildNames(again), (std::vector<std::string>{"placeholder 5"}));
    Open(again);
    EXPECT_EQ(ChildNames(again).size(), 6u);
    EXPECT_EQ(host_->refreshes, 1) << "cached children are not refreshed";

    for (std::optional<DWORD> value : {std::optional<DWORD>(0), std::optional<DWORD>()}) {
        SetRefreshOnExpand(value);
        ShowFolder(kAssembliesFolder);
        CReportRecord* other = TopRow(value ? "ITM-00020.<item>" : "ITM-00030.<item>");
        ASSERT_TRUE(other);
        Open(other);
        EXPECT_GT(ChildNames(other).size(), 1u);
        EXPECT_EQ(host_->refreshes, 1) << (value ? "setting 0" : "no setting");
    }
}

// A first load that fails is still followed by the refresh the setting asks
// for; the row gets no children.
TEST_F(ActionPaneViewTest, AFailedFirstLoadIsRefreshedAllTheSameWithTheSettingOn) {
    SetRefreshOnExpand(1);
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    // The vault can no longer read links when the user opens the row.
    {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> lose;
        ASSERT_EQ(database->Prepare("ALTER TABLE links RENAME TO links_lost", lose), S_OK);
        lose->Step();
    }
    Open(assembly);
    EXPECT_FALSE(assembly->HasChildren()) << "nothing loaded";
    EXPECT_EQ(host_->refreshes, 1);
}

TEST_F(ActionPaneViewTest, AnItemWithoutChildrenGetsNoExpandButton) {
    // ITM-00001 loses its links before the explorer reads it.
    {
        auto database = vaultadmin::OpenRegisteredVault(kVault);
        std::unique_ptr<vaultdb::Statement> remove;
        ASSERT_EQ(database->Prepare("DELETE FROM links WHERE parent_id = (SELECT id FROM documents WHERE name = "
                                    "'ITM-00001.<item>')",
                                    remove),
                  S_OK);
        remove->Step();
    }
    ShowFolder(kMechanicalFolder);
    CReportRecord* bare = TopRow("ITM-00001.<item>");
    CReportRecord* linked = TopRow("ITM-00019.<item>");
    ASSERT_TRUE(bare && linked);
    // Both loaded: neither has a placeholder of the server's any more.
    ASSERT_EQ(doc_->mhLoadNodeChildren(bare->moNode), S_OK);
    ASSERT_EQ(doc_->mhLoadNodeChildren(linked->moNode), S_OK);
    const RefPtr<CTreeNode> bareNode = bare->moNode;
    const RefPtr<CTreeNode> linkedNode = linked->moNode;

    ShowFolder(kAssembliesFolder);
    CReportRecord* parent = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(parent);
    CReportRecord* without = pane_->mpoAddNodeRecord(bareNode, parent);
    CReportRecord* with = pane_->mpoAddNodeRecord(linkedNode, parent);
    ASSERT_TRUE(without && with);
    EXPECT_FALSE(without->HasChildren());
    EXPECT_TRUE(gbHasPlaceholderChild(with));
    EXPECT_EQ(without->GetParentRecord(), parent);
}

TEST_F(ActionPaneViewTest, TheSelectionCountDecidesThePreviewAndTheCommandBars) {
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    Open(assembly);
    CReportRecord* file = Named(assembly->GetChilds(), "A-00010.zvkasm");
    CReportRecord* bom = Named(assembly->GetChilds(), "A-00010 BOM");
    ASSERT_TRUE(file && bom);
    host_->ShowWindow(SW_SHOW);
    SetActiveWindow(host_->GetSafeHwnd());
    QApplication::processEvents();
    ::SetFocus(control_->GetSafeHwnd());
    ASSERT_EQ(::GetFocus(), control_->GetSafeHwnd());

    struct Case {
        const char* what;
        std::vector<CXTPReportRecord*> rows;
        PaneHost::Bars bars;
        std::string firstPreviewCall;
    };
    const Case cases[] = {
        {"nothing: the shown folder", {}, {2, true}, "text \"\" 1 0"},
        {"an item", {assembly}, {1, false}, "text \"ITM-00010.<item>\n"},
        {"a file", {file}, {4, false}, "mode 2"},
        {"a BOM", {bom}, {16, false}, "text \"A-00010 BOM\n"},
        {"two rows", {assembly, file}, {0, false}, "text \"The selection contains more than one file or folder.\" 1 0"},
    };
    for (const Case& c : cases) {
        host_->bars.clear();
        preview_.calls.clear();
        Select(c.rows);
        EXPECT_EQ(host_->bars, (std::vector<PaneHost::Bars>{c.bars})) << c.what;
        ASSERT_FALSE(preview_.calls.empty()) << c.what;
        EXPECT_EQ(preview_.calls.front().substr(0, c.firstPreviewCall.size()), c.firstPreviewCall) << c.what;
    }
    EXPECT_EQ(pane_->moGetPreviewManager().mlGetState(), CPreviewManager::kShowsSeveral);

    // Without the focus the command bars are left alone.
    ::SetFocus(nullptr);
    host_->bars.clear();
    Select({assembly});
    EXPECT_TRUE(host_->bars.empty());
}

// An item's name on the card shows its formatting characters as marks: a
// right-to-left override cannot reorder it, a line feed cannot push where it
// stands off the card's second line.
TEST_F(ActionPaneViewTest, TheCardShowsFormattingCharactersOfANameAsMarks) {
    const LONG item = DocumentId(u"ITM-00010.<item>");
    ASSERT_NE(item, 0);
    Number("UPDATE documents SET name = ?1, name_key = lower(?1) WHERE id = " + std::to_string(item),
           u"ITM-\u202Egpj\nexe.<item>");
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow(winapi::ToUtf8(u"ITM-\u202Egpj\nexe.<item>"));
    ASSERT_TRUE(assembly);
    Select({assembly});
    ASSERT_FALSE(preview_.calls.empty());
    const std::string shown = winapi::ToUtf8(u"text \"ITM-<U+202E>gpj\u240Aexe.<item>\n");
    EXPECT_EQ(preview_.calls.front().substr(0, shown.size()), shown) << preview_.calls.front();
}

TEST_F(ActionPaneViewTest, TheSameObjectVersionIsShownOnceAndAChangeShowsItAgain) {
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    CPreviewManager& manager = pane_->moGetPreviewManager();

    EXPECT_EQ(manager.mbUpdatePreview(assembly), 1);
    EXPECT_EQ(preview_.calls.size(), 1u);
    EXPECT_EQ(manager.mbUpdatePreview(assembly), 1);
    EXPECT_EQ(preview_.calls.size(), 1u) << "the same row twice: one call";
    EXPECT_EQ(manager.mlGetState(), CPreviewManager::kShowsObject);

    CCacheObjInner* inner = assembly->moNode->moCacheObj->moInner.get();
    inner->mlLocalVersion = inner->mlGetLocalVersion() + 7;
    EXPECT_EQ(manager.mbUpdatePreview(assembly), 1);
    EXPECT_EQ(preview_.calls.size(), 2u) << "another local version";

    assembly->moNode->moCacheObj->mvSetModifiedNow();
    EXPECT_EQ(manager.mbUpdatePreview(assembly), 1);
    EXPECT_EQ(preview_.calls.size(), 3u) << "another modified date";

    // A cleared preview shows the object again.
    manager.mvClear();
    preview_.calls.clear();
    EXPECT_EQ(manager.mbUpdatePreview(assembly), 1);
    EXPECT_EQ(preview_.calls.size(), 1u);
}

TEST_F(ActionPaneViewTest, FilesAreShownInTheCardModeOfTheirVaultAndUser) {
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    Open(assembly);
    CReportRecord* file = Named(assembly->GetChilds(), "A-00010.zvkasm");
    ASSERT_TRUE(file);
    const std::u16string settings =
        u"Software\\Zentraviko\\Applications\\Halquist Morvantile\\Vaults\\Demo\\Settings\\" + user_;
    struct Case {
        const char* what;
        const char16_t* value;
        std::string mode;
    };
    const Case cases[] = {{"\"1\"", u"1", "mode 1"}, {"\"2\"", u"2", "mode 2"}, {"missing", nullptr, "mode 2"}};
    for (const Case& c : cases) {
        testsupport::CreateKey(HKEY_CURRENT_USER, settings);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, settings.c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
        RegDeleteValueW(key, u"11");
        RegCloseKey(key);
        if (c.value) testsupport::WriteText(HKEY_CURRENT_USER, settings, u"11", c.value);
        gvForgetCardModes();  // a new start
        pane_->moGetPreviewManager().mvClear();
        preview_.calls.clear();
        EXPECT_EQ(pane_->moGetPreviewManager().mbUpdatePreview(file), 1) << c.what;
        EXPECT_EQ(preview_.calls, (std::vector<std::string>{c.mode, "file A-00010.zvkasm"})) << c.what;
    }
}

TEST_F(ActionPaneViewTest, ABomIsShownUnderItsOwner) {
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    Open(assembly);
    CReportRecord* bom = Named(assembly->GetChilds(), "A-00010 BOM");
    ASSERT_TRUE(bom);
    EXPECT_EQ(pane_->moGetPreviewManager().mbUpdatePreview(bom), 1);
    const std::string owner = winapi::ToUtf8(pane_->moGetFolderPath().GetString()) + "\\ITM-00010.<item>";
    EXPECT_EQ(preview_.calls, (std::vector<std::string>{"text \"A-00010 BOM\n" + owner + "\" 1 0"}));
    EXPECT_EQ(pane_->moGetPreviewManager().moGetRequest().name, u"A-00010 BOM");
    // The state command's forgetting of the shown BOM: shown again next time.
    pane_->mvForgetShownBom();
    EXPECT_EQ(pane_->moGetPreviewManager().mbUpdatePreview(bom), 1);
    EXPECT_EQ(preview_.calls.size(), 2u);
}

TEST_F(ActionPaneViewTest, EachMissingPieceShowsNothing) {
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    CPreviewManager manager;
    EXPECT_EQ(manager.mbUpdatePreview(nullptr), 0) << "no record";

    // No preview: nothing shown, and the request is kept, so the unchanged
    // object is not tried again once a preview is there.
    EXPECT_EQ(manager.mbUpdatePreview(assembly), 0);
    RecordingPreview later;
    manager.mvSetPreview(&later, pane_);
    EXPECT_EQ(manager.mbUpdatePreview(assembly), 1);
    EXPECT_TRUE(later.calls.empty());

    // A record without a document.
    RecordingPreview preview;
    CPreviewManager lonely;
    lonely.mvSetPreview(&preview, pane_);
    auto* orphan = new CActionPaneViewRecord(nullptr, assembly->moNode);
    EXPECT_EQ(lonely.mbUpdatePreview(orphan), 0);
    orphan->InternalRelease();
    EXPECT_TRUE(preview.calls.empty());
    manager.mvSetPreview(nullptr, nullptr);
    lonely.mvSetPreview(nullptr, nullptr);
}

TEST_F(ActionPaneViewTest, ColumnStatesOutliveThePaneAndTheApplicationsIconsTheCache) {
    control_->GetColumns()->Find(kPaneColumnName)->SetWidth(333);
    control_->GetColumns()->ChangeColumnOrder(0, control_->GetColumns()->Find(kPaneColumnState));
    // The pane took the application's row icons into its cache.
    RefPtr<IconsManager> icons = host_->icons;
    HICON icon = icons->GetIcon(501, u"PNG_ITEM", 3);
    ASSERT_TRUE(icon);
    ASSERT_GE(pane_->mlItemIcon(), 0);
    DestroyPane();

    // The application's icon stays its own after the pane's cache is gone.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    EXPECT_GE(ImageList_AddIcon(list, icon), 0);
    ImageList_Destroy(list);

    MakePane();
    EXPECT_EQ(control_->GetColumns()->Find(kPaneColumnName)->GetWidth(), 333);
    EXPECT_EQ(control_->GetColumns()->GetAt(0)->GetItemIndex(), kPaneColumnState);
    EXPECT_EQ(control_->GetColumns()->GetCount(), kPaneColumnCount);
}

// The card preview beneath outlives the pane: the pane leaves it empty.
TEST_F(ActionPaneViewTest, ThePaneLeavesThePreviewEmptyWhenItGoes) {
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    Select({assembly});
    ASSERT_FALSE(preview_.calls.empty());
    preview_.calls.clear();
    DestroyPane();
    EXPECT_EQ(preview_.calls, (std::vector<std::string>{"text \"\" 1 1"}));
}

TEST_F(ActionPaneViewTest, TheWheelOverThePreviewTurnsThePreview) {
    const PreviewLibrary previous =
        gvSetPreviewLibrary({&panes_testing::FakeLibrary::Create, &panes_testing::FakeLibrary::Destroy});
    panes_testing::FakeLibrary::Reset();
    host_->ShowWindow(SW_SHOW);
    auto* preview = new WheelPreviewFrame;
    ASSERT_TRUE(preview->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 400, 900, 600}, host_));
    pane_->mvSetPreviewFrame(preview);
    QApplication::processEvents();
    RECT area{};
    ::GetWindowRect(preview->GetSafeHwnd(), &area);

    // Over the preview: the preview gets the turn, the pane reports it taken.
    const LPARAM inside = MAKELPARAM(area.left + 10, area.top + 10);
    EXPECT_EQ(SendMessageW(pane_->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), inside), TRUE);
    ASSERT_EQ(preview->wheels.size(), 1u);
    EXPECT_EQ(preview->wheels[0].first, -120);
    EXPECT_EQ(preview->wheels[0].second.x, area.left + 10);

    // Elsewhere: the pane's own handling.
    const LPARAM outside = MAKELPARAM(area.left + 10, area.top - 50);
    EXPECT_EQ(SendMessageW(pane_->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), outside), FALSE);
    EXPECT_EQ(preview->wheels.size(), 1u);

    pane_->mvSetPreviewFrame(nullptr);
    pane_->moGetPreviewManager().mvSetPreview(&preview_, pane_);
    preview->DestroyWindow();
    gvSetPreviewLibrary(previous);
}

TEST_F(ActionPaneViewTest, AnEditWithoutRecordOrNameIsRefused) {
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00010.<item>");
    ASSERT_TRUE(assembly);
    EXPECT_EQ(SendMessageW(pane_->GetSafeHwnd(), kItemNameEditMessage, 0, reinterpret_cast<LPARAM>(u"New")), -1);
    EXPECT_EQ(SendMessageW(pane_->GetSafeHwnd(), kItemNameEditMessage, reinterpret_cast<WPARAM>(assembly),
                           reinterpret_cast<LPARAM>(u"")),
              -1);
    EXPECT_EQ(assembly->moNode->moCacheObj->moInner->moName, u"ITM-00010.<item>");
}

// A row's name edited in the pane renames the item in the vault through the
// master view's rename, and the row stays the pane's selection.
TEST_F(ActionPaneViewTest, AnEditedNameRenamesTheItemAndKeepsItsRowSelected) {
    // The tree's choice of the folder made its vault the current one.
    doc_->mvSetCurrentVault(vault_.viewId);
    ShowFolder(kAssembliesFolder);
    CReportRecord* assembly = TopRow("ITM-00020.<item>");
    ASSERT_TRUE(assembly);
    const LONG id = assembly->moNode->moCacheObj->moInner->mlID;
    EXPECT_EQ(SendMessageW(pane_->GetSafeHwnd(), kItemNameEditMessage, reinterpret_cast<WPARAM>(assembly),
                           reinterpret_cast<LPARAM>(u"Conveyor frame")),
              1);
    auto database = vaultadmin::OpenRegisteredVault(kVault);
    std::unique_ptr<vaultdb::Statement> row;
    ASSERT_EQ(database->Prepare("SELECT name FROM documents WHERE id = " + std::to_string(id), row), S_OK);
    ASSERT_EQ(row->Step(), S_OK);
    EXPECT_EQ(winapi::ToUtf8(row->ColumnText(0)), "Conveyor frame.<item>");
    ASSERT_EQ(control_->GetSelectedRows()->GetCount(), 1);
    EXPECT_EQ(control_->GetSelectedRows()->GetAt(0)->GetRecord(), assembly);
}

}  // namespace
