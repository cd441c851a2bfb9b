// The path the item-folder view's rows are walked by, for a path in a
// vault's view folder.
//
// The item server and the command line name a folder or item by its path in
// the vault's view folder ("<view folder>\<items>\A\B\", "<items>" may be
// missing after the view folder; '\' or '/' between the names). The walk of
// the folder view's rows (CMasterView::mhSelectPath) takes the vault's row
// by the name before "\<items>", and a vault's view folder is named apart
// from its vault here ("vaults/demo-view" for the vault "Demo"): the path is
// given the vault row's name in place of the view folder.
#pragma once

#include "explorer/data/vault_manager.h"

#include <string>

// "\<vault row name>\<items>\A\B" for `path`. The vault is the listed one
// whose view folder `path` begins with (names compared without regard to
// case, either separator); else, for a path holding the name "<items>", the
// one whose view id the folder before it carries in its "desktop.ini" (a
// view folder named another way: a link, a drive of the machine). A path of
// no listed vault is given back as it is.
std::u16string goFolderViewRowPath(const CVaultManager& vaults, const std::u16string& path);
