// The registry hives found damaged, for the program to tell its user.
//
// A hive file that does not read as a hive (cut short, overwritten, larger
// than a hive may be) is set aside beside itself (winapi/set_aside_file.h) by
// the first read or write that meets it, and a fresh, empty hive takes its
// place; a log line says where the old file went. What it held is lost to the
// program: the user must hear of it, and the layer below the windows cannot
// tell them. So each damage is kept here until the program takes it.
//
// The machine's hive of a user who may not write it (a standard user) stays
// in place and keeps failing its reads; it is kept here once per process.
#pragma once

#include <string>
#include <vector>

namespace winapi {

struct DamagedHive {
    bool machine = false;  // HKEY_LOCAL_MACHINE's hive, else HKEY_CURRENT_USER's
    std::string path;      // the hive's file (POSIX)
    std::string aside;     // where it went; empty when it stays in place, unread
};

// The damaged hives met since the last call, oldest first, each handed out
// once. Any thread.
std::vector<DamagedHive> TakeDamagedHives();

}  // namespace winapi
