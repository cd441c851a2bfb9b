// IconsManager: the application's icons by id, loaded from the workflow-icon
// library by their PNG names at the first request and kept to the end. The
// icons belong to the manager: callers never destroy them.
#pragma once

#include "common/ref_obj.h"
#include "ui/handle_types.h"
#include "winapi/types.h"

#include <functional>
#include <map>

class IconsManager : public RefObj {
public:
    // How an icon is loaded by name and size code; the process's workflow-icon
    // library (LoadWfPngIconAsPerDpi) by default.
    using IconLoader = std::function<HICON(const WCHAR* pngName, int sizeCode)>;

    IconsManager();
    explicit IconsManager(IconLoader loader);

    // The icon of `id`: the stored one when there is one; else, with a
    // non-empty `pngName`, the icon loaded by that name, stored under the id
    // (also over an earlier null entry) and returned. Without a name the
    // stored value (null when none) is returned and a new id is entered
    // with null.
    HICON GetIcon(DWORD id, const WCHAR* pngName, int sizeCode);

protected:
    // Destroys every icon it holds.
    ~IconsManager() override;

private:
    IconLoader loader_;
    std::map<DWORD, HICON> icons_;  // Owned icons; null: asked for without a name.
};
