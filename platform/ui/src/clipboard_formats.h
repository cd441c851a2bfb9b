// Clipboard formats as MIME data: the one place where the layer's blocks
// (HGLOBAL) and Qt's QMimeData meet.
//
//   CF_UNICODETEXT   text/plain (a null-terminated UTF-16 block)
//   CF_HDROP         text/uri-list of local files (a DROPFILES block); on the
//                    clipboard also x-special/gnome-copied-files, which file
//                    managers read to paste files, and read from it too
//   registered       application/x-ui-format.<name>, the block's bytes
#pragma once

#include "ui/clipboard.h"

#include <QString>

#include <string>
#include <vector>

class QMimeData;

namespace ui::detail {

// The id of a registered format (RegisterClipboardFormatW); 0 when the
// range is used up.
UINT RegisterFormat(const QString& name);
// The name a format was first registered with; empty for other ids.
QString FormatName(UINT format);
// The MIME type of a registered format; empty for other ids.
QString MimeTypeOfFormat(UINT format);

// Whether `data` announces the format. Only the list of formats is asked,
// never the data itself, which another program may have to send first
// (megabytes for a big file list): a file list counts as offered when a
// list of URIs is there, whether or not it names a local file.
bool MimeOffers(const QMimeData* data, UINT format);
// A new moveable block with the format's data; null when not offered, and
// for CF_HDROP also when the list names no local file.
HGLOBAL BlockFromMime(const QMimeData* data, UINT format);
// Adds the block's data (not taken) to `data` as `format`. `clipboard` also
// writes what file managers read from the clipboard. False for a format the
// layer cannot carry or an invalid block.
bool PutBlockInMime(QMimeData& data, UINT format, HGLOBAL block, bool clipboard);

// A CF_HDROP block (moveable) of `paths`; the caller owns it.
HGLOBAL MakeFileListBlock(const std::vector<std::u16string>& paths, POINT point = {0, 0});
// The paths of a CF_HDROP block; empty for an invalid block.
std::vector<std::u16string> ReadFileListBlock(HGLOBAL block);

// Where the paths of a CF_HDROP block lie, found in one pass over the
// block, so that reading path i afterwards costs only that path's length.
// Each path ends at its null; an empty path (two nulls) ends the list, and
// so does the end of the block.
class FileList {
public:
    // The list in `size` bytes of a block; no path for an invalid block.
    static FileList Parse(const void* bytes, size_t size);

    size_t Count() const { return wide_ ? places_.size() : converted_.size(); }
    // The length of path `index` (< Count()) in UTF-16 units.
    size_t Length(size_t index) const;
    // Copies the first `count` (<= Length) units of path `index` to `out`,
    // read from `bytes`: the bytes the list was parsed from.
    void Copy(const void* bytes, size_t index, char16_t* out, size_t count) const;

private:
    struct Place {
        size_t offset;  // bytes from the block's start; any alignment
        size_t length;  // units
    };
    bool wide_ = true;
    std::vector<Place> places_;              // a UTF-16 list
    std::vector<std::u16string> converted_;  // an 8-bit list, converted once
};

}  // namespace ui::detail
