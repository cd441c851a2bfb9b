#include "explorer/support/shell_namespace.h"
#include "explorer/support/shell_properties.h"

#include "com_testing/leak_checked_test.h"

#include "com/shell_folder.h"
#include "testsupport/fresh_machine.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class ShellNamespaceTest : public com_testing::LeakCheckedTest {};

TEST_F(ShellNamespaceTest, ShellMallocForwardsToTheShellsAllocator) {
    ShellMalloc malloc;
    void* block = malloc.Alloc(24);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(malloc.GetSize(block), 24u);
    block = malloc.Realloc(block, 48);
    ASSERT_NE(block, nullptr);
    // Freed through the task allocator itself: both are one heap.
    CoTaskMemFree(block);

    IMalloc* asked = nullptr;
    ASSERT_EQ(malloc.QueryInterface(IID_IMalloc, reinterpret_cast<void**>(&asked)), S_OK);
    IMalloc* shell = nullptr;
    ASSERT_EQ(SHGetMalloc(&shell), S_OK);
    EXPECT_EQ(asked, shell);
    asked->Release();
    shell->Release();
}

TEST_F(ShellNamespaceTest, ItemIdListFreesWhatItHoldsOnce) {
    {
        ItemIdList empty;
        EXPECT_TRUE(empty.IsEmpty());
        empty.Free();  // asks for nothing: nothing to free
    }
    auto* pidl = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(sizeof(ITEMIDLIST) + 2));
    ASSERT_NE(pidl, nullptr);
    ItemIdList list(pidl);
    EXPECT_EQ(list.Get(), pidl);
    list.Free();
    EXPECT_TRUE(list.IsEmpty());
    list.Free();  // the fixture would count a second free
}

// The Properties helper without a vault connection shows nothing and returns.
TEST_F(ShellNamespaceTest, PropertiesWithoutAConnectionShowNothing) {
    ShowShellProperties(u"C:\\Vault\\Parts", u"C:\\Vault\\Parts\\Bracket.sldprt", 6, 3, 7, nullptr, nullptr);
    ShowShellProperties(nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
}

// Items bound over real directories: the desktop, a folder below it, and
// folders below those.
class ShellItemTest : public com_testing::LeakChecked<testsupport::FreshMachineTest> {
protected:
    void SetUp() override {
        LeakChecked::SetUp();
        vault_ = machine_.root() / "Vault";
        std::filesystem::create_directories(vault_ / "Parts");
        std::ofstream(vault_ / "Parts" / "Bracket.sldprt") << "part";
        folders_ = com::testing::LiveShellFolders();
    }
    void TearDown() override {
        EXPECT_EQ(NewFolders(), 0) << "a shell folder leaked";
        LeakChecked::TearDown();
    }

    // The list `folder` parses `name` into, owned.
    static std::unique_ptr<ItemIdList> Parse(IShellFolder* folder, std::u16string name) {
        PIDLIST_RELATIVE pidl = nullptr;
        EXPECT_EQ(folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &pidl, nullptr), S_OK);
        return std::make_unique<ItemIdList>(pidl);
    }
    // Whether `item`'s folder is a directory that holds `name`.
    static bool Holds(const ShellItem& item, std::u16string name) {
        if (!item.mpoGetFolder()) return false;
        PIDLIST_RELATIVE pidl = nullptr;
        const HRESULT hr =
            item.mpoGetFolder()->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &pidl, nullptr);
        ItemIdList owned(pidl);
        return hr == S_OK;
    }
    std::u16string VaultPath() const { return winapi::FromPosixPath(vault_.string()); }
    long NewFolders() const { return com::testing::LiveShellFolders() - folders_; }

    std::filesystem::path vault_;
    long folders_ = 0;
};

TEST_F(ShellItemTest, BindingOpensTheDesktopAndFoldersBelowItEachHoldingItsParent) {
    auto desktop = std::make_unique<ShellFolder>();
    ASSERT_TRUE(desktop->mbBindToFolder(nullptr, nullptr));  // the desktop itself
    ASSERT_FALSE(desktop->mbIsEmpty());
    EXPECT_EQ(NewFolders(), 1);

    const auto vaultPidl = Parse(desktop->mpoGetFolder(), VaultPath());
    auto vault = std::make_unique<ShellFolder>();
    ASSERT_TRUE(vault->mbBindToFolder(desktop.get(), vaultPidl->Get()));
    EXPECT_TRUE(Holds(*vault, u"Parts"));

    const auto partsPidl = Parse(vault->mpoGetFolder(), u"Parts");
    ShellItem parts;
    ASSERT_TRUE(parts.mbBindToFolder(vault.get(), partsPidl->Get()));
    EXPECT_TRUE(Holds(parts, u"Bracket.sldprt"));
    EXPECT_EQ(NewFolders(), 3);

    // The parents' items go; their guts stay with the child bound below.
    desktop.reset();
    vault.reset();
    EXPECT_EQ(NewFolders(), 3);
    EXPECT_TRUE(Holds(parts, u"Bracket.sldprt"));

    // Bound again, the former guts go with every parent they held; a full
    // path binds below the desktop's own guts, whose reference it keeps.
    ASSERT_TRUE(parts.mbBindToFolder(nullptr, vaultPidl->Get()));
    EXPECT_TRUE(Holds(parts, u"Parts"));
    EXPECT_EQ(NewFolders(), 2);
}

TEST_F(ShellItemTest, WhatCannotBeBoundLeavesTheItemEmptyAndFalse) {
    IShellFolder* desktop = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    const auto vaultPidl = Parse(desktop, VaultPath());
    desktop->Release();
    ShellFolder vault;
    ASSERT_TRUE(vault.mbBindToFolder(nullptr, vaultPidl->Get()));
    const auto filePidl = Parse(vault.mpoGetFolder(), u"Parts\\Bracket.sldprt");
    const ItemIdList missing(winapi::NewIdList({u"Missing"}, CoTaskMemAlloc));
    const ItemIdList climbing(winapi::NewIdList({u".."}, CoTaskMemAlloc));
    const ItemIdList relative(winapi::NewIdList({u"Vault"}, CoTaskMemAlloc));
    ShellItem empty;

    const struct {
        const char* what;
        const ShellItem* parent;
        LPCITEMIDLIST pidl;
    } cases[] = {
        {"a file", &vault, filePidl->Get()},
        {"nothing there", &vault, missing.Get()},
        {"out of the folder", &vault, climbing.Get()},
        {"no list below a folder", &vault, nullptr},
        {"a name below the desktop", nullptr, relative.Get()},
        {"an empty parent", &empty, missing.Get()},
    };
    for (const auto& c : cases) {
        ShellItem item;
        ASSERT_TRUE(item.mbBindToFolder(nullptr, nullptr)) << c.what;  // held guts, dropped by the bind
        EXPECT_FALSE(item.mbBindToFolder(c.parent, c.pidl)) << c.what;
        EXPECT_TRUE(item.mbIsEmpty()) << c.what;
        EXPECT_EQ(item.mpoGetFolder(), nullptr) << c.what;
        // The vault's and its desktop's: nothing of the failed bind stays.
        EXPECT_EQ(NewFolders(), 2) << c.what;
    }
}

}  // namespace
