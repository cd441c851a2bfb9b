// What a command line asks of the explorer: "/v <vault view GUID>",
// "/itempath <path>", "/f <item folder id>" and "/i <id,id,...>". Option
// names are matched without regard to case, their arguments keep theirs.
// Every other token is taken as an option with one argument, so it swallows
// the token after it; a later option overrides an earlier one, "/i" adds to
// the ids.
#pragma once

#include "command_line.h"

#include "winapi/types.h"

#include <set>
#include <string>

struct CommandLineOptions {
    std::u16string moVault;     // after "/v", as given
    std::u16string moItemPath;  // after "/itempath"
    LONG mlFolderID = 0;        // after "/f"; 0 when absent
    std::set<LONG> moItemIDs;   // after "/i": distinct, non-zero
};

// Reads the options of `line`, whose first token (the program's path) is
// skipped.
CommandLineOptions goParseCommandLine(CommandLine& line);
