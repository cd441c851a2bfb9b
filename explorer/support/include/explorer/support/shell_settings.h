// The desktop's settings the explorer's views follow, read once at program
// start: whether file names are shown with their extensions.
#pragma once

// Whether the views hide the extensions of file names. False (extensions
// shown, as the desktop's file managers show them) until the program start
// reads the setting.
bool gbShellHidesExtensions();
// Reads the setting of the user ("HideFileExt" of the shell's advanced
// settings in HKEY_CURRENT_USER, 1 hides; missing: shown) and keeps it for
// gbShellHidesExtensions. Called once at program start.
void gvReadShellSettings();
// Sets what gbShellHidesExtensions answers (the program start's reading, or
// a test's).
void gvSetShellHidesExtensions(bool hide);
