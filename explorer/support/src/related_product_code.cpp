#include "explorer/support/related_product_code.h"

#include "winapi/installer.h"

CString GetRelatedProductCode() {
    WCHAR product[39] = {};
    UINT result = MsiEnumRelatedProductsW(kVaultClientUpgradeCode, 0, 0, product);
    // Any other failure of the first family is an answer too: the older
    // family is asked only when the newer has no product at all.
    if (result == ERROR_NO_MORE_ITEMS) result = MsiEnumRelatedProductsW(kOlderVaultClientUpgradeCode, 0, 0, product);
    return result == ERROR_SUCCESS ? CString(product) : CString();
}
