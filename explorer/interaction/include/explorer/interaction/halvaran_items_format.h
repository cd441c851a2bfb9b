// The explorer's outside data: the desktop's file lists (CF_HDROP, which the
// UI layer reads from "text/uri-list" and from a file manager's
// "x-special/gnome-copied-files") and the private format "CFHalvaranItems",
// a list of paths that programs of the system put on the clipboard or into a
// drag: UTF-16LE text without byte-order mark, each entry a full path
// followed by CR LF. The reader takes the text up to its first NUL; whatever
// follows the last CR LF is no entry.
#pragma once

#include "explorer/interaction/data_format_lock.h"

#include "ui/clipboard.h"
#include "ui/drag_drop.h"

#include <string>
#include <vector>

// The private format's name and its id, registered on first use and kept
// for the process (0 when it cannot be registered: never offered then).
inline constexpr const WCHAR* kHalvaranItemsFormatName = u"CFHalvaranItems";
CLIPFORMAT guHalvaranItemsFormat();

// Whether `data` offers a file list or the private format.
bool IsHalvaranData(const COleDataObject* data);

// Whether the clipboard offers a file list or the private format. Asks for
// the formats only, never for the data, which another program may have to
// send first (a big list: megabytes): cheap on every clipboard change.
bool gbClipboardOffersOutsidePaths();

// The files of a file list, in order; false (and none) when it holds none.
// A path is read whole, whatever its length.
bool ReadDroppedFiles(HDROP drop, std::vector<std::u16string>& paths);

// The entries of the private format; false when it is not offered or its
// block cannot be got or locked (true also with no entry).
bool ReadHalvaranItems(const COleDataObject* data, std::vector<std::u16string>& paths);

// Takes the block of `format` from `data` into `lock` and locks it; false
// without data, when the format is not offered or no block comes.
bool LockDataFormat(const COleDataObject* data, CLIPFORMAT format, DataFormatLock& lock);

// The paths of outside data: its file list when it offers one, else the
// private format's entries. False when neither can be read.
bool ReadOutsidePaths(const COleDataObject* data, std::vector<std::u16string>& paths);

// Puts `paths` on the clipboard in the private format, for another window
// or program of the system to paste; false when the clipboard cannot be
// had or the block not made.
bool gbPutHalvaranItemsOnClipboard(const std::vector<std::u16string>& paths);

// A new block of the private format holding `paths` (each followed by CR
// LF, then a NUL), for a data source or the clipboard to take; null when it
// cannot be allocated.
HGLOBAL ghMakeHalvaranItemsBlock(const std::vector<std::u16string>& paths);
