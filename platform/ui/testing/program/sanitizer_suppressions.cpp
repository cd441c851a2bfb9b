// Compiled into every test program that links ui_testing (the sanitizer
// asks the program itself for its suppressions).
//
// The system's font library keeps caches for the life of the process that
// LeakSanitizer reports at exit; they are Qt's, not ours. So does the D-Bus
// library, of the session bus the X platform looks for (tests that run on a
// display of their own).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
