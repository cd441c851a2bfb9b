#include "winapi/installer.h"

#include "winapi/guid_text.h"
#include "winapi/registry.h"

#include <algorithm>
#include <string>

namespace {

constexpr DWORD kProductCodeLength = 38;  // "{" 36 "}"

}  // namespace

UINT WINAPI MsiEnumRelatedProductsW(LPCWSTR upgradeCode, DWORD reserved, DWORD index, LPWSTR productBuffer) {
    GUID parsed;
    if (!upgradeCode || reserved != 0 || !productBuffer || !winapi::ParseGuid(upgradeCode, &parsed))
        return ERROR_INVALID_PARAMETER;
    const std::u16string keyPath =
        std::u16string(kInstallerUpgradeCodesKey) + u"\\" + winapi::GuidToString(parsed, true, true);
    HKEY family = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &family) != ERROR_SUCCESS)
        return ERROR_NO_MORE_ITEMS;
    WCHAR name[256];
    DWORD nameLength = static_cast<DWORD>(std::size(name));
    const LSTATUS status = RegEnumValueW(family, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(family);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_NO_MORE_ITEMS;
    GUID product;
    if (status != ERROR_SUCCESS || nameLength != kProductCodeLength ||
        !winapi::ParseGuid(std::u16string_view(name, nameLength), &product))
        return ERROR_BAD_CONFIGURATION;
    const std::u16string text = winapi::GuidToString(product, true, true);
    std::copy(text.begin(), text.end(), productBuffer);
    productBuffer[text.size()] = u'\0';
    return ERROR_SUCCESS;
}
