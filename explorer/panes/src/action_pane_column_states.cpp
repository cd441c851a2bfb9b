#include "action_pane_column_states.h"

#include "common/settings_light.h"

#include "ui/device_context.h"
#include "ui/framework/archive.h"
#include "ui/framework/file.h"
#include "ui/toolkit/report/prop_exchange.h"
#include "ui/toolkit/report/report_column.h"
#include "ui/toolkit/report/report_columns.h"
#include "winapi/path_mapping.h"
#include "winapi/save_file.h"

#include <cerrno>

namespace {

constexpr const WCHAR* kColumnStatesFile = u"ActionPaneColumnStates.dat";

// The archive's file: what the archive writes goes into a whole-file save.
class SaveFileTarget final : public CFile {
public:
    explicit SaveFileTarget(winapi::SaveFile& save) : save_(save) {}
    UINT Read(void*, UINT) override { throw new CFileException(CFileException::accessDenied); }
    void Write(const void* data, UINT count) override {
        if (const int error = save_.Write(data, count)) {
            error_ = error;
            throw new CFileException(error == ENOSPC ? CFileException::diskFull : CFileException::hardIO, error);
        }
    }
    void Flush() override {}
    void Close() override {}
    int Error() const { return error_; }

private:
    winapi::SaveFile& save_;
    int error_ = 0;
};

}  // namespace

std::u16string goActionPaneColumnStatesPath() {
    std::u16string folder = SettingsLight().goGetLocation(kAppDataDirectory);
    if (folder.empty()) return {};
    std::u16string path = folder + kColumnStatesFile;
    for (size_t at = path.find(u"\\\\"); at != std::u16string::npos; at = path.find(u"\\\\", at))
        path.erase(at, 1);
    return path;
}

void gvResetColumnDefaults(CXTPReportColumns& columns) {
    for (int index = 0; index < columns.GetCount(); ++index) columns.GetAt(index)->SetAlignment(DT_LEFT);
}

bool gbLoadColumnStates(CXTPReportColumns& columns, const std::u16string& path) {
    if (path.empty()) return false;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead)) return false;
    try {
        CArchive archive(&file, CArchive::load, 4096);
        CXTPPropExchangeArchive exchange(archive);
        columns.DoPropExchange(&exchange);
    } catch (CException* error) {
        error->Delete();
        gvResetColumnDefaults(columns);
        return false;
    }
    for (int index = 0; index < columns.GetCount(); ++index) {
        CXTPReportColumn* column = columns.GetAt(index);
        if (column->GetAlignment() < DT_LEFT || column->GetAlignment() > DT_RIGHT) column->SetAlignment(DT_LEFT);
    }
    return true;
}

int glSaveColumnStates(CXTPReportColumns& columns, const std::u16string& path) {
    if (path.empty()) return ENOENT;
    winapi::SaveFile save;
    if (const int error = save.Create(winapi::ToPosixPath(path))) return error;
    SaveFileTarget target(save);
    try {
        CArchive archive(&target, CArchive::store, 4096);
        CXTPPropExchangeArchive exchange(archive);
        columns.DoPropExchange(&exchange);
        archive.Close();
    } catch (CException* error) {
        error->Delete();
        return target.Error() ? target.Error() : EIO;
    }
    return save.Commit();
}
