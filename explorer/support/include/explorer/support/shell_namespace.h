// Owners of shell-namespace objects, for handing a file to the shell: the
// shell's allocator, an item id list freed with it, and a shell item bound
// to its folder. They release every shell object with the right allocator
// and reference count.
//
// The namespace is the file system's (com/shell_folder.h): the desktop at
// its root, a folder over each directory bound below it.
#pragma once

#include "com/shell_folder.h"
#include "com/task_memory.h"
#include "com/unknown.h"
#include "winapi/shell_folders.h"
#include "winapi/types.h"

// The shell's allocator as an object of its own: every call fetches the
// shell allocator (SHGetMalloc) when it has none yet and forwards to it.
class ShellMalloc : public IMalloc {
public:
    ShellMalloc() noexcept = default;
    // Releases the allocator held.
    virtual ~ShellMalloc();
    ShellMalloc(const ShellMalloc&) = delete;
    ShellMalloc& operator=(const ShellMalloc&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    void* STDMETHODCALLTYPE Alloc(SIZE_T size) override;
    void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) override;
    void STDMETHODCALLTYPE Free(void* block) override;
    SIZE_T STDMETHODCALLTYPE GetSize(void* block) override;
    int STDMETHODCALLTYPE DidAlloc(void* block) override;
    void STDMETHODCALLTYPE HeapMinimize() override;

private:
    // The shell's allocator; null when it cannot be had (every call then
    // answers as a failure: E_FAIL, 0, null, -1, or nothing).
    IMalloc* mpoShell();

    IMalloc* mpoMalloc = nullptr;  // Owned reference, fetched on first use.
};

// An owned item id list, freed through the process-wide shell allocator
// (fetched once, kept for the process's life).
class ItemIdList {
public:
    // Takes `pidl` over (null: empty).
    explicit ItemIdList(LPITEMIDLIST pidl = nullptr) noexcept : mpoPidl(pidl) {}
    ~ItemIdList() { Free(); }
    ItemIdList(const ItemIdList&) = delete;
    ItemIdList& operator=(const ItemIdList&) = delete;

    // Frees the list held, if any; an empty list asks for nothing.
    void Free();
    LPITEMIDLIST Get() const noexcept { return mpoPidl; }
    bool IsEmpty() const noexcept { return mpoPidl == nullptr; }

private:
    LPITEMIDLIST mpoPidl;
};

// A shell item bound to its shell folder: a handle to shared, counted guts
// that hold the item's folder and a reference on its parent's guts, so that
// a parent stays alive while any item bound below it does. GUI thread only:
// the count is changed with interlocked operations, but the test for the
// last reference follows the decrement.
class ShellItem {
public:
    ShellItem() noexcept = default;
    // Drops the item's guts (and with the last reference its folder, its
    // parent's reference and its id list).
    virtual ~ShellItem();
    ShellItem(const ShellItem&) = delete;
    ShellItem& operator=(const ShellItem&) = delete;

    // Binds the item to the folder `pidl` names below `parent`'s folder, or
    // below the desktop when `parent` is null; with neither parent nor
    // `pidl` (null or an empty list), to the desktop itself. The item's
    // former guts are dropped first. False, and the item empty, when the
    // parent is empty, the desktop cannot be had or the parent's folder does
    // not bind the list (it names no directory).
    bool mbBindToFolder(const ShellItem* parent, LPCITEMIDLIST pidl);

    bool mbIsEmpty() const noexcept { return mpoGuts == nullptr; }
    // The item's shell folder (not AddRef'd: the item's), or null when empty.
    IShellFolder* mpoGetFolder() const noexcept;

    // What an item shares with the items bound below it.
    class Guts {
    public:
        // Empty id list, no folder, count 0; takes a reference on `parent`
        // (null: none, as for the desktop).
        explicit Guts(Guts* parent) noexcept;
        Guts(const Guts&) = delete;
        Guts& operator=(const Guts&) = delete;

        // One more holder, and one fewer: the last deletes the guts.
        static void AddRef(Guts* guts) noexcept;
        static void Release(Guts* guts) noexcept;

        ItemIdList moPidl;        // relative to the parent; empty for a folder reached by binding
        Guts* mpoParent;          // One reference held; null for the desktop.
        IShellFolder* mpoFolder;  // One reference held.
        LONG mlReferences;

    private:
        // Releases the folder, drops the reference on the parent (deleting it
        // with its last one) and frees the id list.
        virtual ~Guts();
    };

private:
    void mvDropGuts() noexcept;

    Guts* mpoGuts = nullptr;  // One reference held; null when empty.
};

// A shell item that is a folder.
class ShellFolder : public ShellItem {
public:
    ~ShellFolder() override = default;
};
