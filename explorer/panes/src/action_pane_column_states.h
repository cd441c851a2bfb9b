// The action pane's column states between runs: the report's column
// collection (width, order, visibility, sorting, alignment per column) in
// the toolkit's versioned property record, kept in the file
// "ActionPaneColumnStates.dat" of the user's application-data folder.
#pragma once

#include <string>

class CXTPReportColumns;

// The state file's full path: the product's application-data folder of the
// user with the file name, each doubled backslash made single. Empty when
// the folder is unknown.
std::u16string goActionPaneColumnStatesPath();

// Loads the columns' states from `path`. A file that cannot be opened keeps
// the columns as they are (false); a damaged, foreign or newer record sets
// every column back to its defaults (false); a column stored with an
// alignment that is none of left, centre, right comes back left-aligned.
bool gbLoadColumnStates(CXTPReportColumns& columns, const std::u16string& path);

// Saves the columns' states to `path` whole: the file holds the old or the
// new record, never a mix. 0 or an errno value.
int glSaveColumnStates(CXTPReportColumns& columns, const std::u16string& path);

// A column's display settings back to what a new column has.
void gvResetColumnDefaults(CXTPReportColumns& columns);
