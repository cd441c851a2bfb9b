// The prompt texts of the item commands in the program's string table, as
// the command bars show them (status line and tool tip).
#pragma once

#include "ui/string_table.h"

#include <span>

// The rows, in id order.
std::span<const ui::StringTableRow> goCommandPrompts();

// Registers the rows (again: replaces them). GUI thread, at start.
void gvRegisterCommandPrompts();
