// Helper process of the lock scope tests.
//   item_cache_lock_child <file> write <tag> <count> <mode>
//       runs <count> scopes, each writing one record named after <tag>;
//       exit 0 when every scope opened the file and wrote.
//   item_cache_lock_child <file> hold <mode>
//       writes "held<mode>" inside a scope, says "inside" and waits to be
//       killed.
//   item_cache_lock_child <file> open
//       exit 0 when a direct scope opens the file.
//   item_cache_lock_child <file> rewrite-item <name> <id>
//       writes the item <name> with object id <id> (its path as the cache
//       tests make it) and a children list of one file, in a direct scope;
//       exit 0 when both are written.
#include "itemstore/item_cache_lock.h"
#include "itemstore/item_object.h"

#include "cache_file_probe.h"

#include "testsupport/child_process.h"
#include "winapi/sync.h"

#include <cstdlib>
#include <string>

namespace {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Names longer than 30 characters, so that the writers share a piece storage.
std::u16string RecordName(const std::string& tag, int index) {
    return Wide(std::string(30, 'r') + tag + "-" + std::to_string(index));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    RefPtr<CItemCacheFile> file(new CItemCacheFile(Wide(argv[1])));
    std::string command = argv[2];
    if (command == "write" && argc == 6) {
        int count = std::atoi(argv[4]);
        int mode = std::atoi(argv[5]);
        for (int i = 0; i < count; ++i) {
            CItemCacheLock lock(file, mode);
            if (!lock.mpoChain()) return 1;
            if (FAILED(WriteThroughChain(*lock.mpoChain(), RecordName(argv[3], i)))) return 2;
            if (mode == kCacheLockTransacted && FAILED(file->mhCommit(lock))) return 3;
        }
        return 0;
    }
    if (command == "hold" && argc == 4) {
        CItemCacheLock lock(file, std::atoi(argv[3]));
        if (!lock.mpoChain() || FAILED(WriteThroughChain(*lock.mpoChain(), u"held" + Wide(argv[3])))) return 1;
        testsupport::Announce("inside");
        Sleep(INFINITE);
    }
    if (command == "rewrite-item" && argc == 5) {
        const std::u16string name = Wide(argv[3]);
        RefPtr<ItemObject> item(new ItemObject);
        item->mvSetFileName(name);
        item->mvSetPath(u"\\<items>\\Pumps\\" + name);
        item->mlObjectID = std::atoi(argv[4]);
        item->meObjectType = kObjectTypeItem;
        item->mdModifiedDate = 45000.5;
        RefPtr<ChildWithLink> child(new ChildWithLink);
        child->mlObjectID = 9;
        child->meObjectType = kObjectTypeFile;
        CItemCacheLock lock(file, kCacheLockDirect);
        if (FAILED(file->mhWriteItem(lock, item)) || FAILED(file->mhWriteChildren(lock, name, {child}))) return 1;
        return 0;
    }
    if (command == "open") {
        CItemCacheLock lock(file, kCacheLockDirect);
        return lock.mpoChain() ? 0 : 1;
    }
    return 64;
}
