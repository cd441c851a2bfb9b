// DataFormatLock: a data block got from a data object (a new block the
// reader owns), held locked while it is read and freed with the holder, so
// every path out of a reader unlocks and frees it.
#pragma once

#include "explorer/support/global_lock_auto.h"

class DataFormatLock : public GlobalLockAuto {
public:
    DataFormatLock() = default;
    // Unlocks and frees the block taken.
    ~DataFormatLock() override;

    // Unlocks and frees the block held, then takes `block` (owned from now
    // on) and locks it. True when the lock gave a pointer.
    bool mbTake(HGLOBAL block);

private:
    HGLOBAL owned_ = nullptr;  // Owned.
};
