// The vault's folders and documents looked up by type and id, and the paths
// they answer in the view folder.
#include "small_vault.h"
#include "vault_objects.h"

#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"

#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/error_info.h"
#include "com/method_boundary.h"
#include "common/error_codes.h"

#include <gtest/gtest.h>

namespace {

using OxnVaultLib::IOxnFile;
using OxnVaultLib::IOxnFolder;

class VaultObjectsTest : public oxnvault_testing::SmallVaultTest {
protected:
    HRESULT Lookup(LONG type, LONG id, CComPtr<IUnknown>& object) {
        object = nullptr;
        return com::Boundary([&] {
            oxnvault::CreateVaultObject(session_, type, id, &object);
            return S_OK;
        });
    }
    // The path a folder answers; "<failed>" when the lookup or the call fails.
    std::u16string FolderPath(LONG id) {
        CComPtr<IUnknown> object;
        if (Lookup(OxnVaultLib::kObjectFolder, id, object) != S_OK) return u"<failed>";
        CComQIPtr<IOxnFolder> folder(object);
        BSTR path = nullptr;
        if (!folder || folder->GetLocalPath(&path) != S_OK) return u"<failed>";
        std::u16string text = com::BstrText(path);
        SysFreeString(path);
        return text;
    }
};

TEST_F(VaultObjectsTest, AFolderAnswersItsPathInTheViewFolder) {
    const std::u16string view = session_->viewPath;
    EXPECT_EQ(FolderPath(parts_), view + u"\\Parts");
    EXPECT_EQ(FolderPath(bolts_), view + u"\\Parts\\Bolts");
    EXPECT_EQ(FolderPath(1), view) << "the root folder is the view folder itself";
}

TEST_F(VaultObjectsTest, AFileAnswersItsPathOnlyInItsOwnFolder) {
    CComPtr<IUnknown> object;
    ASSERT_EQ(Lookup(OxnVaultLib::kObjectFile, boltB_, object), S_OK);
    CComQIPtr<IOxnFile> file(object);
    ASSERT_TRUE(file);
    EXPECT_FALSE(CComQIPtr<IOxnFolder>(object)) << "a file is no folder";

    struct Case {
        LONG folder;
        HRESULT result;
        std::u16string path;
    } const cases[] = {
        {bolts_, S_OK, session_->viewPath + u"\\Parts\\Bolts\\b.prt"},
        {parts_, S_FALSE, u""},
        {0, S_FALSE, u""},
    };
    for (const Case& c : cases) {
        BSTR path = nullptr;
        EXPECT_EQ(file->GetPathInFolder(c.folder, &path), c.result) << c.folder;
        EXPECT_EQ(com::BstrText(path), c.path) << c.folder;
        SysFreeString(path);
    }
    EXPECT_EQ(file->GetPathInFolder(bolts_, nullptr), E_POINTER);
}

TEST_F(VaultObjectsTest, WhatTheVaultDoesNotHoldIsNotFound) {
    Exec("UPDATE documents SET deleted = 1 WHERE id = ?", {otherC_});
    struct Case {
        LONG type;
        LONG id;
        HRESULT result;
    } const cases[] = {
        {OxnVaultLib::kObjectFolder, 9999, E_OXN_FOLDER_NOT_FOUND},
        {OxnVaultLib::kObjectFile, 9999, E_OXN_FILE_NOT_FOUND},
        {OxnVaultLib::kObjectFile, otherC_, E_OXN_FILE_NOT_FOUND},  // deleted
        {3, partA_, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        CComPtr<IUnknown> object;
        EXPECT_EQ(Lookup(c.type, c.id, object), c.result) << c.type << " " << c.id;
        EXPECT_FALSE(object);
        SetErrorInfo(0, nullptr);  // the lookup's description
    }
}

}  // namespace
