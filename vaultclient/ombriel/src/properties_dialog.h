// The properties page of one vault object: a label and a value a line
// (name, type, vault path, local folder, version, revision, state, checked
// out by, folder id, item id), and OK.
//
// For tests and scripts the dialog is named "ObjectProperties"; each value
// is the control of its field below.
#pragma once

#include "object_facts.h"

#include "ui/dialog.h"

#include <string>

namespace ombriel {

enum : int {
    IDC_PROPERTIES_NAME = 1201,
    IDC_PROPERTIES_TYPE,
    IDC_PROPERTIES_VAULT_PATH,
    IDC_PROPERTIES_LOCAL_FOLDER,
    IDC_PROPERTIES_VERSION,
    IDC_PROPERTIES_REVISION,
    IDC_PROPERTIES_STATE,
    IDC_PROPERTIES_CHECKED_OUT_BY,
    IDC_PROPERTIES_FOLDER_ID,
    IDC_PROPERTIES_ITEM_ID,
};

inline constexpr char kPropertiesDialogName[] = "ObjectProperties";

// What the page shows, one text per field.
struct PropertiesPage {
    std::u16string caption;
    std::u16string name, type, vaultPath, localFolder, version, revision, state, checkedOutBy, folderId, itemId;
};

// The page of `facts`; an object the vault does not hold is named from
// `secondPath` and typed "Not in the vault".
PropertiesPage MakePropertiesPage(const ObjectFacts& facts, const std::u16string& firstPath,
                                  const std::u16string& secondPath, LONG folderId, LONG itemId);

class PropertiesDialog : public ui::Dialog {
public:
    // The template with `caption` as its title.
    static ui::DialogTemplate MakeTemplate(std::u16string caption);

    // `dialogTemplate` must outlive the dialog.
    PropertiesDialog(const ui::DialogTemplate& dialogTemplate, PropertiesPage page);
    ~PropertiesDialog() override;

protected:
    BOOL OnInitDialog() override;

private:
    PropertiesPage page_;
};

}  // namespace ombriel
