#include "format/free_mini_sectors.h"

#include "format/constants.h"

#include <algorithm>

namespace storage::format {

namespace {

bool IsPrime(size_t value) {
    if (value < 2) {
        return false;
    }
    for (size_t divisor = 2; divisor * divisor <= value; ++divisor) {
        if (value % divisor == 0) {
            return false;
        }
    }
    return true;
}

// The mini FAT sectors that hold slots of existing mini sectors.
size_t SectorsInUse(const SlotTable& miniFat, uint32_t miniSectorCount) {
    const size_t perSector = miniFat.PerSector();
    return std::min(miniFat.SectorCount(), (size_t{miniSectorCount} + perSector - 1) / perSector);
}

}  // namespace

HRESULT FreeMiniSectors::Learn(const SlotTable& miniFat, size_t sector, uint32_t miniSectorCount) {
    if (sector >= miniFat.SectorCount()) {
        return S_OK;
    }
    if (learned_.size() <= sector) {
        learned_.resize(miniFat.SectorCount(), false);
    }
    if (learned_[sector]) {
        return S_OK;
    }
    const size_t first = sector * miniFat.PerSector();
    const size_t end = std::min(first + miniFat.PerSector(), size_t{miniSectorCount});
    for (size_t index = first; index < end; ++index) {
        const uint32_t* slot = nullptr;
        if (const HRESULT hr = miniFat.Read(index, &slot); FAILED(hr)) {
            return hr;
        }
        if (*slot == kFreeSector) {
            free_.insert(static_cast<uint32_t>(index));
        }
    }
    learned_[sector] = true;
    return S_OK;
}

HRESULT FreeMiniSectors::LearnInMemory(const SlotTable& miniFat, uint32_t miniSectorCount) {
    const size_t sectors = SectorsInUse(miniFat, miniSectorCount);
    for (size_t sector = 0; sector < sectors; ++sector) {
        if (miniFat.InMemory(sector)) {
            if (const HRESULT hr = Learn(miniFat, sector, miniSectorCount); FAILED(hr)) {
                return hr;
            }
        }
    }
    return S_OK;
}

size_t FreeMiniSectors::WindowStart(size_t sectors, uint32_t miniSectorCount) {
    const size_t windows = (sectors + kWindowSectors - 1) / kWindowSectors;
    // A prime above the mini sectors of any one chain (at most 63): a
    // growth by one chain always moves the window, and growths by the same
    // chain length, repeated, come to every residue before any twice.
    size_t cycle = std::max<size_t>(windows, 67);
    while (!IsPrime(cycle)) {
        ++cycle;
    }
    return miniSectorCount % cycle % windows * kWindowSectors;
}

HRESULT FreeMiniSectors::LearnWindow(const SlotTable& miniFat, uint32_t miniSectorCount) {
    const size_t sectors = SectorsInUse(miniFat, miniSectorCount);
    if (sectors == 0) {
        return S_OK;
    }
    const size_t start = WindowStart(sectors, miniSectorCount);
    for (size_t sector = start; sector < std::min(sectors, start + kWindowSectors); ++sector) {
        if (const HRESULT hr = Learn(miniFat, sector, miniSectorCount); FAILED(hr)) {
            return hr;
        }
    }
    return Learn(miniFat, sectors - 1, miniSectorCount);
}

uint32_t FreeMiniSectors::First(uint32_t from) const {
    const auto found = free_.lower_bound(from);
    return found == free_.end() ? kNone : *found;
}

}  // namespace storage::format
