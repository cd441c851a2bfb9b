// The selection list as a program fills it: packed entries of the kinds it
// lists, each name copied so that the caller frees its own.
#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/runtime.h"
#include "com_testing/leak_checked_test.h"
#include "com_testing/register_server.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "testsupport/fresh_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace OxnVaultLib;

class SelectionListTest : public com_testing::LeakChecked<testsupport::FreshMachineTest> {
protected:
    void SetUp() override {
        LeakChecked::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(com_testing::RegisterServerLibrary(u"OxnVault.dll"), S_OK);
        // As the explorer creates it: by class id, in any context.
        ASSERT_EQ(CoCreateInstance(CLSID_OxnSelectionList, nullptr, 23, IOxnSelectionList::kIid,
                                   reinterpret_cast<void**>(&list_)),
                  S_OK);
    }
    void TearDown() override {
        list_ = nullptr;
        CoFreeUnusedLibraries();
        CoUninitialize();
        LeakChecked::TearDown();
    }
    // Adds an entry from a packed record whose name the caller frees at once.
    HRESULT Add(LONG kind, const char16_t* name, LONG id, LONG parent) {
        BYTE record[32] = {};
        BSTR text = SysAllocString(name);
        std::memcpy(record, &kind, 4);
        std::memcpy(record + 4, &text, sizeof(text));
        std::memcpy(record + 12, &id, 4);
        std::memcpy(record + 16, &parent, 4);
        const HRESULT hr = list_->AddEntry(reinterpret_cast<const OxnSelectionEntry*>(record));
        SysFreeString(text);
        return hr;
    }

    CComPtr<IOxnSelectionList> list_;
};

TEST_F(SelectionListTest, EntriesKeepTheirKindNameAndIdsInOrder) {
    ASSERT_EQ(Add(kSelectionItemFolder, u"Parts", 5, 1), S_OK);
    ASSERT_EQ(Add(kSelectionItem, u"ITM-00003.<item>", 30, 5), S_OK);
    ASSERT_EQ(Add(kSelectionFile, u"P-00003.zvkprt", 61, 30), S_OK);
    EXPECT_EQ(Add(7, u"a BOM", 71, 30), E_INVALIDARG);  // not a kind the list takes
    LONG count = 0;
    ASSERT_EQ(list_->GetCount(&count), S_OK);
    ASSERT_EQ(count, 3);
    LONG kind = 0, id = 0, parent = 0;
    BSTR name = nullptr;
    ASSERT_EQ(list_->GetEntry(1, &kind, &name, &id, &parent), S_OK);
    EXPECT_EQ(kind, kSelectionItem);
    EXPECT_EQ(com::BstrText(name), u"ITM-00003.<item>");
    EXPECT_EQ(id, 30);
    EXPECT_EQ(parent, 5);
    SysFreeString(name);
    EXPECT_EQ(list_->GetEntry(3, &kind, &name, &id, &parent), E_INVALIDARG);
    EXPECT_EQ(list_->AddEntry(nullptr), E_POINTER);
}

}  // namespace
