#include "explorer/views/menu_entry_captions.h"

#include "explorer/support/localised_text.h"

#include "com/bstr.h"
#include "winapi/text.h"

#include <string>

using namespace BellquistLib;

namespace {

std::u16string Counts(const MenuTransitionInfo& transition) {
    return u" (" + winapi::ToUtf16(std::to_string(transition.mlCommitsNum)) + u"/" +
           winapi::ToUtf16(std::to_string(transition.mlRequiredNum)) + u")";
}

}  // namespace

std::u16string goTransitionCaption(const MenuTransitionInfo& transition, bool oneNode) {
    const std::u16string name = com::BstrText(transition.moName);
    if (transition.mbIsRevoke != VARIANT_FALSE) {
        const std::u16string revoke = goLocalisedText(48, nullptr, u"Revoke");
        return revoke + u" '" + name + (oneNode ? Counts(transition) : u"") + u"'";
    }
    if (oneNode && transition.mlRequiredNum != -1) return name + Counts(transition);
    return name;
}

std::u16string goVersionCaption(const MenuVersionInfo& version) {
    if (version.meType != MenuVersionType_Version) return com::BstrText(version.moText);
    std::u16string comment = com::BstrText(version.moText);
    if (comment.empty())
        comment = version.mlVersion == 1 ? goLocalisedText(499, u"NameSpace", u"<Created>")
                                         : goLocalisedText(567, u"NameSpace", u"<No comment>");
    else
        comment = u"<" + comment + u">";
    return winapi::ToUtf16(std::to_string(version.mlVersion)) + u". " + comment;
}

const char16_t* goVersionIconName(const MenuVersionInfo& version) {
    switch (version.meType) {
    case MenuVersionType_Version:
        return version.mlVersion == 1 ? u"PNG_NEW_FILE" : nullptr;
    case MenuVersionType_Revision:
        return u"PNG_CHECK_MARK";
    case MenuVersionType_Label:
        return u"PNG_LABEL";
    default:
        return nullptr;
    }
}
