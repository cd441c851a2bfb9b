#include "menu_commands.h"

#include "vault_objects.h"

#include "com/bstr.h"
#include "com/ccom_ptr.h"
#include "com/method_boundary.h"
#include "com/safearray.h"
#include "com/server/com_object.h"
#include "com/server/interface_map.h"
#include "com/server/object_root.h"
#include "com/server/support_error_info.h"
#include "com/server/thread_model.h"
#include "common/com_errors.h"
#include "common/error_codes.h"
#include "oxnvault/ids.h"
#include "ui/clipboard.h"
#include "ui/menus.h"
#include "ui/window_value.h"
#include "winapi/memory.h"
#include "winapi/path_mapping.h"
#include "winapi/text.h"

#include <cstring>

namespace oxnvault {
namespace {

struct CommandText {
    MenuCommand command;
    const WCHAR* text;
    const WCHAR* pngName;  // the icon a command bar shows
    LONG iconKey;          // where a program keeps that icon
    LONG iconId;           // the workflow-icon id a menu shows (0: none)
    ULONG barFlags;        // kCommandFor*
};

constexpr CommandText kCommandTexts[] = {
    {MenuCommand::kCopyPath, u"Copy Path", u"PNG_COPY_PATH", 132, 0, OxnVaultLib::kCommandAlways},
};

const CommandText& TextOf(MenuCommand command) {
    for (const CommandText& entry : kCommandTexts)
        if (entry.command == command) return entry;
    return kCommandTexts[0];
}

// Puts `text` on the clipboard as its one text; false when the clipboard
// cannot be opened or takes no text.
bool PutTextOnClipboard(HWND owner, const std::u16string& text) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    const SIZE_T bytes = (text.size() + 1) * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (block) {
        std::memcpy(GlobalLock(block), text.c_str(), bytes);
        GlobalUnlock(block);
        put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!put) GlobalFree(block);
    }
    CloseClipboard();
    return put;
}

class COxnMenuCommands : public CComObjectRootEx<CComSingleThreadModel>,
                         public OxnVaultLib::IOxnMenuCommands,
                         public OxnVaultLib::IItemServerCommands,
                         public ISupportErrorInfoImpl<&OxnVaultLib::IOxnMenuCommands::kIid> {
public:
    BEGIN_COM_MAP(COxnMenuCommands)
    COM_INTERFACE_ENTRY(OxnVaultLib::IOxnMenuCommands)
    COM_INTERFACE_ENTRY(OxnVaultLib::IItemServerCommands)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    void Init(std::shared_ptr<VaultSession> session, UINT firstId, std::vector<MenuCommand> commands) {
        session_ = std::move(session);
        firstId_ = firstId;
        commands_ = std::move(commands);
    }

    HRESULT STDMETHODCALLTYPE RunCommand(UINT id, LONG owner, OxnVaultLib::IOxnSelectionList* selection) override {
        if (id < firstId_ || id - firstId_ >= commands_.size()) return E_INVALIDARG;
        if (!session_ || !session_->database) return E_OXN_NOT_INITIALIZED;
        return com::Boundary([&] {
            switch (commands_[id - firstId_]) {
            case MenuCommand::kCopyPath:
                return CopyPaths(owner, selection);
            }
            return E_INVALIDARG;
        });
    }

    HRESULT STDMETHODCALLTYPE GetCommandStates(ULONG* checkedBits, SAFEARRAY** iconIds) override {
        if (!checkedBits || !iconIds) return E_POINTER;
        *checkedBits = 0;  // no command of the vault client's is a switch
        *iconIds = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(commands_.size()));
        if (!*iconIds) return E_OUTOFMEMORY;
        for (LONG i = 0; i < static_cast<LONG>(commands_.size()); ++i) {
            LONG icon = TextOf(commands_[i]).iconId;
            SafeArrayPutElement(*iconIds, &i, &icon);
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetCommandCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(commands_.size());
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetCommand(LONG index, LONG* id, BSTR* text, BSTR* pngName, LONG* iconKey,
                                         ULONG* flags) override {
        if (!id || !text || !pngName || !iconKey || !flags) return E_POINTER;
        if (index < 0 || index >= static_cast<LONG>(commands_.size())) return E_INVALIDARG;
        const CommandText& command = TextOf(commands_[index]);
        *id = static_cast<LONG>(firstId_) + index;
        *text = SysAllocString(command.text);
        *pngName = SysAllocString(command.pngName);
        *iconKey = command.iconKey;
        *flags = command.barFlags;
        return *text && *pngName ? S_OK : E_OUTOFMEMORY;
    }

private:
    HRESULT CopyPaths(LONG owner, OxnVaultLib::IOxnSelectionList* selection) {
        std::u16string text;
        for (const std::string& path : SelectionLocalPaths(session_, selection)) {
            if (!text.empty()) text += u'\n';
            text += winapi::ToUtf16(path);
        }
        if (text.empty()) return S_FALSE;
        if (!PutTextOnClipboard(ui::WindowFromValue(owner), text))
            gvRaiseComError(E_FAIL, u"The paths could not be put on the clipboard.");
        return S_OK;
    }

    std::shared_ptr<VaultSession> session_;
    UINT firstId_ = 0;
    std::vector<MenuCommand> commands_;
};

}  // namespace

