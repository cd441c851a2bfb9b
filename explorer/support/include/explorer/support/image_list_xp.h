// The explorer's image lists: ImageListXP owns its images and its list;
// IconImageList, the icon cache's list of one pixel size, also maps the
// cache's slots to its image indexes and keeps the indexes freed for reuse.
#pragma once

#include "ui/framework/image_list.h"

#include <map>
#include <vector>

class ImageListXP : public CImageList {
public:
    ImageListXP() = default;
    // Removes every image, then destroys the list.
    ~ImageListXP() override;
};

class IconImageList : public ImageListXP {
public:
    IconImageList() = default;
    // Empties the slot map and the free list, then as ImageListXP.
    ~IconImageList() override;

    std::map<int, int> slotToIndex;  // the cache's slot -> this list's image index
    std::vector<int> freeIndexes;    // image indexes free for the next icon
    int covered = 0;                 // how many slots, from 0, the list covers
};
