// The shell's namespace over the file system: full paths parsed by the
// desktop, names below a bound folder, folders bound over real directories,
// and nothing bound that is no directory or lies outside the folder.
#include "com/shell_folder.h"

#include "com_testing/leak_checked_test.h"

#include "com/task_memory.h"
#include "testsupport/fresh_machine.h"
#include "winapi/path_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ShellFolderTest : public com_testing::LeakChecked<testsupport::FreshMachineTest> {
protected:
    void SetUp() override {
        LeakChecked::SetUp();
        vault_ = machine_.root() / "Vault";
        std::filesystem::create_directories(vault_ / "Parts" / "Brackets");
        std::ofstream(vault_ / "Parts" / "Bracket.sldprt") << "part";
        folders_ = com::testing::LiveShellFolders();
        ASSERT_EQ(SHGetDesktopFolder(&desktop_), S_OK);
    }
    void TearDown() override {
        if (desktop_) desktop_->Release();
        EXPECT_EQ(com::testing::LiveShellFolders(), folders_) << "a shell folder leaked";
        LeakChecked::TearDown();
    }
    long NewFolders() const { return com::testing::LiveShellFolders() - folders_; }

    // The list `folder` parses `name` into, freed with the task allocator;
    // its items, or the failure.
    static HRESULT Parse(IShellFolder* folder, const std::u16string& name, std::vector<std::u16string>* items,
                         ULONG* attributes = nullptr) {
        std::u16string text = name;
        ULONG eaten = 0;
        PIDLIST_RELATIVE pidl = nullptr;
        const HRESULT hr = folder->ParseDisplayName(nullptr, nullptr, text.data(), &eaten, &pidl, attributes);
        items->clear();
        if (FAILED(hr)) {
            EXPECT_EQ(pidl, nullptr);
            return hr;
        }
        EXPECT_EQ(eaten, text.size());
        EXPECT_TRUE(winapi::IdListItems(pidl, items));
        CoTaskMemFree(pidl);
        return hr;
    }

    // `folder` bound to the list of `items`, or the failure (and null).
    static HRESULT Bind(IShellFolder* folder, const std::vector<std::u16string>& items, IShellFolder** bound) {
        ITEMIDLIST* pidl = winapi::NewIdList(items, CoTaskMemAlloc);
        const HRESULT hr = folder->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(bound));
        CoTaskMemFree(pidl);
        if (FAILED(hr)) {
            EXPECT_EQ(*bound, nullptr);
        }
        return hr;
    }

    std::u16string VaultPath() const { return winapi::FromPosixPath(vault_.string()); }

    std::filesystem::path vault_;
    long folders_ = 0;
    IShellFolder* desktop_ = nullptr;
};

TEST_F(ShellFolderTest, TheDesktopParsesFullPathsAndBindsTheirFoldersNamesBelowThem) {
    std::vector<std::u16string> items;
    ULONG attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
    ASSERT_EQ(Parse(desktop_, VaultPath(), &items, &attributes), S_OK);
    EXPECT_EQ(items, std::vector<std::u16string>{VaultPath()});
    EXPECT_EQ(attributes, static_cast<ULONG>(SFGAO_FOLDER | SFGAO_FILESYSTEM));

    IShellFolder* vault = nullptr;
    ASSERT_EQ(Bind(desktop_, items, &vault), S_OK);
    EXPECT_EQ(NewFolders(), 2);
    // The bound folder is the directory: its own names parse, with either
    // separator, one item each.
    attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM;
    ASSERT_EQ(Parse(vault, u"Parts\\Bracket.sldprt", &items, &attributes), S_OK);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"Parts", u"Bracket.sldprt"}));
    EXPECT_EQ(attributes, static_cast<ULONG>(SFGAO_FILESYSTEM));
    ASSERT_EQ(Parse(vault, u"Parts/Brackets/", &items), S_OK);
    EXPECT_EQ(items, (std::vector<std::u16string>{u"Parts", u"Brackets"}));

    IShellFolder* brackets = nullptr;
    ASSERT_EQ(Bind(vault, items, &brackets), S_OK);
    // A full path from the desktop with names after it reaches the same.
    IShellFolder* again = nullptr;
    ASSERT_EQ(Bind(desktop_, {VaultPath(), u"Parts"}, &again), S_OK);
    ASSERT_EQ(Parse(again, u"Brackets", &items), S_OK);
    again->Release();
    brackets->Release();
    vault->Release();
    EXPECT_EQ(NewFolders(), 1);  // the desktop
}

TEST_F(ShellFolderTest, WhatNamesNoDirectoryOrLeavesTheFolderIsRefused) {
    IShellFolder* vault = nullptr;
    ASSERT_EQ(Bind(desktop_, {VaultPath()}, &vault), S_OK);
    std::vector<std::u16string> items;
    const struct {
        IShellFolder* folder;
        std::u16string name;
        HRESULT expected;
    } parses[] = {
        {desktop_, u"Vault", E_INVALIDARG},  // the desktop takes full paths only
        {vault, VaultPath(), E_INVALIDARG},  // a folder takes names below it only
        {vault, u"..\\Vault", E_INVALIDARG},
        {vault, u"Parts\\.\\Brackets", E_INVALIDARG},
        {vault, u"", E_INVALIDARG},
        {vault, u"Missing", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {vault, u"Parts\\Bracket.sldprt\\Inside", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
    };
    for (const auto& c : parses) EXPECT_EQ(Parse(c.folder, c.name, &items), c.expected) << winapi::ToPosixPath(c.name);

    IShellFolder* bound = nullptr;
    const struct {
        IShellFolder* folder;
        std::vector<std::u16string> items;
        HRESULT expected;
    } binds[] = {
        {vault, {u"Parts", u"Bracket.sldprt"}, HRESULT_FROM_WIN32(ERROR_DIRECTORY)},
        {vault, {u"Missing"}, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {vault, {u".."}, E_INVALIDARG},  // a list made elsewhere cannot climb out either
        {vault, {u"Parts\\Brackets"}, E_INVALIDARG},
        {vault, {}, E_INVALIDARG},
        {desktop_, {u"Vault"}, E_INVALIDARG},
        {desktop_, {}, E_INVALIDARG},
    };
    for (const auto& c : binds) EXPECT_EQ(Bind(c.folder, c.items, &bound), c.expected) << c.items.size();

    EXPECT_EQ(vault->BindToObject(nullptr, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&bound)), E_INVALIDARG);
    ITEMIDLIST* parts = winapi::NewIdList({u"Parts"}, CoTaskMemAlloc);
    IMalloc* asked = nullptr;
    EXPECT_EQ(vault->BindToObject(parts, nullptr, IID_IMalloc, reinterpret_cast<void**>(&asked)), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(vault->BindToObject(parts, nullptr, IID_IShellFolder, nullptr), E_POINTER);
    CoTaskMemFree(parts);
    EXPECT_EQ(SHGetDesktopFolder(nullptr), E_POINTER);
    vault->Release();
}

}  // namespace