std::vector<MenuCommand> CommandsForMenuKind(ULONG menuKind) {
    using namespace OxnVaultLib;
    const ULONG objects = kMenuKindFiles | kMenuKindItems | kMenuKindFolders;
    if ((menuKind & kMenuKindContext) && (menuKind & objects)) return {MenuCommand::kCopyPath};
    if (menuKind & kMenuKindFrame) return {MenuCommand::kCopyPath};
    return {};
}

void InsertMenuCommands(const std::shared_ptr<VaultSession>& session, HMENU menu, UINT position, UINT firstId,
                        UINT maxCount, ULONG menuKind, LONG* inserted, IUnknown** commands) {
    *inserted = 0;
    *commands = nullptr;
    std::vector<MenuCommand> offered = CommandsForMenuKind(menuKind);
    if (offered.size() > maxCount) offered.resize(maxCount);
    if (!offered.empty() && !IsMenu(menu)) gvRaiseComError(E_INVALIDARG, u"The menu does not exist.");
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const UINT at = position + static_cast<UINT>(i);
        if (!InsertMenuW(menu, at, MF_BYPOSITION | MF_STRING, firstId + i, TextOf(offered[i]).text))
            gvRaiseComError(E_INVALIDARG, u"The command could not be put into the menu.");
    }
    CComObject<COxnMenuCommands>* made = nullptr;
    const HRESULT hr = CComObject<COxnMenuCommands>::CreateInstance(&made);
    if (FAILED(hr)) gvRaiseComError(hr, u"The vault's commands could not be made.");
    made->Init(session, firstId, offered);
    made->AddRef();
    *commands = static_cast<OxnVaultLib::IOxnMenuCommands*>(made);
    *inserted = static_cast<LONG>(offered.size());
}

std::vector<std::string> SelectionLocalPaths(const std::shared_ptr<VaultSession>& session,
                                             OxnVaultLib::IOxnSelectionList* selection) {
    std::vector<std::string> paths;
    LONG count = 0;
    if (!selection || FAILED(selection->GetCount(&count))) return paths;
    for (LONG index = 0; index < count; ++index) {
        LONG kind = 0, objectId = 0, parentId = 0;
        BSTR name = nullptr;
        if (FAILED(selection->GetEntry(index, &kind, &name, &objectId, &parentId))) continue;
        SysFreeString(name);
        const LONG type = kind == OxnVaultLib::kSelectionFile || kind == OxnVaultLib::kSelectionItem
                              ? OxnVaultLib::kObjectFile
                              : OxnVaultLib::kObjectFolder;
        const std::u16string local = LocalObjectPath(session, type, objectId);
        if (!local.empty()) paths.push_back(winapi::ToPosixPath(local));
    }
    return paths;
}

}  // namespace oxnvault
