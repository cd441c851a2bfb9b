#include "explorer/commands/itm_menu_context.h"

IMPLEMENT_DYNAMIC(ItmMenuContext, CObject)

ItmMenuContext::ItmMenuContext(LONG id) {
    VariantInit(&moArgument);
    Reset();
    mlCommandId = id;
}

ItmMenuContext::~ItmMenuContext() { VariantClear(&moArgument); }

void ItmMenuContext::Reset() {
    mlCommandId = 0;
    VariantClear(&moArgument);
    mlViewKind = 0;
    // Empty strings, not null ones: readers take their text as it is.
    moNewName = _bstr_t(u"");
    moSecondText = _bstr_t(u"");
    mbRevoke = false;
}
