#include "explorer/document/report_record.h"

#include <utility>

IMPLEMENT_DYNAMIC(CReportRecord, CXTPReportRecord)

CReportRecord::CReportRecord(RefPtr<CTreeNode> node, CHalvaranDoc* document)
    : moNode(std::move(node)), mpoDocument(document) {}

CReportRecord::~CReportRecord() {
    if (moNode && moNode->mpoLastRecord == this) moNode->mpoLastRecord = nullptr;
}

BellquistLib::IItmObject* CReportRecord::mpoGetItmObject() const {
    if (!moNode || !moNode->moCacheObj || !moNode->moCacheObj->moInner) return nullptr;
    BellquistLib::IItmObject* item = moNode->moCacheObj->moInner->mpoItem;
    if (item) item->AddRef();
    return item;
}

void CReportRecord::mvBecomeNodesRecord() {
    if (moNode) moNode->mpoLastRecord = this;
}
