// POSIX paths (after winapi::ToPosixPath) taken apart and asked about.
#pragma once

#include <string>

namespace winapi::files {

// The folder holding `posix` ("." for a bare name, "/" for a name at the root).
std::string ParentOf(const std::string& posix);
// The last element of `posix`, trailing slashes ignored.
std::string LastElement(const std::string& posix);
bool IsFolder(const std::string& posix);

}  // namespace winapi::files
