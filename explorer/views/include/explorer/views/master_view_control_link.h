// What the explorer's report control asks of the master view it lives in,
// beyond what every user of a view asks (MasterViewLink): the placeholder
// of a row that a drag expanded replaced by the row's children, the record
// that was pressed last activated again after a repopulation, and the
// command bars brought up to date when the control gets the focus.
#pragma once

#include "explorer/interaction/master_view_link.h"

class CReportRecord;

class MasterViewControlLink : public MasterViewLink {
public:
    // Deletes `placeholder`, the only child of `parent`, and shows the
    // parent's children instead, loading them when they are not loaded.
    virtual void mvReplacePlaceholder(CReportRecord* parent, CReportRecord* placeholder) = 0;
    // Focuses the record's row and reports it as clicked.
    virtual void mvSelectRecord(CReportRecord* record) = 0;
    // Posts the view's command-bar update to its own window.
    virtual void mvPostCommandBarUpdate() = 0;

protected:
    ~MasterViewControlLink() = default;
};
