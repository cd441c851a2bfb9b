#include "ombriel/object_properties.h"

#include "object_facts.h"
#include "properties_dialog.h"

#include "vaultdb/database.h"
#include "vennacle/sp_mgr.h"

#include <string>

void gvShowObjectProperties(LPCWSTR firstPath, LPCWSTR secondPath, LONG objectType, LONG folderId, LONG itemId,
                            SpMgr* connection, HWND owner) {
    if (!connection || !connection->mpoGetDatabase()) return;
    connection->AddRef();
    const SpMgrPtr held(connection);
    ombriel::ObjectFacts facts;
    // A vault that cannot be read shows what the caller knows: the page
    // names the object as not found.
    if (FAILED(ombriel::ReadObjectFacts(*held->mpoGetDatabase(), objectType, folderId, itemId, facts))) facts = {};
    ombriel::PropertiesPage page = ombriel::MakePropertiesPage(facts, firstPath ? firstPath : u"",
                                                               secondPath ? secondPath : u"", folderId, itemId);
    const ui::DialogTemplate dialogTemplate = ombriel::PropertiesDialog::MakeTemplate(page.caption);
    ombriel::PropertiesDialog dialog(dialogTemplate, std::move(page));
    dialog.DoModal(owner);
}
