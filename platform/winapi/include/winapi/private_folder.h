// Folders private to this user below the namespace of kernel objects, opened
// so that another local user can neither read what they hold nor slip a
// folder, a symbolic link or a file of theirs in: every step goes from an
// open descriptor of the folder above it, never again by path.
#pragma once

#include "winapi/unique_fd.h"

#include <filesystem>
#include <string>

struct sockaddr_un;

namespace winapi {

// The user's namespace folder of kernel objects (`folder`: KernelObjectDir(),
// or what it was when a handle was made), opened from the namespace root,
// the folder above it, down. The root (made 0700 when missing, with its
// missing parents 0700 too) must belong to this user or the administrator
// and be writable by nobody else; the user's folder (made 0700 when
// missing) must be a folder, not a symbolic link, of this user that nobody
// else may write to; its mode is then set to 0700 if others could still read
// it. Anything else fails with ERROR_ACCESS_DENIED and a line in the log
// that names the folder and what is wrong with it; other failures with the
// error of the call. Closed on failure.
UniqueFd OpenKernelObjectDir(const std::filesystem::path& folder);

// Sub-folder `name` (one path component) of the folder open as `parentFd`,
// made 0700 when missing and checked and set as the user's folder above;
// `shown` is its path, for the log.
UniqueFd OpenPrivateFolderAt(int parentFd, const std::string& name, const std::filesystem::path& shown);

// The address of the local socket `name` in the folder open as `folderFd`,
// reached through the descriptor ("/proc/self/fd/N/<name>"), never again
// by the folder's path. False when it does not fit a socket address.
bool SocketAddressInFolder(int folderFd, const std::string& name, sockaddr_un& address);

// True when the process at the other end of the connected local socket
// `fd` runs as this user (a private folder keeps others out already; this
// also guards a socket met at a reused path).
bool PeerIsThisUser(int fd);

}  // namespace winapi
