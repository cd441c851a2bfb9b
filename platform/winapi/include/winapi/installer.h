// The installer's product registrations: which installed products belong to
// an upgrade code (a product family kept across versions), and what an
// installed product says of itself (its version).
//
// A product registers under its family as the installer does: the key
// HKEY_LOCAL_MACHINE "Software\Classes\Installer\UpgradeCodes\<upgrade code>"
// holds one value per installed product, named by its product code. Codes
// are GUIDs in braces ("{74339EC8-2DC6-4E0C-A821-9E4AF79A8B9E}"); this layer
// keeps them in that form, not in the installer's packed one.
#pragma once

#include "winapi/errors.h"
#include "winapi/types.h"

// The installer's own result codes (beside winapi/errors.h's).
#define ERROR_UNKNOWN_PRODUCT 1605L
#define ERROR_UNKNOWN_PROPERTY 1608L
#define ERROR_BAD_CONFIGURATION 1610L

// The registry key of the upgrade codes' registrations.
inline constexpr WCHAR kInstallerUpgradeCodesKey[] = u"Software\\Classes\\Installer\\UpgradeCodes";
// The registry key of the installed products: under it, a product's key
// (its product code) holds each of its properties as a text value named
// after the property.
inline constexpr WCHAR kInstallerProductsKey[] = u"Software\\Classes\\Installer\\Products";

// The property of a product's version ("28.1.78").
#define INSTALLPROPERTY_VERSIONSTRING u"VersionString"

// Copies the product code of the `index`-th product (from 0) registered
// under `upgradeCode` into `productBuffer` (39 characters: 38 and the
// terminator). ERROR_SUCCESS; ERROR_NO_MORE_ITEMS when there is no such
// product (also when the family has none); ERROR_INVALID_PARAMETER for a
// null or malformed upgrade code, a null buffer or a reserved value that is
// not 0; ERROR_BAD_CONFIGURATION when the registration names no product code.
UINT WINAPI MsiEnumRelatedProductsW(LPCWSTR upgradeCode, DWORD reserved, DWORD index, LPWSTR productBuffer);

// Copies the text of the installed product's `property` into `value`, which
// holds `*valueLength` characters with the terminator; `*valueLength` is set
// to the text's length (without the terminator). ERROR_SUCCESS;
// ERROR_MORE_DATA (the length set, the buffer left as it was) when the text
// does not fit, also for a null `value`; ERROR_UNKNOWN_PRODUCT when the
// product is not installed; ERROR_UNKNOWN_PROPERTY when it has no such
// property; ERROR_INVALID_PARAMETER for a null or malformed product code, a
// null property, or a null `valueLength` with a non-null `value`.
UINT WINAPI MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD valueLength);
