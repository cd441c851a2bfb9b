#include "ui/toolkit/report/report_paint_manager.h"

#include "ui/system_metrics.h"

CXTPReportPaintManager::CXTPReportPaintManager() : m_strNoItems(u"There are no items to show.") {}

CXTPReportPaintManager::~CXTPReportPaintManager() = default;

COLORREF CXTPReportPaintManager::GetDropMarkerColor() const {
    if (m_clrDropMarker != XTP_REPORT_COLOR_UNSET) return m_clrDropMarker;
    if (m_clrDropMarkerSecond != XTP_REPORT_COLOR_UNSET) return m_clrDropMarkerSecond;
    return m_clrHighlight != XTP_REPORT_COLOR_UNSET ? m_clrHighlight : GetSysColor(COLOR_HIGHLIGHT);
}
