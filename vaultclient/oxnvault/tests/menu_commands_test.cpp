// The vault client's own commands in a program's menus: which menus take
// "Copy Path", how they are numbered into the menu, how a command bar reads
// them, and the paths of the selection put on the clipboard.
#include "menu_commands.h"
#include "selection_list.h"
#include "small_vault.h"

#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"

#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/com_error.h"
#include "com/error_info.h"
#include "com/method_boundary.h"
#include "com/safearray.h"
#include "com/server/com_object.h"
#include "ui/clipboard.h"
#include "ui/menus.h"
#include "ui_testing/ui_test.h"
#include "winapi/memory.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

namespace {

using namespace OxnVaultLib;

class MenuCommandsTest : public oxnvault_testing::SmallVaultTest {
protected:
    void SetUp() override {
        SmallVaultTest::SetUp();
        if (HasFatalFailure()) return;
        ui_testing::EnsureApplication();
        CComObject<oxnvault::COxnSelectionList>* list = nullptr;
        ASSERT_EQ(CComObject<oxnvault::COxnSelectionList>::CreateInstance(&list), S_OK);
        selection_ = static_cast<IOxnSelectionList*>(list);
    }
    void TearDown() override {
        selection_ = nullptr;
        SmallVaultTest::TearDown();
    }
    void Select(LONG kind, LONG id, LONG parent) {
        OxnSelectionEntry entry{};
        entry.kind = kind;
        entry.name = SysAllocString(u"x");
        entry.objectId = id;
        entry.parentId = parent;
        EXPECT_EQ(selection_->AddEntry(&entry), S_OK);
        SysFreeString(entry.name);
    }
    HRESULT Insert(HMENU menu, ULONG kind, LONG& inserted, CComPtr<IUnknown>& commands, UINT maxCount = 2047) {
        return com::Boundary([&] {
            oxnvault::InsertMenuCommands(session_, menu, 1, 49153, maxCount, kind, &inserted, &commands);
            return S_OK;
        });
    }
    static std::u16string ClipboardText() {
        std::u16string text;
        if (!OpenClipboard(nullptr)) return text;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const char16_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    }

    CComPtr<IOxnSelectionList> selection_;
};

TEST_F(MenuCommandsTest, CopyPathGoesIntoTheMenusOfObjectsAndTheFramesBars) {
    struct Case {
        ULONG kind;
        size_t commands;
    } cases[] = {{0xA0, 1}, {0x60, 1}, {0x28, 1}, {0x68, 1}, {0x120, 1}, {0x20, 0}, {0x40, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(oxnvault::CommandsForMenuKind(c.kind).size(), c.commands) << std::hex << c.kind;

    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 32793, u"Change State");
    AppendMenuW(menu, MF_STRING, 32929, u"Delete");
    LONG inserted = 0;
    CComPtr<IUnknown> commands;
    ASSERT_EQ(Insert(menu, 0x60, inserted, commands), S_OK);
    EXPECT_EQ(inserted, 1);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetMenuItemID(menu, 1), 49153u) << "numbered from the first id, at the position";
    EXPECT_EQ(GetMenuItemID(menu, 2), 32929u);

    // The command bar's view of the same commands.
    CComQIPtr<IItemServerCommands> bar(commands);
    ASSERT_TRUE(bar);
    LONG count = 0, id = 0, key = 0;
    ULONG flags = 0;
    BSTR text = nullptr, png = nullptr;
    ASSERT_EQ(bar->GetCommandCount(&count), S_OK);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(bar->GetCommand(0, &id, &text, &png, &key, &flags), S_OK);
    EXPECT_EQ(id, 49153);
    EXPECT_EQ(winapi::ToUtf8(com::BstrText(text)), "Copy Path");
    EXPECT_EQ(flags, kCommandAlways);
    SysFreeString(text);
    SysFreeString(png);
    EXPECT_EQ(bar->GetCommand(1, &id, &text, &png, &key, &flags), E_INVALIDARG);
    CComQIPtr<IOxnMenuCommands> states(commands);
    ULONG checked = 1;
    SAFEARRAY* icons = nullptr;
    ASSERT_EQ(states->GetCommandStates(&checked, &icons), S_OK);
    EXPECT_EQ(checked, 0u);
    EXPECT_EQ(icons->rgsabound[0].cElements, 1u);
    SafeArrayDestroy(icons);

    // No room left: nothing inserted, a command object all the same.
    HMENU full = CreatePopupMenu();
    ASSERT_EQ(Insert(full, 0x60, inserted, commands, 0), S_OK);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(GetMenuItemCount(full), 0);
    EXPECT_TRUE(commands);
    // A menu that does not exist.
    EXPECT_EQ(Insert(reinterpret_cast<HMENU>(0x7777), 0x60, inserted, commands), E_INVALIDARG);
    SetErrorInfo(0, nullptr);
    DestroyMenu(menu);
    DestroyMenu(full);
}

TEST_F(MenuCommandsTest, CopyPathPutsTheSelectionsLocalPathsOnTheClipboard) {
    HMENU menu = CreatePopupMenu();
    LONG inserted = 0;
    CComPtr<IUnknown> made;
    ASSERT_EQ(Insert(menu, 0xA0, inserted, made), S_OK);
    CComQIPtr<IOxnMenuCommands> commands(made);
    ASSERT_TRUE(commands);

    Select(kSelectionFile, boltB_, bolts_);
    Select(kSelectionItemFolder, parts_, 1);
    Select(kSelectionFile, 99999, bolts_);  // no longer in the vault: left out
    ASSERT_EQ(commands->RunCommand(49153, 0, selection_), S_OK);
    const std::string bolt = winapi::ToPosixPath(session_->viewPath + u"\\Parts\\Bolts\\b.prt");
    const std::string parts = winapi::ToPosixPath(session_->viewPath + u"\\Parts");
    EXPECT_EQ(winapi::ToUtf8(ClipboardText()), bolt + "\n" + parts);

    // An id it did not number, and a selection with nothing to copy.
    EXPECT_EQ(commands->RunCommand(49154, 0, selection_), E_INVALIDARG);
    CComObject<oxnvault::COxnSelectionList>* empty = nullptr;
    ASSERT_EQ(CComObject<oxnvault::COxnSelectionList>::CreateInstance(&empty), S_OK);
    CComPtr<IOxnSelectionList> none(static_cast<IOxnSelectionList*>(empty));
    EXPECT_EQ(commands->RunCommand(49153, 0, none), S_FALSE);
    EXPECT_EQ(winapi::ToUtf8(ClipboardText()), bolt + "\n" + parts) << "the clipboard is left as it was";
    DestroyMenu(menu);
}

}  // namespace
