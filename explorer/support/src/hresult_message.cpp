#include "explorer/support/hresult_message.h"

#include "explorer/support/localised_text.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "ui/framework/afx_message_box.h"

void ShowHResultError(HRESULT code) {
    if (code == E_OXN_CANCELLED_BY_USER) return;
    const std::u16string text = code == E_OXN_STATE_NOT_FOUND
                                    ? goLocalisedText(86, u"Castavy", u"File is in a different state.")
                                    : ErrorText(code);
    AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}
