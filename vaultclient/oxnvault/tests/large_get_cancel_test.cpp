// A get of 200 files run with a callback that does not show it: the vault
// shows the run in its own progress window, and the user's Cancel there
// stops it between two files. Every file got is whole under its own name,
// no temporary copy is left, and the done list names exactly the files in
// the view folder.
#include "get_op_callback_base.h"
#include "small_vault.h"

#include "com/ccom_bstr.h"
#include "com/ccom_ptr.h"
#include "com/error_info.h"
#include "com/record_info.h"
#include "com/safearray.h"
#include "common/error_codes.h"
#include "oxnvault/ids.h"
#include "oxnvault/interfaces.h"
#include "oxnvault/selection.h"
#include "oxnvault/type_library.h"
#include "ui_testing/ui_test.h"
#include "utilities.h"
#include "vaultdb/archive.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace OxnVaultLib;
namespace fs = std::filesystem;

constexpr int kFiles = 200;
constexpr int kCancelAtStep = 100;

// Counts the steps; at `kCancelAtStep` the user clicks Cancel in the vault's
// progress window (the click waits in Qt's queue until the window lets
// messages through, before the next file).
class CancellingCallback : public oxnvault_testing::GetOpCallbackBase {
public:
    HRESULT STDMETHODCALLTYPE Step(LONG, BSTR, LONG, VARIANT_BOOL* goOn) override {
        if (steps_++ == kCancelAtStep) clicked_ = ClickCancelLater();
        *goOn = VARIANT_TRUE;
        return S_OK;
    }
    int steps_ = 0;
    bool clicked_ = false;

private:
    static bool ClickCancelLater() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (button->text() != QStringLiteral("Cancel")) continue;
                QTimer::singleShot(0, button, [button] { button->click(); });
                return true;
            }
        }
        return false;
    }
};

class LargeGetCancelTest : public oxnvault_testing::SmallVaultTest {
protected:
    void SetUp() override {
        ui_testing::EnsureApplication();
        SmallVaultTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(
            "INSERT INTO folders (parent_id, name, vault_path, path_key) VALUES (1, 'Shelf', '\\Shelf\\', "
            "'\\shelf\\')");
        shelf_ = LONG(Scalar("SELECT id FROM folders WHERE name = 'Shelf'"));
        vaultdb::Transaction transaction(Db());
        ASSERT_EQ(transaction.Begin(), S_OK);
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "f-" + std::to_string(1000 + i) + ".prt";
            Exec(("INSERT INTO documents (folder_id, name, name_key, doc_type, latest_version) VALUES (?, '" + name +
                  "', '" + name + "', 6, 1)")
                     .c_str(),
                 {shelf_});
            const LONG id = LONG(Scalar("SELECT MAX(id) FROM documents"));
            // Contents large enough that a copy cut short would show.
            std::string contents(48 * 1024, static_cast<char>('a' + i % 26));
            contents += " of " + name;
            ASSERT_EQ(vaultdb::StoreDocumentVersion(Db(), {id, 1, 46000.0, u"", me_}, contents.data(), contents.size()),
                      S_OK);
            expected_[name] = contents;
        }
        ASSERT_EQ(transaction.Commit(), S_OK);
    }

    CComPtr<IOxnBatchGet> BuiltGet() {
        CComPtr<IDispatch> utility;
        EXPECT_EQ(oxnvault::CreateBatchGet(session_, &utility), S_OK);
        CComQIPtr<IOxnBatchGet> get(utility.GetInterfacePtr());
        OxnVaultLib::RegisterRecords();
        IRecordInfo* info = nullptr;
        EXPECT_EQ(GetRecordInfoFromGuids(LIBID_OxnVaultLib, 5, 23, 9, OxnSelection::kRecordGuid, &info), S_OK);
        SAFEARRAY* array = SafeArrayCreateVectorEx(VT_RECORD, 0, 1, info);
        info->Release();
        static_cast<OxnSelection*>(array->pvData)[0] = {0, shelf_};
        EXPECT_EQ(get->AddSelection(nullptr, array), S_OK);
        SafeArrayDestroy(array);
        EXPECT_EQ(get->BuildTree(0, kTreeGetLatest), S_OK);
        return CComPtr<IOxnBatchGet>(get.GetInterfacePtr());
    }

    static std::vector<std::u16string> DonePaths(IOxnBatchGet& get) {
        CComPtr<IOxnResultList> list;
        EXPECT_EQ(get.GetResultList(kListDone, &list), S_OK);
        std::vector<std::u16string> paths;
        CComPtr<IOxnListPosition> position;
        EXPECT_EQ(list->GetFirstPosition(&position), S_OK);
        VARIANT_BOOL atEnd = VARIANT_FALSE;
        while (SUCCEEDED(position->IsAtEnd(&atEnd)) && atEnd == VARIANT_FALSE) {
            BSTR path = nullptr;
            LONG file = 0, folder = 0;
            EXPECT_EQ(list->GetNext(position, &path, &file, &folder), S_OK);
            paths.emplace_back(path ? path : u"");
            SysFreeString(path);
        }
        return paths;
    }

    static std::string Contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    LONG shelf_ = 0;
    std::map<std::string, std::string> expected_;  // name -> contents
};

TEST_F(LargeGetCancelTest, ACancelInTheVaultsWindowKeepsWholeFilesOnlyAndListsThem) {
    CComPtr<IOxnBatchGet> get = BuiltGet();
    LONG count = 0;
    ASSERT_EQ(get->GetFileCount(&count), S_OK);
    ASSERT_EQ(count, kFiles);
    CancellingCallback callback;

    EXPECT_EQ(get->Run(0, &callback), E_OXN_CANCELLED_BY_USER);
    {
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        CComBSTR description;
        info->GetDescription(&description);
        EXPECT_EQ(std::u16string(description.m_str ? description.m_str : u""), u"The get was cancelled.");
    }

    ASSERT_TRUE(callback.clicked_) << "the vault showed its progress window with Cancel";
    EXPECT_EQ(callback.steps_, kCancelAtStep + 1) << "stopped before the next file";
    const std::vector<std::u16string> done = DonePaths(*get);
    EXPECT_EQ(done.size(), size_t(kCancelAtStep + 1));
    // The view folder holds exactly the files listed, each whole.
    const fs::path shelf = fs::path(winapi::ToPosixPath(session_->viewPath)) / "Shelf";
    std::vector<std::string> inView;
    for (const auto& entry : fs::directory_iterator(shelf)) inView.push_back(entry.path().filename().string());
    std::vector<std::string> listed;
    for (const std::u16string& path : done) listed.push_back(fs::path(winapi::ToPosixPath(path)).filename().string());
    std::sort(inView.begin(), inView.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(inView, listed) << "no temporary or cut copy beside the files got";
    for (const std::string& name : inView) {
        ASSERT_TRUE(expected_.contains(name)) << name;
        EXPECT_EQ(Contents(shelf / name), expected_[name]) << name;
    }
}

}  // namespace
