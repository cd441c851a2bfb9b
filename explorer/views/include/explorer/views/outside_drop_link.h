// What the drop target of a master view asks of its view when outside data
// (files from the desktop, the private path list) is dropped on a row: the
// view's drop of files on an item and on a folder, which end in its paste
// commands. The master views implement it.
#pragma once

#include "winapi/types.h"

#include <string>
#include <vector>

class CXTPReportRow;

class OutsideDropLink {
public:
    // Drops `paths` on the item of `row`; a row that is no item is refused
    // with E_ITEM_INVALID_TARGET. The failure is returned, not shown.
    virtual HRESULT mhDropFilesOnItem(const std::vector<std::u16string>& paths, CXTPReportRow* row) = 0;
    // Drops `paths` on the folder of `row`, showing its own failures.
    virtual void mvDropFilesOnFolder(const std::vector<std::u16string>& paths, CXTPReportRow* row) = 0;

protected:
    ~OutsideDropLink() = default;
};
