#include "winapi/installer.h"

#include "winapi/guid_text.h"
#include "winapi/registry.h"

#include <algorithm>
#include <string>
#include <vector>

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

UINT WINAPI MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD valueLength) {
    GUID parsed;
    if (!product || !property || (value && !valueLength) || !winapi::ParseGuid(product, &parsed))
        return ERROR_INVALID_PARAMETER;
    const std::u16string keyPath =
        std::u16string(kInstallerProductsKey) + u"\\" + winapi::GuidToString(parsed, true, true);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ERROR_UNKNOWN_PRODUCT;
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, property, nullptr, &type, nullptr, &bytes);
    std::vector<BYTE> data(bytes);
    if (status == ERROR_SUCCESS && bytes > 0)
        status = RegQueryValueExW(key, property, nullptr, &type, data.data(), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return ERROR_UNKNOWN_PROPERTY;
    // The text without its terminator (a value may be stored with or without).
    std::u16string text(reinterpret_cast<const WCHAR*>(data.data()), bytes / sizeof(WCHAR));
    if (const auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    const DWORD room = valueLength ? *valueLength : 0;
    if (valueLength) *valueLength = static_cast<DWORD>(text.size());
    if (!value || text.size() + 1 > room) return ERROR_MORE_DATA;
    std::copy(text.begin(), text.end(), value);
    value[text.size()] = u'\0';
    return ERROR_SUCCESS;
}
