// A process named so that the name outlives it: records that a process
// leaves behind (a reservation in a database, say) carry its mark, and a
// later process tells from the mark whether the one that left them still
// runs - a pid alone may have passed to another process since, and a mark of
// an earlier boot names no running process at all.
#pragma once

#include <string>
#include <string_view>

namespace winapi {

// The calling process's mark: its boot, pid and start time as text
// ("<boot id>/<pid>/<start ticks>"). The same text for the process's life;
// no other process of the machine, earlier or later, has it. Cost: once
// known, a copy of a string.
std::string CurrentProcessMark();

// Whether the process that `mark` names still runs (a zombie counts as
// running). False for the mark of an ended process, of an earlier boot, or
// for a text that is no mark. When this machine cannot tell (its process
// table unreadable), true: a caller never takes a live process's records.
bool IsMarkedProcessRunning(std::string_view mark);

}  // namespace winapi
