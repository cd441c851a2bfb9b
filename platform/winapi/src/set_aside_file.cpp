#include "winapi/set_aside_file.h"

#include "winapi/save_file.h"

#include <cerrno>

namespace winapi {

int SetAsideDamagedFile(const std::string& path, std::string& aside) {
    int error = EEXIST;
    for (int number = 1; number <= kSetAsideNames && error == EEXIST; ++number) {
        aside = path + ".damaged" + (number == 1 ? std::string() : "-" + std::to_string(number));
        error = RenameNoReplace(path, aside);
    }
    if (error != 0) aside.clear();
    return error;
}

}  // namespace winapi
