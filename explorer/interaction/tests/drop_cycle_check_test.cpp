// The cycle check before a payload lands on an item: the item server is
// asked with the target on the left and the payload's objects on the right;
// other targets and path payloads ask nothing.
#include "explorer/interaction/drop_cycle_check.h"

#include "explorer/document/report_record.h"

#include "explorer_testing/item_objects.h"
#include "explorer_testing/logged_in_document.h"

#include "common/error_codes.h"

#include <memory>

using namespace BellquistLib;
using namespace item_objects;

namespace {

// A view without a window that shows the test's document.
class DocumentView : public MasterViewLink {
public:
    explicit DocumentView(CHalvaranDoc* document) : document_(document) {}
    CXTPReportControl* mpoGetReportControl() const override { return nullptr; }
    CHalvaranDoc* mpoGetDocument() const override { return document_; }
    HWND mhGetWindow() const override { return nullptr; }
    bool mbIsActionPane() const override { return false; }
    HRESULT mhSelectPath(const CString&, CReportRecord**, UINT) override { return E_NOTIMPL; }
    RefPtr<CTreeNode> mpoGetShownNode() const override { return {}; }

private:
    CHalvaranDoc* document_;
};

// A record the test owns (released at its end).
struct RecordDeleter {
    void operator()(CReportRecord* record) const { record->InternalRelease(); }
};
using OwnedRecord = std::unique_ptr<CReportRecord, RecordDeleter>;

class DropCycleCheckTest : public LoggedInDocumentTest {
protected:
    OwnedRecord RecordOf(IItmObject* object) { return OwnedRecord(new CReportRecord(NodeOf(object), doc_.get())); }
    // A copy of `objects` to land on `target`.
    RefPtr<CDragDropContainer> Payload(std::vector<CComPtr<IItmObject>> objects, CReportRecord* target) {
        RefPtr<CDragDropContainer> payload(
            new CDragDropContainer(std::vector<std::u16string>{}, kPayloadCopy, target, &view_));
        std::vector<RefPtr<CCacheObj>> cached;
        for (const CComPtr<IItmObject>& object : objects) cached.push_back(NodeOf(object)->moCacheObj);
        EXPECT_EQ(payload->mhSetNodesFromCacheObjects(cached, &view_), S_OK);
        return payload;
    }

    DocumentView view_{nullptr};
    void SetUp() override {
        LoggedInDocumentTest::SetUp();
        view_ = DocumentView(doc_.get());
    }
};

TEST_F(DropCycleCheckTest, AnItemTargetIsCheckedAgainstThePayloadByTheItemServer) {
    CComPtr<IItmObject> target = Item(7, 5, u"ITM-7");
    CComPtr<IItmObject> linked = Item(8, 6, u"ITM-8");
    ObjectRecord fileRecord = FileRecord(61, 6, 2, u"pump.part");
    fileRecord.path = u"\\Parts\\pump.part";  // in the vault's view
    CComPtr<IItmObject> file = Make(fileRecord);
    const OwnedRecord record = RecordOf(target);
    const RefPtr<CDragDropContainer> payload = Payload({linked, file}, record.get());

    EXPECT_EQ(CheckDropCyclicReferences(payload), S_OK);
    ASSERT_EQ(manager_->Methods(), std::vector<std::string>{"CheckCyclicReferences"});
    EXPECT_EQ(manager_->calls[0].numbers, (std::vector<LONG>{1, 2}));
    EXPECT_EQ(manager_->calls[0].items, (std::vector<CComPtr<IItmObject>>{target, linked, file}));

    // The server's refusal is the answer.
    manager_->calls.clear();
    explorer_test::ScriptedAnswer cycle;
    cycle.hr = E_ITEM_CYCLIC_REFERENCE;
    manager_->Script("CheckCyclicReferences", cycle);
    EXPECT_EQ(CheckDropCyclicReferences(payload), E_ITEM_CYCLIC_REFERENCE);
}

TEST_F(DropCycleCheckTest, OtherTargetsAndRefusedPastesAskNothing) {
    CComPtr<IItmObject> item = Item(8, 6, u"ITM-8");
    const OwnedRecord folder = RecordOf(Folder(5, 1, u"Pumps"));
    EXPECT_EQ(CheckDropCyclicReferences(Payload({item}, folder.get())), S_OK) << "a folder takes items as they are";

    const OwnedRecord itself = RecordOf(item);
    EXPECT_EQ(CheckDropCyclicReferences(Payload({item}, itself.get())), E_ITEM_INVALID_TARGET)
        << "the paste check comes first: an item does not take its own path";
    EXPECT_EQ(CheckDropCyclicReferences(Payload({item}, nullptr)), E_ITEM_INVALID_TARGET);
    EXPECT_EQ(CheckDropCyclicReferences(nullptr), E_ITEM_INVALID_TARGET);
    EXPECT_TRUE(manager_->calls.empty());
}

}  // namespace
