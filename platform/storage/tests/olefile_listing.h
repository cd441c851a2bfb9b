// An independent reader for the format tests: python3-olefile run on a
// file, with its defect checks set to refuse anything the format calls
// incorrect.
#pragma once

#include "format_test_support.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace formattest {

// Debian's Python modules import under /usr/bin/python3, whatever comes first on PATH.
inline constexpr char kListing[] = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
for path in ole.listdir(streams=True, storages=True):
    name = '/'.join(path)
    if ole.get_type(path) == olefile.STGTY_STREAM:
        print('stream', name, ole.openstream(path).read().hex())
    else:
        print('storage', name)
)";

// Runs `script` on `file` with Debian's python3 and returns what it printed.
inline std::string RunPython(const char* script, const fs::path& file) {
    const fs::path scriptPath = file.parent_path() / "script.py";
    std::ofstream(scriptPath) << script;
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run python3";
        return {};
    }
    std::string output;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
    EXPECT_EQ(0, ::pclose(pipe)) << output;
    return output;
}

// Every element of `file` as olefile reads it: by path ("Items/a"), "storage:" or
// "stream:" and the bytes in hex.
inline std::map<std::string, std::string> ListWithOlefile(const fs::path& file) {
    std::map<std::string, std::string> listing;
    std::istringstream lines(RunPython(kListing, file));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, name, hex;
        fields >> kind >> name >> hex;
        listing[name] = kind + ":" + hex;
    }
    return listing;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

}  // namespace formattest
