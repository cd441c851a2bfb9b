// The installed vault client's product code, for repairing its install (the
// icon cache's workflow-icon library) and for the About box.
#pragma once

#include "com/cstring.h"

// The upgrade codes of the vault client's product families, newest first.
inline constexpr WCHAR kVaultClientUpgradeCode[] = u"{74339EC8-2DC6-4E0C-A821-9E4AF79A8B9E}";
inline constexpr WCHAR kOlderVaultClientUpgradeCode[] = u"{3D800E40-5BA6-4EE9-8F4D-CAE25C5CBE65}";

// The first product installed under the first upgrade code; only when that
// family has none (ERROR_NO_MORE_ITEMS), the first under the second. Empty
// when neither gives one.
CString GetRelatedProductCode();
