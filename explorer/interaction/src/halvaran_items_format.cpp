#include "explorer/interaction/halvaran_items_format.h"

#include "winapi/memory.h"

#include <cstring>
#include <string_view>

CLIPFORMAT guHalvaranItemsFormat() {
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(kHalvaranItemsFormatName));
    return format;
}

bool IsHalvaranData(const COleDataObject* data) {
    if (!data) return false;
    if (data->IsDataAvailable(CF_HDROP)) return true;
    const CLIPFORMAT format = guHalvaranItemsFormat();
    return format != 0 && data->IsDataAvailable(format);
}

bool gbClipboardOffersOutsidePaths() {
    if (IsClipboardFormatAvailable(CF_HDROP)) return true;
    const CLIPFORMAT format = guHalvaranItemsFormat();
    return format != 0 && IsClipboardFormatAvailable(format);
}

bool ReadDroppedFiles(HDROP drop, std::vector<std::u16string>& paths) {
    paths.clear();
    const UINT count = drop ? DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) : 0;
    if (count == 0) return false;
    paths.reserve(count);
    for (UINT index = 0; index < count; ++index) {
        const UINT length = DragQueryFileW(drop, index, nullptr, 0);
        std::u16string path(length + 1, u'\0');
        path.resize(DragQueryFileW(drop, index, path.data(), length + 1));
        paths.push_back(std::move(path));
    }
    return true;
}

bool LockDataFormat(const COleDataObject* data, CLIPFORMAT format, DataFormatLock& lock) {
    if (!data || format == 0 || !data->IsDataAvailable(format)) return false;
    HGLOBAL block = data->GetGlobalData(format);
    if (!block) return false;
    return lock.mbTake(block);
}

bool ReadHalvaranItems(const COleDataObject* data, std::vector<std::u16string>& paths) {
    paths.clear();
    DataFormatLock lock;
    if (!LockDataFormat(data, guHalvaranItemsFormat(), lock)) return false;
    std::u16string_view text(static_cast<const WCHAR*>(lock.Data()), lock.Size() / sizeof(WCHAR));
    if (const size_t end = text.find(u'\0'); end != std::u16string_view::npos) text = text.substr(0, end);
    for (size_t start = 0, end = 0; (end = text.find(u"\r\n", start)) != std::u16string_view::npos; start = end + 2)
        paths.emplace_back(text.substr(start, end - start));
    return true;
}

bool ReadOutsidePaths(const COleDataObject* data, std::vector<std::u16string>& paths) {
    paths.clear();
    if (data && data->IsDataAvailable(CF_HDROP)) {
        DataFormatLock lock;
        if (!LockDataFormat(data, CF_HDROP, lock)) return false;
        ReadDroppedFiles(static_cast<HDROP>(lock.Handle()), paths);
        return true;
    }
    return ReadHalvaranItems(data, paths);
}

HGLOBAL ghMakeHalvaranItemsBlock(const std::vector<std::u16string>& paths) {
    std::u16string text;
    for (const std::u16string& path : paths) text += path + u"\r\n";
    const SIZE_T bytes = (text.size() + 1) * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block) return nullptr;
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(block);
    return block;
}

bool gbPutHalvaranItemsOnClipboard(const std::vector<std::u16string>& paths) {
    const CLIPFORMAT format = guHalvaranItemsFormat();
    HGLOBAL block = format ? ghMakeHalvaranItemsBlock(paths) : nullptr;
    if (!block) return false;
    COleDataSource source;
    source.CacheGlobalData(format, block);
    source.SetClipboard();
    return true;
}
