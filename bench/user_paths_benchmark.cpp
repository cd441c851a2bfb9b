// The user's paths through the real program, offscreen: the program's own
// application object started as main() starts it (its main frame with the
// "Folders" tree and the action pane, the document, the item server), on
// vaults of generated items with one folder of `--items` items each (10,000
// and 100,000 by default), driven as the user drives it - clicks on the
// tree's rows and on their expand buttons, the menu's commands sent to the
// frame, the login dialog and the vault's questions answered. Each case is
// printed beside its floor: the same rows read by one SQL statement, with
// typed reads, straight on the vault's file. See README.md.
//
//  Select  a click on the folder's row (never listed in this session): the
//          action pane lists its items.
//  Expand  then a click on that row's expand button: a row for each item.
//  Refresh items added to a listed folder from outside, by the admin
//          library's writers one by one as `vaultadmin add-item` adds them,
//          and its "items changed" event posted as the admin tool posts it;
//          timed: the event taken by the program, then Refresh. Beside it, a
//          fresh select of the grown folder.
//  CheckIn 1,000 files: the first 500 items of the folder (fewer in a
//          smaller folder), each with its part file, selected in the action
//          pane and checked out (untimed), then Check In from the menu, its
//          dialog confirmed.
//
// Each round starts as a user who has just logged in: the vault reset as a
// vault reset does it (the cache back to the root alone, the tree's rows of
// the vault gone), the vault's row clicked (the login dialog answered) and
// opened.
#include "halvaran_app.h"

#include "explorer/panes/action_pane_view.h"

#include "explorer/views/item_folder_view.h"

#include "explorer/commands/command_ids.h"

#include "explorer/document/halvaran_doc.h"
#include "explorer/document/report_record.h"

#include "explorer/data/cache_obj.h"
#include "explorer/data/tree_node.h"
#include "explorer/data/vault_manager.h"
#include "explorer/data/vault_node.h"
#include "explorer/data/view_server_event_handler.h"

#include "castavy/dialog_script.h"
#include "common/login_table_codec.h"
#include "com/bstr_t.h"
#include "com/runtime.h"
#include "pruvane_login_dialog.h"
#include "ui/application.h"
#include "ui/framework/doc_template.h"
#include "ui/framework/frame_wnd.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/prompter.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_records.h"
#include "ui/toolkit/report/report_row.h"
#include "ui/toolkit/report/report_rows.h"
#include "ui/toolkit/report/report_selected_rows.h"
#include "ui/window_functions.h"
#include "vaultadmin/admin_error.h"
#include "vaultadmin/vault_creation.h"
#include "vaultadmin/vault_opening.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "winapi/file_mapping.h"
#include "winapi/handles.h"
#include "winapi/text.h"

// The admin library's own writers and its event of changed folders (its src/).
#include "document_rows.h"
#include "vault_changes.h"
#include "vault_events.h"
#include "vault_folders.h"
#include "vault_sql.h"

#include "fresh_state_root.h"
#include "item_count_argument.h"
#include "item_manager_session.h"
#include "registered_server.h"
#include "side_by_side_report.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The files of a check-in: an item and its part file count as two, as the
// check-out's question counts them.
constexpr int kCheckInFiles = 1000;
// Added from outside before a Refresh: the folder's own count up to 10,000,
// a tenth of it above (100,000 added one by one, each in its own
// transaction, and their Refresh, would take the run's hour).
constexpr int kFullAdditionsUpTo = 10000;
// How long an event from the admin library may take to reach the frame.
constexpr auto kEventGiveUp = std::chrono::seconds(120);

fs::path gFolder;      // the machine's state root, made for this run
bool gFailed = false;  // a case failed: the run fails

std::u16string Numbered(const char* prefix, int number, const char* suffix) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%06d%s", prefix, number, suffix);
    return winapi::ToUtf16(text);
}

// The application object the program runs (CHalvaranApp), which also counts
// the vault events its view-server handler hands it.
class BenchApp final : public CHalvaranApp {
public:
    void mvPostVaultEvent(const std::u16string& vaultName, LONG projectId) override {
        ++events;
        CHalvaranApp::mvPostVaultEvent(vaultName, projectId);
    }
    int events = 0;
};

