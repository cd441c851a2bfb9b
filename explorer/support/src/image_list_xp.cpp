#include "explorer/support/image_list_xp.h"

ImageListXP::~ImageListXP() {
    if (m_hImageList) Remove(-1);
    DeleteImageList();
}

IconImageList::~IconImageList() {
    slotToIndex.clear();
    freeIndexes.clear();
}
