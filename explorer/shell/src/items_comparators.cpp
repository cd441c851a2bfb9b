#include "items_comparators.h"

#include "bellquist/enums.h"
#include "com/bstr.h"
#include "winapi/shell_paths.h"

using namespace BellquistLib;

LONG GetItemsComparePath::mlMatches(const RefPtr<CCacheObj>& occurrence) {
    if (!occurrence || !occurrence->moInner || !occurrence->moInner->mpoItem) return 0;
    const LONG type = occurrence->moInner->meType;
    const bool folder = type == ItmObjectType_Vault || type == ItmObjectType_ItemFolder;
    const bool underItem =
        (type == ItmObjectType_File || type == ItmObjectType_BOM) && occurrence->meParentType == ItmObjectType_Item;
    if (!folder && !underItem) return 0;
    BSTR path = nullptr;
    if (FAILED(occurrence->moInner->mpoItem->get_Path(&path))) return 0;
    std::u16string folderOf = com::BstrText(path);
    SysFreeString(path);
    folderOf.push_back(u'\0');  // PathRemoveFileSpecW works in place
    PathRemoveFileSpecW(folderOf.data());
    return StrCmpIW(folderOf.c_str(), moPath.c_str()) == 0 ? 1 : 0;
}

LONG GetItemsCompareProjectID::mlMatches(const RefPtr<CCacheObj>& occurrence) {
    if (!occurrence || !occurrence->moInner || occurrence->moInner->meType != ItmObjectType_Item) return 0;
    return occurrence->mlGetParentProjectID() == mlProjectID ? 1 : 0;
}
