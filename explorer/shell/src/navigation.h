// The navigation a command line asks for, on a main frame: to a vault, an
// item folder of it and items in that folder ("/v", "/f", "/i"), or to a
// path in a vault's view folder ("/itempath"). Every failure ends the
// navigation quietly at its step; the frame stays where it is.
#pragma once

#include "frame_navigation.h"

#include "winapi/types.h"

#include <set>
#include <string>

// `viewId` is the vault's view GUID (the vault list's key). `found` is set
// when the vault's row was found and the vault attached.
void gvNavigateToVaultFolder(FrameNavigation& frame, const GUID& viewId, bool& found, LONG folderId,
                             const std::set<LONG>& itemIds);

// `path` is a path in a vault's view folder, on a drive or from the Linux
// root, '\' or '/' between its names ("C:\View\<items>\Parts",
// "/home/ann/view/<items>/Parts"); the view is found by the "ViewID" of the
// folder before "<items>".
void gvNavigateToPath(FrameNavigation& frame, const std::u16string& path);