// The user in front of the program: logs in as the vault's administrator,
// confirms the check-in's dialog, answers every message box with its
// positive button and keeps its text (a case says which ones it expects).
class UserAtTheScreen final : public ui::Prompter {
public:
    int AskMessageBox(const ui::MessageBoxQuestion& question) override {
        messageBoxes.push_back(winapi::ToUtf8(question.text));
        const UINT buttons = question.style & 0xF;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
    }
    INT_PTR RunModalDialog(ui::PromptedDialog& dialog) override {
        dialogs.push_back(dialog.DialogId() ? std::to_string(dialog.DialogId()) : dialog.DialogName());
        if (dialog.DialogId() == pruvane::kLoginDialogId) {
            dialog.SetControlText(pruvane::kUserNameControl, vaultadmin::kAdminUserName);
            dialog.SetControlText(pruvane::kPasswordControl, vaultadmin::kDefaultAdminPassword);
            dialog.PressButton(IDOK);
        } else if (dialog.DialogName() == castavy::kDialogName) {
            dialog.PressButton(IDOK);
        }
        if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
        return dialog.Result();
    }
    // The paths drive their commands from the menu bar: a popup menu or a
    // file to choose means a path went astray. The user dismisses it, and
    // the run fails.
    UINT ChoosePopupMenuCommand(const ui::PopupMenuQuestion&) override {
        std::fprintf(stderr, "a popup menu was shown, which no path opens\n");
        gFailed = true;
        return 0;
    }
    std::optional<std::u16string> ChooseFile(const ui::FileQuestion& question) override {
        std::fprintf(stderr, "a file was asked for (\"%s\"), which no path asks\n",
                     winapi::ToUtf8(question.title).c_str());
        gFailed = true;
        return std::nullopt;
    }

    // Empties both lists; what they held, said on stderr.
    void Forget(const char* after) {
        for (const std::string& text : messageBoxes)
            std::fprintf(stderr, "%s: message box \"%s\"\n", after, text.c_str());
        messageBoxes.clear();
        dialogs.clear();
    }

    std::vector<std::string> messageBoxes;
    std::vector<std::string> dialogs;
};

BenchApp* gApp = nullptr;
UserAtTheScreen* gUser = nullptr;

// One vault of the run: "Bench<items>".
struct VaultUnderTest {
    int items = 0;
    int added = 0;     // the Refresh case's additions
    int checkIns = 0;  // the items of the CheckIn case, each with its part file
    std::u16string name;
    vaultadmin::CreatedVault vault;
    int32_t admin = 0;
    LONG bigFolder = 0;  // "\<items>\Big\"
    int grownFolders = 0;
    LONG lastGrown = 0;  // the last folder the Refresh case grew, N + added items
};

// "\<items>\Big\" with `items` items ITM-NNNNNN, each linked dynamically to
// its part file P-NNNNNN.zvkprt in "\Projects\Parts\" (the first
// `checkIns` with contents, for the check-out to get), in one transaction.
void FillVault(VaultUnderTest& v) {
    auto database = vaultadmin::OpenRegisteredVault(v.name);
    vaultdb::Transaction transaction(*database);
    if (FAILED(transaction.Begin())) throw vaultadmin::AdminError("cannot begin the vault's transaction");
    vaultadmin::VaultSql sql(*database);
    v.admin = *sql.QueryInt("SELECT id FROM users WHERE name_key = ?", {vaultdb::FoldKey(vaultadmin::kAdminUserName)});
    const int32_t parts = vaultadmin::EnsureVaultFolder(sql, u"\\Projects\\Parts\\", v.admin);
    v.bigFolder = vaultadmin::EnsureVaultFolder(sql, u"\\<items>\\Big\\", v.admin);
    const std::string contents(1024, 'p');
    for (int number = 1; number <= v.items; ++number) {
        const double now = vaultadmin::NowUtcDate();
        const std::u16string name = Numbered("ITM-", number, ".<item>");
        const int32_t item = sql.Insert(
            "INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version, created_by, created_utc) "
            "VALUES (?, ?, ?, 4, 1, ?, ?) RETURNING id",
            {int64_t(v.bigFolder), name, vaultdb::FoldKey(name), int64_t(v.admin), now});
        sql.Run("INSERT INTO items (document_id, item_number, item_name) VALUES (?, ?, ?)",
                {int64_t(item), Numbered("ITM-", number, ""), std::u16string(u"Part")});
        sql.Run(
            "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
            "VALUES (?, 1, ?, 'Item version', ?)",
            {int64_t(item), now, int64_t(v.admin)});
        const int32_t file = vaultadmin::InsertFileDocument(sql, parts, Numbered("P-", number, ".zvkprt"), v.admin);
        if (number <= v.checkIns) {
            vaultadmin::AddFileVersion(sql, file, contents, v.admin, u"Initial version");
        } else {
            sql.Run(
                "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
                "VALUES (?, 1, ?, 'Initial version', ?)",
                {int64_t(file), now, int64_t(v.admin)});
            sql.Run("UPDATE documents SET latest_version = 1 WHERE id = ?", {int64_t(file)});
        }
        sql.Run(
            "INSERT INTO links (parent_id, child_type, child_id, link_type, attached_version) VALUES (?, 6, ?, ?, 1)",
            {int64_t(item), int64_t(file), int64_t(vaultdb::kLinkDynamic)});
    }
    if (FAILED(transaction.Commit())) throw vaultadmin::AdminError("cannot commit the vault");
}

