// A folder of the demo vault chosen in the item-folder tree of a main frame
// and then opened, as the user does it: the vault lists the folder once for
// both (the open shows what the choice loaded), and the rows under it go in
// the tree's order - item folders above items, then names in ordinal order -
// also where the vault lists them in another.
#include "main_frame_session_fixture.h"

#include "explorer/views/placeholder_record.h"

#include "bellquist/enums.h"
#include "ui/message_queue.h"
#include "vaultadmin/vault_opening.h"
#include "vaultdb/database.h"
#include "winapi/step_hook.h"
#include "winapi/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using BellquistLib::ItmObjectType_Item;
using BellquistLib::ItmObjectType_ItemFolder;
using BellquistLib::ItmObjectType_Vault;

std::atomic<int> gListings{0};

void CountListing(std::string_view step) {
    if (step == "item folder listed") ++gListings;
}

class FolderOpenTest : public main_frame_testing::MainFrameSessionTest {
protected:
    static void SetUpTestSuite() { SeedOncePerSuite(); }
    static void TearDownTestSuite() { DropSuiteSeed(); }

    void SetUp() override {
        MainFrameSessionTest::SetUp();
        if (HasFatalFailure()) return;
        tree_ = dynamic_cast<CItemFolderView*>(frame_->mpoGetItemFolderView());
        ASSERT_TRUE(tree_);
        folder_ = Number("SELECT id FROM folders WHERE vault_path = ?", u"\\<items>\\Mechanical\\");
        ASSERT_GT(folder_, 0) << "the demo vault has the folder Mechanical";
        gListings = 0;
        winapi::SetStepHook(&CountListing);
    }
    void TearDown() override {
        winapi::SetStepHook(nullptr);
        MainFrameSessionTest::TearDown();
    }

    // The tree's row of the object {type, id}; null without one.
    CXTPReportRow* Row(LONG type, LONG id) {
        CXTPReportRows* rows = FolderTree()->GetRows();
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(rows->GetAt(index));
                object && object->meType == type && (type == ItmObjectType_Vault || object->mlID == id))
                return rows->GetAt(index);
        return nullptr;
    }
    // A click on the row, as the user's: selected, and what it shows loaded.
    void Click(CXTPReportRow* row) {
        ASSERT_TRUE(row);
        FolderTree()->SetFocus();
        tree_->mvSelectRow(row);
        ui::PumpWaitingMessages();
    }
    // The user opens the row by its expand button.
    static void Open(CXTPReportRow* row) {
        ASSERT_TRUE(row);
        row->SetExpanded(TRUE);
        ui::PumpWaitingMessages();
    }
    // The vault's row chosen and opened (the login on the way), then the
    // folder's row chosen and opened; the listings of the folder's choice
    // and open counted.
    int ChooseAndOpenFolder() {
        ExpectLoginDialog();
        Click(Row(ItmObjectType_Vault, 0));
        Open(Row(ItmObjectType_Vault, 0));
        gListings = 0;
        Click(Row(ItmObjectType_ItemFolder, folder_));
        Open(Row(ItmObjectType_ItemFolder, folder_));
        return gListings;
    }
    // The objects {type, name} of the rows right under the folder's row,
    // top to bottom.
    std::vector<std::pair<LONG, std::u16string>> RowsUnderFolder() {
        std::vector<std::pair<LONG, std::u16string>> shown;
        CXTPReportRow* row = Row(ItmObjectType_ItemFolder, folder_);
        if (!row || !row->IsExpanded()) return shown;
        CXTPReportRows* children = row->GetChilds();
        for (int index = 0; index < children->GetCount(); ++index)
            if (const CCacheObjInner* object = ObjectOf(children->GetAt(index)))
                shown.emplace_back(object->meType, object->moName);
        return shown;
    }

    CItemFolderView* tree_ = nullptr;
    LONG folder_ = 0;
};

// The choice lists the folder for the action pane; the open that follows
// shows the rows of what it listed, without listing the folder again. Every
// sub-folder and item is there.
TEST_F(FolderOpenTest, AFolderChosenAndThenOpenedIsListedOnce) {
    const size_t inVault = Numbers("SELECT id FROM folders WHERE parent_id = " + std::to_string(folder_)).size() +
                           Numbers("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                                   std::to_string(folder_))
                               .size();
    ASSERT_GT(inVault, 1u);

    EXPECT_EQ(ChooseAndOpenFolder(), 1);

    EXPECT_EQ(RowsUnderFolder().size(), inVault);
    CXTPReportRow* row = Row(ItmObjectType_ItemFolder, folder_);
    ASSERT_TRUE(row);
    EXPECT_FALSE(gbHasPlaceholderChild(DYNAMIC_DOWNCAST(CReportRecord, row->GetRecord())));
    ASSERT_TRUE(Pane()->mpoGetShownNode()) << "the pane lists the chosen folder";
    EXPECT_EQ(Pane()->mpoGetShownNode()->moCacheObj->moInner->mlID, folder_);
}

// The vault lists a folder's items by their names regardless of case; the
// tree shows them in the ordinal order of their names, sub-folders first:
// an item named in small letters goes below the items named in capitals.
TEST_F(FolderOpenTest, TheRowsUnderAnOpenedFolderGoInTheTreesOrder) {
    const LONG renamed = Number("SELECT id FROM documents WHERE doc_type = 4 AND deleted = 0 AND folder_id = " +
                                std::to_string(folder_) + " ORDER BY name_key LIMIT 1");
    ASSERT_GT(renamed, 0);
    ASSERT_EQ(vaultadmin::OpenRegisteredVault(kVault)->Execute(
                  "UPDATE documents SET name = 'bracket.<item>', name_key = 'bracket.<item>' WHERE id = " +
                  std::to_string(renamed)),
              S_OK);

    ChooseAndOpenFolder();

    const std::vector<std::pair<LONG, std::u16string>> shown = RowsUnderFolder();
    ASSERT_GT(shown.size(), 2u);
    std::vector<std::pair<LONG, std::u16string>> ordered = shown;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        const bool aFolder = a.first == ItmObjectType_ItemFolder;
        const bool bFolder = b.first == ItmObjectType_ItemFolder;
        if (aFolder != bFolder) return aFolder;
        return a.second < b.second;
    });
    auto names = [](const std::vector<std::pair<LONG, std::u16string>>& rows) {
        std::string text;
        for (const auto& [type, name] : rows) text += winapi::ToUtf8(name) + (type == ItmObjectType_Item ? " " : "/ ");
        return text;
    };
    EXPECT_EQ(names(shown), names(ordered));
    EXPECT_EQ(shown.back(), std::make_pair(LONG(ItmObjectType_Item), std::u16string(u"bracket.<item>")));
}

}  // namespace
