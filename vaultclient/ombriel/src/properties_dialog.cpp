#include "properties_dialog.h"

#include "ui/window_functions.h"
#include "ui/window_messages.h"
#include "ui/window_styles.h"
#include "winapi/text.h"
#include "winapi/visible_text.h"

#include <string>
#include <utility>

namespace ombriel {

namespace {

struct Field {
    int valueId;
    const char16_t* label;
    std::u16string PropertiesPage::*value;
};
constexpr Field kFields[] = {
    {IDC_PROPERTIES_NAME, u"Name:", &PropertiesPage::name},
    {IDC_PROPERTIES_TYPE, u"Type:", &PropertiesPage::type},
    {IDC_PROPERTIES_VAULT_PATH, u"Vault path:", &PropertiesPage::vaultPath},
    {IDC_PROPERTIES_LOCAL_FOLDER, u"Local folder:", &PropertiesPage::localFolder},
    {IDC_PROPERTIES_VERSION, u"Version:", &PropertiesPage::version},
    {IDC_PROPERTIES_REVISION, u"Revision:", &PropertiesPage::revision},
    {IDC_PROPERTIES_STATE, u"State:", &PropertiesPage::state},
    {IDC_PROPERTIES_CHECKED_OUT_BY, u"Checked out by:", &PropertiesPage::checkedOutBy},
    {IDC_PROPERTIES_FOLDER_ID, u"Folder ID:", &PropertiesPage::folderId},
    {IDC_PROPERTIES_ITEM_ID, u"Item ID:", &PropertiesPage::itemId},
};
// Labels take ids of their own, below the values'.
constexpr int kFirstLabelId = 1301;
constexpr int kLineHeight = 14;  // dialog units

// The last element of a path ("Parts" of "C:\View\Parts\").
std::u16string LastElement(std::u16string path) {
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

PropertiesPage MakePropertiesPage(const ObjectFacts& facts, const std::u16string& firstPath,
                                  const std::u16string& secondPath, LONG folderId, LONG itemId) {
    PropertiesPage page;
    page.name = facts.found ? facts.name : LastElement(secondPath);
    page.type = facts.found ? facts.type : u"Not in the vault";
    page.vaultPath = facts.vaultPath;
    page.localFolder = firstPath;
    page.version = facts.version;
    page.revision = facts.revision;
    page.state = facts.state;
    page.checkedOutBy =
        facts.found && facts.checkedOutBy.empty() && !facts.version.empty() ? u"(not checked out)" : facts.checkedOutBy;
    page.folderId = winapi::ToUtf16(std::to_string(folderId));
    page.itemId = winapi::ToUtf16(std::to_string(itemId));
    page.caption = winapi::VisibleText(page.name) + u" Properties";
    return page;
}

ui::DialogTemplate PropertiesDialog::MakeTemplate(std::u16string caption) {
    std::vector<ui::DialogControl> controls;
    short top = 9;
    int labelId = kFirstLabelId;
    for (const Field& field : kFields) {
        controls.push_back(
            {labelId++, ui::ControlKind::Static, field.label, 7, static_cast<short>(top + 2), 56, 8, SS_LEFT});
        controls.push_back(
            {field.valueId, ui::ControlKind::Edit, u"", 66, top, 187, 12, WS_TABSTOP | ES_READONLY | WS_BORDER});
        top = static_cast<short>(top + kLineHeight);
    }
    controls.push_back({IDOK, ui::ControlKind::Button, u"OK", 203, static_cast<short>(top + 6), 50, 14,
                        WS_TABSTOP | BS_DEFPUSHBUTTON});
    return ui::DialogTemplate{0,   kPropertiesDialogName,        std::move(caption),
                              260, static_cast<short>(top + 27), u"MS Shell Dlg",
                              8,   std::move(controls)};
}

PropertiesDialog::PropertiesDialog(const ui::DialogTemplate& dialogTemplate, PropertiesPage page)
    : ui::Dialog(dialogTemplate), page_(std::move(page)) {}

PropertiesDialog::~PropertiesDialog() {
    if (Exists()) DestroyWindow(Handle());
}

BOOL PropertiesDialog::OnInitDialog() {
    // Names, paths and users come from the vault: shown with their
    // formatting characters as marks.
    for (const Field& field : kFields) SetControlText(field.valueId, winapi::VisibleText(page_.*field.value));
    return TRUE;
}

}  // namespace ombriel
