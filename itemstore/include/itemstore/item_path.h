// The local path of a fetched object: where it lies below the view folder.
#pragma once

#include "bellquist/records.h"

#include <array>
#include <string>
#include <string_view>

// Sets `path` to the local path of `record` under the view folder
// `viewPath`: the view path without its trailing run of backslashes, then
// the record's vault path, then its file name unless it is a folder (types
// 1, 2, 3). A vault path that already begins with the view path (compared
// ignoring letter case, as the file system does) is first cut so that only
// the view path's last character (its backslash) stays in front of the
// rest. Empty when the record's path or file name is null.
void gvBuildItemPath(const BellquistLib::ItmObjectData& record, std::u16string_view viewPath, std::u16string& path);
// The same path as the three pieces it is laid end to end from (the view
// folder, the vault path, the name), views of `viewPath` and of the record's
// strings: for a caller that copies it into storage of its own.
std::array<std::u16string_view, 3> goItemPathPieces(const BellquistLib::ItmObjectData& record,
                                                    std::u16string_view viewPath);
// The same path as a new BSTR (null without memory): made in one piece, for
// a caller that needs it as one.
BSTR ghNewItemPath(const BellquistLib::ItmObjectData& record, std::u16string_view viewPath);