// A new folder "\<items>\Grow <k>\" with `items` items (no links), in one
// transaction; its id.
LONG MakeGrownFolder(VaultUnderTest& v) {
    auto database = vaultadmin::OpenRegisteredVault(v.name);
    vaultdb::Transaction transaction(*database);
    if (FAILED(transaction.Begin())) throw vaultadmin::AdminError("cannot begin the vault's transaction");
    vaultadmin::VaultSql sql(*database);
    const int round = ++v.grownFolders;
    const int32_t folder = vaultadmin::EnsureVaultFolder(
        sql, u"\\<items>\\Grow " + winapi::ToUtf16(std::to_string(round)) + u"\\", v.admin);
    const std::string prefix = "G" + std::to_string(round) + "-";
    for (int number = 1; number <= v.items; ++number) {
        const double now = vaultadmin::NowUtcDate();
        const std::u16string stem = Numbered(prefix.c_str(), number, "");
        const std::u16string name = stem + u".<item>";
        const int32_t item = sql.Insert(
            "INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version, created_by, created_utc) "
            "VALUES (?, ?, ?, 4, 1, ?, ?) RETURNING id",
            {int64_t(folder), name, vaultdb::FoldKey(name), int64_t(v.admin), now});
        sql.Run("INSERT INTO items (document_id, item_number, item_name) VALUES (?, ?, ?)",
                {int64_t(item), stem, std::u16string(u"Part")});
        sql.Run(
            "INSERT INTO document_versions (document_id, version, modified_utc, comment, user_id) "
            "VALUES (?, 1, ?, 'Item version', ?)",
            {int64_t(item), now, int64_t(v.admin)});
    }
    if (FAILED(transaction.Commit())) throw vaultadmin::AdminError("cannot commit the vault");
    return folder;
}

// ---- The program's windows, as the user sees them.

// The program's main frame and its document's views.
CFrameWnd* Frame() { return gApp ? dynamic_cast<CFrameWnd*>(gApp->m_pMainWnd) : nullptr; }
CHalvaranDoc* Document() {
    CFrameWnd* frame = Frame();
    return frame ? dynamic_cast<CHalvaranDoc*>(frame->GetActiveDocument()) : nullptr;
}
CItemFolderView* Tree() {
    CHalvaranDoc* document = Document();
    return document ? dynamic_cast<CItemFolderView*>(document->mpoGetItemFolderView()) : nullptr;
}
CActionPaneView* Pane() {
    CHalvaranDoc* document = Document();
    return document ? dynamic_cast<CActionPaneView*>(document->mpoGetActionPaneView()) : nullptr;
}
CXTPReportControl* ControlOf(MasterViewLink* view) { return view ? view->mpoGetReportControl() : nullptr; }

const CCacheObjInner* ObjectOf(CXTPReportRecord* record) {
    auto* own = DYNAMIC_DOWNCAST(CReportRecord, record);
    return own && own->moNode && own->moNode->moCacheObj ? own->moNode->moCacheObj->moInner.get() : nullptr;
}

RefPtr<CVaultNode> NodeOf(const VaultUnderTest& v) {
    RefPtr<CVaultManager> vaults = gApp->GetVaultManager();
    return vaults ? vaults->FindVaultNode(v.vault.viewId) : RefPtr<CVaultNode>();
}

// The tree's row of the vault; null when it shows none.
CXTPReportRow* VaultRow(const VaultUnderTest& v) {
    CXTPReportControl* tree = ControlOf(Tree());
    RefPtr<CVaultNode> node = NodeOf(v);
    if (!tree || !node) return nullptr;
    for (int index = 0; index < tree->GetRows()->GetCount(); ++index) {
        CXTPReportRow* row = tree->GetRows()->GetAt(index);
        auto* record = DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord());
        if (record && record->moNode == node->moTreeNode) return row;
    }
    return nullptr;
}

