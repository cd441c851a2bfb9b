// The captions of the entries the item server's menu information adds to
// the context menus and the Change State drop-down: the versions of Get
// Version and the workflow transitions. Texts come from the string manager
// with their English defaults.
#pragma once

#include "bellquist/records.h"

#include <string>

// "Approve (2/3)" for one node whose transition counts its commits,
// "Revoke 'Approve (2/3)'" for a revoke of one node, "Revoke 'Approve'" for
// a revoke of several, otherwise the name.
std::u16string goTransitionCaption(const BellquistLib::MenuTransitionInfo& transition, bool oneNode);

// "3. <fix>" for a version with its comment; "1. <Created>" for version 1
// without one, "2. <No comment>" for a later one; a revision or a label its
// text.
std::u16string goVersionCaption(const BellquistLib::MenuVersionInfo& version);

// The PNG icon of a version entry: "PNG_NEW_FILE" for version 1,
// "PNG_CHECK_MARK" for a revision, "PNG_LABEL" for a label; null otherwise.
const char16_t* goVersionIconName(const BellquistLib::MenuVersionInfo& version);
