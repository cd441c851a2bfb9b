// The user's choice to hide the extensions of file names - the desktop's
// "HideFileExt" among the shell's advanced settings of the user - as the
// program reads it when it starts: the action pane's rows of the demo vault
// then show a file's name and an item's file without their extensions, and
// with the choice cleared with them.
#include "main_frame.h"

#include "explorer/shell/halvaran_program.h"

#include "explorer/panes/action_pane_view.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/item_cache_session_fixture.h"

#include "testsupport/registry_values.h"
#include "ui/framework/win_app.h"
#include "ui/toolkit/report/report_control.h"
#include "ui/toolkit/report/report_record.h"
#include "ui/toolkit/report/report_record_item.h"
#include "ui/toolkit/report/report_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace explorer_testing::demo;
using BellquistLib::ItmObjectType_File;

constexpr char16_t kAdvancedKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

class ShellSettingsSessionTest : public explorer_testing::ItemCacheSessionTest {
protected:
    void SetUp() override {
        ItemCacheSessionTest::SetUp();
        if (HasFatalFailure()) return;
        // The program's own application object takes the stand-in's place.
        app_.reset();
    }

    struct Shown {
        std::string fileOfItem;  // the File column of the item's row
        std::string fileName;    // the Item ID column of the file's row
    };
    // Starts the program, shows the item's and the file's rows in its action
    // pane and reads them; the program ends again.
    Shown StartAndShow(const RefPtr<CCacheObj>& item, const RefPtr<CCacheObj>& file) {
        Shown shown;
        std::unique_ptr<CWinApp> app = gpoMakeHalvaranApp();
        EXPECT_TRUE(app->InitInstance());
        auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        auto* pane = frame ? dynamic_cast<CActionPaneView*>(frame->mpoGetActionPaneView()) : nullptr;
        EXPECT_NE(pane, nullptr);
        if (pane) {
            pane->mvAddItemRecords({item, file}, nullptr, true);
            CXTPReportRecords* records = pane->mpoGetReportControl()->GetRecords();
            for (int index = 0; index < records->GetCount(); ++index) {
                auto* record = dynamic_cast<CReportRecord*>(records->GetAt(index));
                if (!record || !record->moNode) continue;
                const auto caption = [record](int column) {
                    return winapi::ToUtf8(record->GetItem(column)->GetCaption(nullptr).GetString());
                };
                if (record->moNode->moCacheObj == item) shown.fileOfItem = caption(kPaneColumnFile);
                if (record->moNode->moCacheObj == file) shown.fileName = caption(kPaneColumnItemId);
            }
        }
        if (frame) frame->DestroyWindow();
        EXPECT_EQ(app->ExitInstance(), 0);
        return shown;
    }
};

TEST_F(ShellSettingsSessionTest, FileNamesLoseTheirExtensionsWhenTheUserHidesThem) {
    ListPath({u"Mechanical", u"Bearings"});
    const RefPtr<CCacheObj> item = CachedItem(Item(3));
    ASSERT_TRUE(item);
    LoadTree(item);
    const RefPtr<CCacheObj> part = Under(item, ItmObjectType_File, Part(3));
    ASSERT_TRUE(part);
    const std::string withExtension = winapi::ToUtf8(Part(3));
    const std::string withoutExtension = withExtension.substr(0, withExtension.rfind('.'));
    ASSERT_NE(withoutExtension, withExtension);

    struct Case {
        DWORD hide;
        std::string shown;
    };
    for (const Case& c : {Case{1, withoutExtension}, Case{0, withExtension}}) {
        SCOPED_TRACE(c.hide);
        testsupport::WriteValue(HKEY_CURRENT_USER, kAdvancedKey, u"HideFileExt", REG_DWORD,
                                testsupport::DwordBytes(c.hide));
        const Shown shown = StartAndShow(item, part);
        EXPECT_EQ(shown.fileName, c.shown);
        EXPECT_EQ(shown.fileOfItem, c.shown);
    }
}

}  // namespace
