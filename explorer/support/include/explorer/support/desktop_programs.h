// The desktop's own programs for a local file: its file manager showing the
// file, and its default application opening it. Both start through the
// launcher in force (process_launcher.h) with an argument vector; the path
// comes from vault data and never reaches a shell.
#pragma once

#include "ui/window_types.h"

#include <string>

// Shows the file or folder `path` (the system's form or a POSIX path)
// selected in the desktop's file manager: through the file manager's D-Bus
// interface (org.freedesktop.FileManager1 ShowItems, asked with "gdbus")
// when one answers, else by opening its folder with "xdg-open". Failures
// show nothing.
void gvShowInFileManager(const std::u16string& path);

// Opens the file `path` with the desktop's default application for its
// type ("xdg-open"); a program that cannot start is told in a message box
// owned by `window`.
void gvOpenWithDefaultApplication(const std::u16string& path, HWND window);

// The "file://" address of the POSIX path `posixPath`, every byte but
// letters, digits, "-._~" and "/" percent-encoded (so no comma, quote or
// blank reaches the D-Bus call's text).
std::u16string goFileAddress(const std::string& posixPath);
