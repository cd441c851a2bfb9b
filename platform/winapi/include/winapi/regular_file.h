// Opening a file the program reads its settings or its own data from: the
// open never blocks, and only a regular file is taken. A FIFO put at such a
// path would hold the open until some writer came (for ever, at start); a
// device or socket is no settings file either.
//
// Results are 0 or an errno value, as the save's (winapi/save_file.h); each
// caller maps them to its own codes.
#pragma once

#include "winapi/unique_fd.h"

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace winapi {

// Whether a symbolic link as the path's last name is followed. Refuse it for a
// file the program itself saves in place (a hive, the column states): a save
// replaces the name, so a link there is nothing the program wrote.
enum class FinalLink { kFollow, kRefuse };

// The result for a path that names something other than a regular file or a
// directory (a FIFO, a socket, a device).
inline constexpr int kNotARegularFile = ENODEV;

// Opens `path` (a POSIX path) with `flags` - O_RDONLY, O_WRONLY or O_RDWR,
// with O_CREAT (and `mode`), O_EXCL or O_TRUNC as the caller needs - adding
// O_CLOEXEC and O_NOCTTY, and O_NOFOLLOW for FinalLink::kRefuse. The open
// itself is non-blocking; the descriptor handed out blocks as usual. 0 and the
// descriptor in `fd`, or an errno value: EISDIR for a directory,
// kNotARegularFile for anything else that is not a regular file, ELOOP for a
// refused link. Never O_TRUNC's truncation of something refused: a
// truncating open is checked before it truncates. Cost: an open and an fstat
// (and two fcntl calls).
int OpenRegularFile(const std::string& path, int flags, UniqueFd& fd, FinalLink link = FinalLink::kFollow,
                    mode_t mode = 0600);

// The whole content of the regular file at `path`, opened as above for
// reading. EFBIG when it holds more than `limit` bytes (nothing more is read
// than the limit and one byte).
int ReadRegularFile(const std::string& path, std::string& bytes, size_t limit, FinalLink link = FinalLink::kFollow);

}  // namespace winapi
