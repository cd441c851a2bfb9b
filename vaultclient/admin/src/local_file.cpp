#include "local_file.h"

#include "vaultadmin/admin_error.h"

#include "winapi/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vaultadmin {

namespace {

std::string FileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

}  // namespace

winapi::UniqueFd OpenRegularFile(const std::filesystem::path& file) {
    winapi::UniqueFd in;
    const int error = winapi::OpenRegularFile(file.string(), O_RDONLY, in);
    if (error == winapi::kNotARegularFile || error == EISDIR) {
        struct stat status {};
        const std::string kind = ::stat(file.c_str(), &status) == 0 ? FileKind(status.st_mode) : "not a plain file";
        throw AdminError(file.string() + " is not a regular file (" + kind +
                         "); only regular files can go into the vault");
    }
    if (error != 0) throw AdminError("cannot open " + file.string() + ": " + std::strerror(error));
    return in;
}

}  // namespace vaultadmin
