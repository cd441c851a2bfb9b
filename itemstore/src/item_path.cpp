#include "itemstore/item_path.h"

#include "itemstore/item_object.h"

#include "com/bstr.h"
#include "winapi/text.h"

#include <algorithm>
#include <initializer_list>

using namespace BellquistLib;

namespace {

// An ASCII character in lower case; any other as it is.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // Paths nearly always repeat the view path as it is written, or do not
    // begin with it at all: a plain compare, then the first characters when
    // both are ASCII (which fold only into each other), settle those without
    // folding the case of every character.
    const std::u16string_view head = text.substr(0, prefix.size());
    if (head == prefix) return true;
    if (head[0] < 0x80 && prefix[0] < 0x80 && AsciiLower(head[0]) != AsciiLower(prefix[0])) return false;
    return winapi::EqualsIgnoreCase(head, prefix);
}

// The three pieces of an item path, in order; all empty when the record's
// path or file name is null.
struct PathPieces {
    std::u16string_view viewFolder, vaultPath, name;
    size_t Size() const { return viewFolder.size() + vaultPath.size() + name.size(); }
};

PathPieces PiecesOf(const ItmObjectData& record, std::u16string_view viewPath) {
    if (!record.moPath || !record.moFilename) return {};
    std::u16string_view vaultPath(record.moPath);
    // A vault path that already holds the view folder keeps only the view
    // path's last character (its backslash) in front of the rest. Letter case
    // is ignored as the file system ignores it, so that a path differing from
    // the view path only in case is not put below the view folder twice.
    if (!viewPath.empty() && StartsWithIgnoreCase(vaultPath, viewPath)) vaultPath.remove_prefix(viewPath.size() - 1);

    std::u16string_view viewFolder = viewPath;
    while (!viewFolder.empty() && viewFolder.back() == u'\\') viewFolder.remove_suffix(1);
    const std::u16string_view name =
        gbIsFolderType(record.meObjectType, true) ? std::u16string_view() : std::u16string_view(record.moFilename);
    return {viewFolder, vaultPath, name};
}

}  // namespace

std::array<std::u16string_view, 3> goItemPathPieces(const ItmObjectData& record, std::u16string_view viewPath) {
    const PathPieces pieces = PiecesOf(record, viewPath);
    return {pieces.viewFolder, pieces.vaultPath, pieces.name};
}

void gvBuildItemPath(const ItmObjectData& record, std::u16string_view viewPath, std::u16string& path) {
    const PathPieces pieces = PiecesOf(record, viewPath);
    path.clear();
    path.reserve(pieces.Size());
    path.append(pieces.viewFolder).append(pieces.vaultPath).append(pieces.name);
}

BSTR ghNewItemPath(const ItmObjectData& record, std::u16string_view viewPath) {
    const PathPieces pieces = PiecesOf(record, viewPath);
    BSTR path = SysAllocStringLen(nullptr, static_cast<UINT>(pieces.Size()));
    if (!path) return nullptr;
    OLECHAR* end = path;
    for (std::u16string_view piece : {pieces.viewFolder, pieces.vaultPath, pieces.name})
        end = std::copy(piece.begin(), piece.end(), end);
    return path;
}
