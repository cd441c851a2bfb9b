#include "explorer/support/shell_namespace.h"

#include "com/hresults.h"
#include "winapi/sync.h"

#include <new>

// ShellMalloc

ShellMalloc::~ShellMalloc() {
    if (mpoMalloc != nullptr) mpoMalloc->Release();
}

IMalloc* ShellMalloc::mpoShell() {
    if (mpoMalloc == nullptr && FAILED(SHGetMalloc(&mpoMalloc))) mpoMalloc = nullptr;
    return mpoMalloc;
}

HRESULT ShellMalloc::QueryInterface(REFIID riid, void** object) {
    IMalloc* shell = mpoShell();
    return shell != nullptr ? shell->QueryInterface(riid, object) : E_FAIL;
}

ULONG ShellMalloc::AddRef() {
    IMalloc* shell = mpoShell();
    return shell != nullptr ? shell->AddRef() : 0;
}

ULONG ShellMalloc::Release() {
    IMalloc* shell = mpoShell();
    return shell != nullptr ? shell->Release() : 0;
}

void* ShellMalloc::Alloc(SIZE_T size) {
    IMalloc* shell = mpoShell();
    return shell != nullptr ? shell->Alloc(size) : nullptr;
}

void* ShellMalloc::Realloc(void* block, SIZE_T size) {
    IMalloc* shell = mpoShell();
    return shell != nullptr ? shell->Realloc(block, size) : nullptr;
}

void ShellMalloc::Free(void* block) {
    if (IMalloc* shell = mpoShell()) shell->Free(block);
}

SIZE_T ShellMalloc::GetSize(void* block) {
    IMalloc* shell = mpoShell();
    return shell != nullptr ? shell->GetSize(block) : 0;
}

int ShellMalloc::DidAlloc(void* block) {
    IMalloc* shell = mpoShell();
    return shell != nullptr ? shell->DidAlloc(block) : -1;
}

void ShellMalloc::HeapMinimize() {
    if (IMalloc* shell = mpoShell()) shell->HeapMinimize();
}

// ItemIdList

namespace {

// The process-wide shell allocator, fetched at first use and kept.
IMalloc* ProcessShellMalloc() {
    static IMalloc* const malloc = [] {
        IMalloc* shell = nullptr;
        return SUCCEEDED(SHGetMalloc(&shell)) ? shell : nullptr;
    }();
    return malloc;
}

}  // namespace

void ItemIdList::Free() {
    if (mpoPidl == nullptr) return;
    if (IMalloc* malloc = ProcessShellMalloc()) malloc->Free(mpoPidl);
    mpoPidl = nullptr;
}

// ShellItem::Guts

ShellItem::Guts::Guts(Guts* parent) noexcept : mpoParent(parent), mpoFolder(nullptr), mlReferences(0) {
    if (mpoParent) AddRef(mpoParent);
}

ShellItem::Guts::~Guts() {
    if (mpoFolder) mpoFolder->Release();
    if (mpoParent) Release(mpoParent);
    moPidl.Free();
}

void ShellItem::Guts::AddRef(Guts* guts) noexcept { InterlockedIncrement(&guts->mlReferences); }

void ShellItem::Guts::Release(Guts* guts) noexcept {
    if (InterlockedDecrement(&guts->mlReferences) < 1) delete guts;
}

// ShellItem

ShellItem::~ShellItem() { mvDropGuts(); }

void ShellItem::mvDropGuts() noexcept {
    if (mpoGuts) Guts::Release(mpoGuts);
    mpoGuts = nullptr;
}

IShellFolder* ShellItem::mpoGetFolder() const noexcept { return mpoGuts ? mpoGuts->mpoFolder : nullptr; }

bool ShellItem::mbBindToFolder(const ShellItem* parent, LPCITEMIDLIST pidl) {
    mvDropGuts();
    const bool emptyList = !pidl || pidl->mkid.cb == 0;

    Guts* parentGuts = nullptr;  // one reference held here
    if (parent) {
        if (!parent->mpoGuts || !parent->mpoGuts->mpoFolder) return false;
        parentGuts = parent->mpoGuts;
        Guts::AddRef(parentGuts);
    } else {
        IShellFolder* desktop = nullptr;
        if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop) return false;
        // Guts of the desktop's own: the parent of the item bound below it,
        // or, binding no list, the item itself.
        parentGuts = new (std::nothrow) Guts(nullptr);
        if (!parentGuts) {
            desktop->Release();
            return false;
        }
        parentGuts->mpoFolder = desktop;
        Guts::AddRef(parentGuts);
        if (emptyList) {
            mpoGuts = parentGuts;
            return true;
        }
    }

    bool bound = false;
    if (Guts* guts = new (std::nothrow) Guts(parentGuts)) {
        const HRESULT hr = parentGuts->mpoFolder->BindToObject(pidl, nullptr, IID_IShellFolder,
                                                               reinterpret_cast<void**>(&guts->mpoFolder));
        bound = SUCCEEDED(hr) && guts->mpoFolder;
        Guts::AddRef(guts);  // the item's, or the one that deletes them
        if (bound) {
            mpoGuts = guts;
        } else {
            Guts::Release(guts);
        }
    }
    Guts::Release(parentGuts);
    return bound;
}
