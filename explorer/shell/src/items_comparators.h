// The cached objects a refresh picks (CCache::GetItems): those that live in
// one folder of the view folder, and the items of one project.
#pragma once

#include "explorer/data/cache.h"

#include <string>

// The vault root and item folders (types 2, 3), and files and BOMs placed under an
// item (types 6, 7 with parent type 4), whose path without its last element
// is `path`, compared without regard to case.
class GetItemsComparePath : public CCache::GetItemsComparatorI {
public:
    explicit GetItemsComparePath(std::u16string path) : moPath(std::move(path)) {}
    LONG mlMatches(const RefPtr<CCacheObj>& occurrence) override;

private:
    std::u16string moPath;
};

// Items (type 4) whose project id is `projectId` (-1 for an object without
// data).
class GetItemsCompareProjectID : public CCache::GetItemsComparatorI {
public:
    explicit GetItemsCompareProjectID(LONG projectId) : mlProjectID(projectId) {}
    LONG mlMatches(const RefPtr<CCacheObj>& occurrence) override;

private:
    LONG mlProjectID;
};