// The tree's row of the folder `id` under the vault's row; null when none.
CXTPReportRow* FolderRow(const VaultUnderTest& v, LONG id) {
    CXTPReportRow* vault = VaultRow(v);
    if (!vault || !vault->IsExpanded()) return nullptr;
    CXTPReportRows* children = vault->GetChilds();
    for (int index = 0; children && index < children->GetCount(); ++index) {
        const CCacheObjInner* object = ObjectOf(children->GetAt(index)->GetRecord());
        if (object && object->meType == BellquistLib::ItmObjectType_ItemFolder && object->mlID == id)
            return children->GetAt(index);
    }
    return nullptr;
}

void Send(CXTPReportControl& control, UINT message, WPARAM keys, CPoint point) {
    SendMessageW(control.GetSafeHwnd(), message, keys, MAKELPARAM(point.x, point.y));
}
// A click on the row beside its expand button, as the user clicks a row
// (with `keys`, MK_SHIFT say, held).
void ClickRow(CXTPReportControl& control, CXTPReportRow* row, UINT keys = 0) {
    control.EnsureVisible(row);
    const CRect rect = control.GetRowRect(row);
    const CRect button = control.GetExpandButtonRect(row);
    const CPoint point(std::max(rect.left + 60, button.IsRectEmpty() ? 0 : button.right + 20),
                       (rect.top + rect.bottom) / 2);
    Send(control, WM_LBUTTONDOWN, MK_LBUTTON | keys, point);
    Send(control, WM_LBUTTONUP, keys, point);
}
// A click on the row's expand button.
void ClickExpandButton(CXTPReportControl& control, CXTPReportRow* row) {
    control.EnsureVisible(row);
    const CPoint point = control.GetExpandButtonRect(row).CenterPoint();
    Send(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    Send(control, WM_LBUTTONUP, 0, point);
}
// A command of the menu (or its key), sent to the frame as the menu sends it.
void RunMenuCommand(UINT id) { SendMessageW(Frame()->GetSafeHwnd(), WM_COMMAND, id, 0); }

// The rows the action pane lists for the folder `id`; -1 when it lists
// another one or none.
int PaneRowsOf(LONG id) {
    CActionPaneView* pane = Pane();
    RefPtr<CTreeNode> shown = pane ? pane->mpoGetShownNode() : RefPtr<CTreeNode>();
    if (!shown || !shown->moCacheObj || shown->moCacheObj->moInner->mlID != id) return -1;
    return ControlOf(pane)->GetRows()->GetCount();
}

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// The vault as a user finds it right after logging in: reset as a vault
// reset does it, its row clicked (the login dialog answered) and opened by
// its expand button, its folders' rows shown, none of them listed.
bool LoggedInAnew(VaultUnderTest& v) {
    RefPtr<CVaultNode> node = NodeOf(v);
    CViewServerEventHandler* handler = gApp->GetViewServerEventHandler();
    if (!node || !handler) return ReportFailure("the vault's node and the view-server handler");
    if (node->mbIsLoggedIn()) {
        handler->OnVaultReset(_bstr_t(v.name.c_str()));
        ui::PumpWaitingMessages();
    }
    CXTPReportControl* tree = ControlOf(Tree());
    CXTPReportRow* row = VaultRow(v);
    if (!tree || !row) return ReportFailure("the vault's row");
    ClickRow(*tree, row);
    ui::PumpWaitingMessages();
    if (!node->mbIsLoggedIn()) return ReportFailure("the login at the vault row's click");
    row = VaultRow(v);
    if (row && !row->IsExpanded()) {
        ClickExpandButton(*tree, row);
        ui::PumpWaitingMessages();
    }
    CXTPReportRow* big = FolderRow(v, v.bigFolder);
    const CCacheObjInner* object = big ? ObjectOf(big->GetRecord()) : nullptr;
    if (!object) return ReportFailure("the folder's row under the opened vault row");
    if (object->mbEnumerated) return ReportFailure("a folder never listed since the login");
    gUser->Forget("logging in");
    return true;
}

// A click on the folder's row: the time until the action pane lists it.
bool SelectFolder(VaultUnderTest& v, LONG folder, double& seconds) {
    CXTPReportControl* tree = ControlOf(Tree());
    CXTPReportRow* row = FolderRow(v, folder);
    if (!tree || !row) return ReportFailure("the folder's row");
    const auto start = Clock::now();
    ClickRow(*tree, row);
    ui::PumpWaitingMessages();
    seconds = Seconds(Clock::now() - start);
    return true;
}

void Fail(benchmark::State& state, const std::string& what) {
    state.SkipWithError(what.c_str());
    gFailed = true;
}
bool NoMessageBoxes(benchmark::State& state, const char* during) {
    if (gUser->messageBoxes.empty()) return true;
    gUser->Forget(during);
    Fail(state, std::string("a message box during ") + during);
    return false;
}

// ---- The cases.

void SelectBenchmark(benchmark::State& state, VaultUnderTest* v) {
    for (auto _ : state) {
        if (!LoggedInAnew(*v)) return Fail(state, "logging in anew");
        double seconds = 0;
        if (!SelectFolder(*v, v->bigFolder, seconds)) return Fail(state, "the select");
        state.SetIterationTime(seconds);
        if (const int rows = PaneRowsOf(v->bigFolder); rows != v->items)
            return Fail(state, "the pane lists " + std::to_string(rows) + " rows");
        if (!NoMessageBoxes(state, "the select")) return;
    }
    state.SetItemsProcessed(state.iterations() * v->items);
}

void ExpandBenchmark(benchmark::State& state, VaultUnderTest* v) {
    for (auto _ : state) {
        double ignored = 0;
        if (!LoggedInAnew(*v) || !SelectFolder(*v, v->bigFolder, ignored)) return Fail(state, "the select first");
        CXTPReportControl* tree = ControlOf(Tree());
        CXTPReportRow* row = FolderRow(*v, v->bigFolder);
        if (!row) return Fail(state, "the folder's row after the select");
        const auto start = Clock::now();
        ClickExpandButton(*tree, row);
        ui::PumpWaitingMessages();
        state.SetIterationTime(Seconds(Clock::now() - start));
        row = FolderRow(*v, v->bigFolder);
        const int rows = row && row->IsExpanded() ? row->GetChilds()->GetCount() : -1;
        if (rows != v->items) return Fail(state, "the tree shows " + std::to_string(rows) + " rows under the folder");
        if (!NoMessageBoxes(state, "the expand")) return;
    }
    state.SetItemsProcessed(state.iterations() * v->items);
}

void RefreshBenchmark(benchmark::State& state, VaultUnderTest* v) {
    double eventSeconds = 0, commandSeconds = 0, freshSeconds = 0;
    for (auto _ : state) {
        LONG folder = 0;
        std::vector<int32_t> changed;
        try {
            folder = MakeGrownFolder(*v);
        } catch (const std::exception& error) {
            return Fail(state, std::string("the folder: ") + error.what());
        }
        double ignored = 0;
        if (!LoggedInAnew(*v) || !SelectFolder(*v, folder, ignored) || PaneRowsOf(folder) != v->items)
            return Fail(state, "the folder listed first");
        // Added from outside while the program shows the folder.
        try {
            auto database = vaultadmin::OpenRegisteredVault(v->name);
            const std::u16string path = u"\\<items>\\Grow " + winapi::ToUtf16(std::to_string(v->grownFolders)) + u"\\";
            const std::string prefix = "A" + std::to_string(v->grownFolders) + "-";
            for (int number = 1; number <= v->added; ++number)
                vaultadmin::AddItem(*database, path, Numbered(prefix.c_str(), number, ""), v->admin, &changed);
        } catch (const std::exception& error) {
            return Fail(state, std::string("adding the items: ") + error.what());
        }

        // The admin tool's event, until the frame has taken it.
        const int before = gApp->events;
        auto start = Clock::now();
        if (const std::string failure = vaultadmin::PostItemsChanged(v->name, changed); !failure.empty())
            return Fail(state, "the event: " + failure);
        const auto giveUp = Clock::now() + kEventGiveUp;
        while (gApp->events == before && Clock::now() < giveUp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ui::PumpWaitingMessages();
        eventSeconds = Seconds(Clock::now() - start);
        if (gApp->events == before) return Fail(state, "the event never reached the program");
        // Then the user's Refresh.
        start = Clock::now();
        RunMenuCommand(kCmdRefresh);
        ui::PumpWaitingMessages();
        commandSeconds = Seconds(Clock::now() - start);
        state.SetIterationTime(eventSeconds + commandSeconds);
        if (const int rows = PaneRowsOf(folder); rows != v->items + v->added)
            return Fail(state, "after the Refresh the pane lists " + std::to_string(rows) + " rows");
        if (!NoMessageBoxes(state, "the refresh")) return;

        // Beside it: the grown folder selected afresh, once logged in anew.
        if (!LoggedInAnew(*v) || !SelectFolder(*v, folder, freshSeconds) || PaneRowsOf(folder) != v->items + v->added)
            return Fail(state, "the grown folder selected afresh");
        v->lastGrown = folder;
    }
    // The last round's parts (with one iteration per repetition, the round's).
    state.counters["event_ms"] = eventSeconds * 1e3;
    state.counters["refresh_ms"] = commandSeconds * 1e3;
    state.counters["fresh_select_ms"] = freshSeconds * 1e3;
    state.SetItemsProcessed(state.iterations() * v->added);
}

// The locks of the first `count` items of the folder.
int LockedOfFirst(VaultUnderTest& v, int count) {
    auto database = vaultadmin::OpenRegisteredVault(v.name);
    vaultadmin::VaultSql sql(*database);
    return static_cast<int>(*sql.QueryInt(
        "SELECT COUNT(*) FROM locks l JOIN documents d ON d.id = l.document_id WHERE d.folder_id = ? AND d.name_key "
        "<= ?",
        {int64_t(v.bigFolder), vaultdb::FoldKey(Numbered("ITM-", count, ".<item>"))}));
}

void CheckInBenchmark(benchmark::State& state, VaultUnderTest* v) {
    for (auto _ : state) {
        double ignored = 0;
        if (!LoggedInAnew(*v) || !SelectFolder(*v, v->bigFolder, ignored) || PaneRowsOf(v->bigFolder) != v->items)
            return Fail(state, "the folder listed first");
        // The first rows chosen: a click on the first, a shift-click on the
        // last; then Check Out from the menu, its question confirmed.
        CXTPReportControl* pane = ControlOf(Pane());
        ClickRow(*pane, pane->GetRows()->GetAt(0));
        ClickRow(*pane, pane->GetRows()->GetAt(v->checkIns - 1), MK_SHIFT);
        ui::PumpWaitingMessages();
        if (pane->GetSelectedRows()->GetCount() != v->checkIns)
            return Fail(state, std::to_string(pane->GetSelectedRows()->GetCount()) + " rows chosen");
        RunMenuCommand(kCmdCheckOut);
        ui::PumpWaitingMessages();
        gUser->Forget("the check-out");
        if (const int locked = LockedOfFirst(*v, v->checkIns); locked != v->checkIns)
            return Fail(state, "the check-out locked " + std::to_string(locked) + " items");

        const auto start = Clock::now();
        RunMenuCommand(kCmdCheckIn);
        ui::PumpWaitingMessages();
        state.SetIterationTime(Seconds(Clock::now() - start));
        if (const int locked = LockedOfFirst(*v, v->checkIns); locked != 0)
            return Fail(state, "after the check-in " + std::to_string(locked) + " items stay checked out");
        if (std::find(gUser->dialogs.begin(), gUser->dialogs.end(), castavy::kDialogName) == gUser->dialogs.end())
            return Fail(state, "the check-in asked no confirmation");
        if (!NoMessageBoxes(state, "the check-in")) return;
    }
    state.SetItemsProcessed(state.iterations() * 2 * v->checkIns);
}

// ---- The floors: the same rows read by one statement on the vault's file.

class FloorReader {
public:
    explicit FloorReader(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &database_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(database_);
            database_ = nullptr;
        }
    }
    ~FloorReader() { sqlite3_close(database_); }
    FloorReader(const FloorReader&) = delete;
    FloorReader& operator=(const FloorReader&) = delete;

    // The rows of `sql` with `folder` bound to ?1 and `limit` to ?2 (-1: no
    // limit), each column read as its type; the count, -1 on failure.
    int Read(const char* sql, LONG folder, int limit) {
        sqlite3_stmt* statement = nullptr;
        if (!database_ || sqlite3_prepare_v2(database_, sql, -1, &statement, nullptr) != SQLITE_OK) return -1;
        sqlite3_bind_int(statement, 1, folder);
        sqlite3_bind_int(statement, 2, limit);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            ++rows;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                switch (sqlite3_column_type(statement, column)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int(statement, column));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? rows : -1;
    }

private:
    sqlite3* database_ = nullptr;
};

// A folder's live items as the pane and the tree show them: the item, its
// number and name, state, latest version and its time, the lock with its
// user, by name.
constexpr char kFolderItems[] =
    "SELECT d.id, d.folder_id, d.name, f.vault_path, d.object_flags, d.state_id, s.name, d.latest_version, "
    "d.created_utc, i.item_number, i.item_name, l.user_id, u.name, l.view_guid, v.modified_utc "
    "FROM documents d JOIN folders f ON f.id = d.folder_id LEFT JOIN items i ON i.document_id = d.id "
    "LEFT JOIN workflow_states s ON s.id = d.state_id LEFT JOIN locks l ON l.document_id = d.id "
    "LEFT JOIN users u ON u.id = l.user_id "
    "LEFT JOIN document_versions v ON v.document_id = d.id AND v.version = d.latest_version "
    "WHERE d.folder_id = ?1 AND d.doc_type = 4 AND d.deleted = 0 ORDER BY d.name_key LIMIT ?2";
// The first items of a folder with the part file each links: what a check-in
// reads of them.
constexpr char kCheckInRows[] =
    "SELECT d.id, d.name, d.latest_version, l.user_id, l.view_guid, l.locked_path, k.child_id, c.name, "
    "c.latest_version, cf.vault_path, cv.modified_utc "
    "FROM documents d LEFT JOIN locks l ON l.document_id = d.id "
    "JOIN links k ON k.parent_id = d.id AND k.child_type = 6 JOIN documents c ON c.id = k.child_id "
    "JOIN folders cf ON cf.id = c.folder_id "
    "LEFT JOIN document_versions cv ON cv.document_id = c.id AND cv.version = c.latest_version "
    "WHERE d.folder_id = ?1 AND d.doc_type = 4 AND d.deleted = 0 ORDER BY d.name_key LIMIT ?2";

// `sql` on `folder`, its first `*limit` rows (null: all), which must be
// `*expected` rows.
void FloorBenchmark(benchmark::State& state, VaultUnderTest* v, const char* sql, const LONG* folder, const int* limit,
                    const int* expected) {
    FloorReader reader(v->vault.databaseFile);
    for (auto _ : state) {
        if (const int rows = reader.Read(sql, *folder, limit ? *limit : -1); rows != *expected)
            return Fail(state, "the statement read " + std::to_string(rows) + " rows");
    }
    state.SetItemsProcessed(state.iterations() * *expected);
}

// ---- The table after the run.

struct CaseOfTable {
    const char* what;
    const char* ours;
    const char* floor;
};
constexpr CaseOfTable kCases[] = {{"select", "Select", "Select/floor"},
                                  {"expand", "Expand", "Select/floor"},
                                  {"refresh", "Refresh", "Refresh/floor"},
                                  {"check in", "CheckIn", "CheckIn/floor"}};

std::string Size(int items) { return "/items:" + std::to_string(items); }

void PrintTable(const SideBySideReporter& reporter, const std::vector<VaultUnderTest>& vaults) {
    std::printf("\nThe user's paths beside their floors (one SQL statement for the same rows), fastest round\n");
    std::printf("  %-9s %8s %12s %12s %8s\n", "case", "items", "ours ms", "floor ms", "ratio");
    for (const CaseOfTable& c : kCases) {
        for (const VaultUnderTest& v : vaults) {
            const auto* ours = reporter.Find(std::string(c.ours) + Size(v.items));
            const auto* floor = reporter.Find(std::string(c.floor) + Size(v.items));
            if (!ours || !floor) continue;
            std::printf("  %-9s %8d %12.1f %12.2f %8.1fx\n", c.what, v.items, ours->time, floor->time,
                        ours->time / floor->time);
        }
    }
    for (const VaultUnderTest& v : vaults) {
        const auto* refresh = reporter.Find("Refresh" + Size(v.items));
        if (!refresh) continue;
        const auto at = [&](const char* name) {
            auto found = refresh->counters.find(name);
            return found == refresh->counters.end() ? 0.0 : found->second;
        };
        std::printf(
            "  refresh of %d + %d items: the event %.1f ms, Refresh %.1f ms; a fresh select of the grown folder "
            "%.1f ms: the refresh takes %.2fx it\n",
            v.items, v.added, at("event_ms"), at("refresh_ms"), at("fresh_select_ms"),
            refresh->time / at("fresh_select_ms"));
    }
    if (vaults.size() < 2) return;
    const VaultUnderTest& from = vaults.front();
    const VaultUnderTest& to = vaults.back();
    std::printf("\nGrowth from %d to %d items (x%.1f the items)\n", from.items, to.items,
                double(to.items) / from.items);
    std::printf("  %-9s %12s %12s\n", "case", "ours", "floor");
    for (const CaseOfTable& c : kCases) {
        const auto* oursFrom = reporter.Find(std::string(c.ours) + Size(from.items));
        const auto* oursTo = reporter.Find(std::string(c.ours) + Size(to.items));
        const auto* floorFrom = reporter.Find(std::string(c.floor) + Size(from.items));
        const auto* floorTo = reporter.Find(std::string(c.floor) + Size(to.items));
        if (!oursFrom || !oursTo || !floorFrom || !floorTo) continue;
        std::printf("  %-9s %11.2fx %11.2fx\n", c.what, oursTo->time / oursFrom->time, floorTo->time / floorFrom->time);
    }
    if (from.added != from.items || to.added != to.items)
        std::printf("  (the refresh adds %d and %d items: its growth is not the folders')\n", from.added, to.added);
}

bool RegisterServers() {
    for (const char16_t* server :
         {u"VaultServer.dll", u"Dunmorrow.dll", u"TavroskClient.dll", u"Bellquist.dll", u"OxnVault.dll",
          u"Brevanne.dll", u"Castavy.dll", u"Hastrel.dll", u"ItemOperations.dll", u"ViewServer.dll"})
        if (!RegisterServerLibrary(server)) {
            std::fprintf(stderr, "registering %s failed\n", winapi::ToUtf8(server).c_str());
            return false;
        }
    return true;
}

bool MakeVaults(std::vector<VaultUnderTest>& vaults) {
    try {
        for (VaultUnderTest& v : vaults) {
            vaultadmin::VaultCreation request;
            request.name = v.name;
            request.serverFolder = gFolder / "server";
            request.viewFolder = gFolder / ("view " + winapi::ToUtf8(v.name));
            v.vault = vaultadmin::CreateVault(request);
            FillVault(v);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "making the vaults: %s\n", error.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<int> counts{10000, 100000};
    if (!TakeItemCountsArgument(argc, argv, counts)) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int appArgc = 1;
    static char appName[] = "user_paths_benchmark";
    static char* appArgv[] = {appName, nullptr};
    ui::Application application(appArgc, appArgv);

    gFolder = MakeFreshStateRoot("user-paths-bench");
    if (gFolder.empty()) return 1;
    std::vector<VaultUnderTest> vaults;
    for (int items : counts) {
        VaultUnderTest v;
        v.items = items;
        v.added = items <= kFullAdditionsUpTo ? items : items / 10;
        v.checkIns = std::min(items, kCheckInFiles) / 2;
        v.name = u"Bench" + winapi::ToUtf16(std::to_string(items));
        vaults.push_back(std::move(v));
    }

    // The session's login table, as the login server's program makes it at
    // the session's first login (the program's logins go through it).
    HANDLE loginTable = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                           static_cast<DWORD>(kLoginTableBytes), kLoginTableMappingName);
    UserAtTheScreen user;
    gUser = &user;
    ui::ScopedPrompter prompting(user);
    bool started = loginTable != nullptr && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) &&
                   RegisterServers() && MakeVaults(vaults);
    // The program's start, as main() runs it.
    auto app = std::make_unique<BenchApp>();
    gApp = app.get();
    const bool initialised = started && app->InitInstance();
    ui::PumpWaitingMessages();
    started = initialised;
    started = started && Frame() && Tree() && Pane();
    if (started) {
        for (VaultUnderTest& v : vaults) {
            const std::string size = Size(v.items);
            benchmark::RegisterBenchmark(("Select" + size).c_str(), SelectBenchmark, &v)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Select/floor" + size).c_str(), FloorBenchmark, &v, kFolderItems,
                                         &v.bigFolder, nullptr, &v.items)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Expand" + size).c_str(), ExpandBenchmark, &v)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("CheckIn" + size).c_str(), CheckInBenchmark, &v)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("CheckIn/floor" + size).c_str(), FloorBenchmark, &v, kCheckInRows,
                                         &v.bigFolder, &v.checkIns, &v.checkIns)
                ->Unit(benchmark::kMillisecond);
        }
        // The refresh cases last: each round grows the vault by a folder.
        std::vector<int> grown;
        grown.reserve(vaults.size());  // the cases hold pointers into it
        for (VaultUnderTest& v : vaults) {
            const std::string size = Size(v.items);
            grown.push_back(v.items + v.added);
            benchmark::RegisterBenchmark(("Refresh" + size).c_str(), RefreshBenchmark, &v)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Refresh/floor" + size).c_str(), FloorBenchmark, &v, kFolderItems,
                                         &v.lastGrown, nullptr, &grown.back())
                ->Unit(benchmark::kMillisecond);
        }
        SideBySideReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintTable(reporter, vaults);
        gFailed = gFailed || reporter.AnyFailed();
    } else {
        std::fprintf(stderr, "the program did not start on the vaults\n");
        gFailed = true;
    }
    benchmark::Shutdown();

    // The program's end: its windows closed, its exit run.
    if (initialised) {
        for (POSITION templates = app->GetFirstDocTemplatePosition(); templates;)
            app->GetNextDocTemplate(templates)->CloseAllDocuments(TRUE);
        ui::PumpWaitingMessages();
        MSG quit{};
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        app->ExitInstance();
        // The start-up's AfxOleInit, which the program's exit ends.
        OleUninitialize();
    }
    gApp = nullptr;
    app.reset();
    CoFreeUnusedLibraries();
    CoUninitialize();
    if (loginTable) CloseHandle(loginTable);

    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
    return gFailed ? 1 : 0;
}
