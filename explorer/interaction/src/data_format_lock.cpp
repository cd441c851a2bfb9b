#include "explorer/interaction/data_format_lock.h"

#include "winapi/memory.h"

DataFormatLock::~DataFormatLock() {
    mvUnlock();
    if (owned_) GlobalFree(owned_);
}

bool DataFormatLock::mbTake(HGLOBAL block) {
    mvUnlock();
    if (owned_) GlobalFree(owned_);
    owned_ = block;
    return block && mbLock(block);
}
