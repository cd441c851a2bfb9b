#include "explorer/support/show_hresult_error.h"

#include "explorer/support/localised_text.h"

#include "common/error_catalogue.h"
#include "common/error_codes.h"

#include "ui/framework/afx_message_box.h"
#include "ui/message_box.h"

#include <string>

void ShowHResultError(HRESULT hr) {
    if (hr == E_OXN_CANCELLED_BY_USER) return;
    const std::u16string text =
        hr == E_OXN_STATE_NOT_FOUND ? goLocalisedText(86, u"Castavy", u"File is in a different state.") : ErrorText(hr);
    AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}
