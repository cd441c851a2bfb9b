// The user's permissions on a view's selection as the main frame asks them:
// the explorer's rights rules (UserPermissions) over a snapshot of the
// view's selected rows, for views that are master views.
#pragma once

#include "frame_commands.h"

#include <memory>

class CDocument;
class CView;

// The permissions of `view`'s selection in `document`; a view that is no
// master view (or no document) has an empty selection, which permits only
// the commands that need none - as has every view while a command or an
// attach runs (the vault is not asked then: it may be inside a transaction
// of that command).
std::unique_ptr<CommandPermissions> goViewPermissions(CDocument* document, CView* view);
// goViewPermissions, where an action pane without a selection answers for
// the folder it shows.
std::unique_ptr<CommandPermissions> goViewOrFolderPermissions(CDocument* document, CView* view);
