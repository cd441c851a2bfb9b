#include "format/writer.h"

#include "format/allocation_table.h"
#include "format/constants.h"
#include "format/difat.h"
#include "format/directory_entry.h"
#include "format/directory_tree.h"
#include "format/element_entry.h"
#include "format/element_name.h"
#include "format/endian.h"
#include "format/file.h"
#include "format/header.h"
#include "winapi/errors.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <span>
#include <unistd.h>
#include <vector>

namespace storage::format {

namespace {

constexpr size_t kOutputBufferSize = size_t{1} << 20;
constexpr size_t kCopyChunkSize = size_t{64} << 10;

uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

// The file written front to back through one large buffer, so that a file
// of many small pieces costs few system calls.
class Output {
public:
    // Writes from `start` on.
    Output(int descriptor, uint64_t start) : descriptor_(descriptor), flushed_(start) {
        buffer_.reserve(kOutputBufferSize);
    }

    uint64_t Position() const { return flushed_ + buffer_.size(); }

    HRESULT Append(const void* data, size_t count) {
        const auto* in = static_cast<const uint8_t*>(data);
        while (count > 0) {
            const size_t piece = std::min(count, kOutputBufferSize - buffer_.size());
            buffer_.insert(buffer_.end(), in, in + piece);
            in += piece;
            count -= piece;
            if (buffer_.size() == kOutputBufferSize) {
                if (const HRESULT hr = Flush(); FAILED(hr)) {
                    return hr;
                }
            }
        }
        return S_OK;
    }

    HRESULT AppendZeros(uint64_t count) {
        static const uint8_t zeros[4096] = {};
        while (count > 0) {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, sizeof(zeros)));
            if (const HRESULT hr = Append(zeros, piece); FAILED(hr)) {
                return hr;
            }
            count -= piece;
        }
        return S_OK;
    }

    // Appends the `size` bytes that `writeBytes` gives for `source`,
    // straight into the buffer: flushed first when they do not fit the room
    // left, so that the buffer grows past its size only for a stream larger
    // than it, and then at once.
    HRESULT AppendWritten(const StreamBytesWriter& writeBytes, size_t source, uint64_t size) {
        if (buffer_.size() + size > kOutputBufferSize) {
            if (const HRESULT hr = Flush(); FAILED(hr)) {
                return hr;
            }
        }
        const size_t start = buffer_.size();
        buffer_.reserve(start + static_cast<size_t>(size));
        if (const HRESULT hr = writeBytes(source, buffer_); FAILED(hr)) {
            return hr;
        }
        if (buffer_.size() - start != size) {
            return E_UNEXPECTED;
        }
        return buffer_.size() >= kOutputBufferSize ? Flush() : S_OK;
    }

    HRESULT Flush() {
        if (buffer_.empty()) {
            return S_OK;
        }
        if (const HRESULT hr = WriteAllAt(descriptor_, flushed_, buffer_.data(), buffer_.size()); FAILED(hr)) {
            return hr;
        }
        flushed_ += buffer_.size();
        buffer_.clear();
        return S_OK;
    }

private:
    int descriptor_;
    uint64_t flushed_;
    std::vector<uint8_t> buffer_;
};

// One directory entry to be written: what it describes - a tree's element,
// an outline's, or with neither the outline's root - and its place in the
// sibling trees and the sectors. Its 128-byte entry is made only as it is
// written (Describe), so that a directory of many entries takes a third of
// the memory. A stream's bytes are its element's content, else the
// outline's `size` bytes of `source`.
struct PlannedEntry {
    const Element* element = nullptr;
    const OutlineElement* outlined = nullptr;
    uint32_t left = kNoEntry;
    uint32_t right = kNoEntry;
    uint32_t child = kNoEntry;
    uint32_t startSector = 0;
    uint64_t size = 0;  // The stream's, once planned; the mini stream's for the root.
    EntryColour colour = EntryColour::Black;
    bool stream = false;
    bool mini = false;  // Its stream lives in the mini stream.

    const StreamContent* Content() const { return element != nullptr ? &element->Content() : outlined->content; }
    uint64_t StreamSize() const {
        const StreamContent* content = Content();
        return content != nullptr ? content->Size() : outlined->size;
    }
};

class FileWriter {
public:
    // From sector `firstSector` on: 0 for a whole file, else the first
    // sector past a committed content that the new one replaces in place.
    FileWriter(uint16_t majorVersion, uint32_t firstSector = 0)
        : majorVersion_(majorVersion),
          sectorShift_(majorVersion == kVersion3 ? 9 : 12),
          sectorSize_(uint32_t{1} << sectorShift_),
          firstSector_(firstSector) {}

    // The directory of a tree, or of an outline (STG_E_FILEALREADYEXISTS for
    // two siblings of one name, STG_E_INVALIDPARAMETER for a parent that is
    // no storage).
    void PlanDirectory(const Tree& tree);
    HRESULT PlanDirectory(const ContentOutline& outline);
    // The whole file from offset 0, cut to its size.
    HRESULT Write(int descriptor);
    // The sectors from firstSector_ on, synchronised; then the header.
    HRESULT WriteInPlace(int descriptor, bool* headerWritten);

private:
    HRESULT Plan();
    HRESULT PlanStreams();
    HRESULT PlanSectors();
    void BuildTables();
    HRESULT WriteSectors(Output& out);
    HRESULT CopyStream(Output& out, const PlannedEntry& plan, uint64_t paddedSize);
    DirectoryEntry Describe(const PlannedEntry& plan) const;

    uint16_t majorVersion_;
    uint32_t sectorShift_;
    uint32_t sectorSize_;
    uint32_t firstSector_;
    const ContentOutline* outline_ = nullptr;  // An outline's root and bytes.

    std::vector<PlannedEntry> entries_;  // By directory id; the root first.
    // The ids of the entries in the order their bytes are laid out: that of
    // the tree's directory, or of the outline, where a reader going through
    // the streams in the order they were given finds them side by side.
    std::vector<uint32_t> layoutOrder_;
    uint64_t miniSectorCount_ = 0;
    uint64_t largeSectorCount_ = 0;

    // Sector counts and first sectors of each region, in file order.
    uint64_t fatSectors_ = 0;
    uint64_t difatSectors_ = 0;
    uint64_t directorySectors_ = 0;
    uint64_t miniFatSectors_ = 0;
    uint64_t miniStreamSectors_ = 0;
    uint64_t totalSectors_ = 0;
    uint32_t firstDirectory_ = 0;
    uint32_t firstMiniFat_ = 0;
    uint32_t firstMiniStream_ = 0;

    Header header_;
    AllocationTable fat_;
    AllocationTable miniFat_;
    std::vector<uint8_t> difatBytes_;
};

// Entries in breadth-first order: each storage's children get consecutive ids
// and a balanced tree over them, in name order (the child map's order).
void FileWriter::PlanDirectory(const Tree& tree) {
    std::vector<const Element*> elements{&tree.Root()};
    PlannedEntry rootPlan;
    rootPlan.element = &tree.Root();
    entries_.push_back(rootPlan);
    std::vector<SiblingLinks> links;
    for (size_t storage = 0; storage < entries_.size(); ++storage) {
        const Element* parent = elements[storage];
        if (!parent->IsStorage() || parent->ChildCount() == 0) {
            continue;
        }
        const auto firstId = static_cast<uint32_t>(entries_.size());
        const uint32_t treeRoot = BuildSiblingTree(static_cast<uint32_t>(parent->ChildCount()), &links);
        auto toId = [firstId](uint32_t index) { return index == kNoEntry ? kNoEntry : firstId + index; };
        entries_[storage].child = toId(treeRoot);
        uint32_t index = 0;
        for (const auto& [name, child] : parent->Children()) {
            PlannedEntry plan;
            plan.element = child.get();
            plan.stream = child->IsStream();
            plan.colour = links[index].colour;
            plan.left = toId(links[index].left);
            plan.right = toId(links[index].right);
            entries_.push_back(plan);
            elements.push_back(child.get());
            ++index;
        }
    }
    layoutOrder_.resize(entries_.size());
    for (uint32_t id = 0; id < layoutOrder_.size(); ++id) {
        layoutOrder_[id] = id;
    }
}

// The same order from an outline: its elements grouped by storage, each
// group sorted by name once.
HRESULT FileWriter::PlanDirectory(const ContentOutline& outline) {
    const std::vector<OutlineElement>& elements = outline.elements;
    const size_t count = elements.size();
    if (count + 1 > uint64_t{kMaxRegularEntry} + 1) {
        return STG_E_MEDIUMFULL;
    }
    // Storage slot 0 is the root, slot i + 1 the element i. Children of each
    // slot, by counting: first[slot] .. first[slot + 1] in `children`.
    std::vector<uint32_t> first(count + 2, 0);
    for (const OutlineElement& element : elements) {
        if (element.parent != kNoEntry &&
            (element.parent >= count || elements[element.parent].type != ElementType::Storage)) {
            return STG_E_INVALIDPARAMETER;
        }
        ++first[(element.parent == kNoEntry ? 0 : element.parent + 1) + 1];
    }
    for (size_t slot = 1; slot < first.size(); ++slot) {
        first[slot] += first[slot - 1];
    }
    std::vector<uint32_t> children(count);
    {
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (uint32_t i = 0; i < count; ++i) {
            children[fill[elements[i].parent == kNoEntry ? 0 : elements[i].parent + 1]++] = i;
        }
    }
    // Each name's key made once, compared in place while the children are sorted.
    std::vector<ElementKey> keys;
    keys.reserve(count);
    ElementKeyBuffer buffer;
    for (const OutlineElement& element : elements) {
        if (element.name.empty() || element.name.size() > kMaxNameLength) {
            return STG_E_INVALIDNAME;
        }
        keys.emplace_back(ElementNameKey(element.name, buffer));
    }
    auto nameOrder = [&keys](uint32_t a, uint32_t b) { return KeyBefore(keys[a], keys[b]); };

    outline_ = &outline;
    entries_.reserve(count + 1);
    entries_.emplace_back();         // The root.
    std::vector<uint32_t> slots{0};  // The storage slot of each planned entry.
    slots.reserve(count + 1);
    layoutOrder_.assign(count, 0);
    std::vector<SiblingLinks> links;
    for (size_t storage = 0; storage < entries_.size(); ++storage) {
        const uint32_t slot = slots[storage];
        if (entries_[storage].stream) {
            continue;
        }
        const auto begin = children.begin() + first[slot];
        const auto end = children.begin() + first[slot + 1];
        if (begin == end) {
            continue;
        }
        // Ids in the order the children were given (where a reader that
        // attaches a storage's children by id makes them in that order, the
        // order its user goes through them in again); the sibling tree over
        // them in name order.
        const auto firstId = static_cast<uint32_t>(entries_.size());
        for (auto at = begin; at != end; ++at) {
            layoutOrder_[*at] = firstId + static_cast<uint32_t>(at - begin);
        }
        std::sort(begin, end, nameOrder);
        for (auto at = begin + 1; at < end; ++at) {
            if (!KeyBefore(keys[*(at - 1)], keys[*at])) {
                return STG_E_FILEALREADYEXISTS;
            }
        }
        const uint32_t treeRoot = BuildSiblingTree(static_cast<uint32_t>(end - begin), &links);
        auto toId = [&](uint32_t index) { return index == kNoEntry ? kNoEntry : layoutOrder_[begin[index]]; };
        entries_[storage].child = toId(treeRoot);
        entries_.resize(entries_.size() + (end - begin));
        slots.resize(entries_.size());
        uint32_t index = 0;
        for (auto at = begin; at != end; ++at, ++index) {
            const OutlineElement& element = elements[*at];
            PlannedEntry& plan = entries_[layoutOrder_[*at]];
            plan.outlined = &element;
            plan.stream = element.type == ElementType::Stream;
            plan.colour = links[index].colour;
            plan.left = toId(links[index].left);
            plan.right = toId(links[index].right);
            slots[layoutOrder_[*at]] = *at + 1;
        }
    }
    // An element no storage reached (a parent cycle) would be left out.
    if (entries_.size() != count + 1) {
        return STG_E_INVALIDPARAMETER;
    }
    return S_OK;
}

// Mini sector numbers are given now; regular sectors once the regions are known.
HRESULT FileWriter::PlanStreams() {
    for (const uint32_t id : layoutOrder_) {
        PlannedEntry& plan = entries_[id];
        if (!plan.stream) {
            continue;
        }
        const uint64_t size = plan.StreamSize();
        if (majorVersion_ == kVersion3 && size > 0xFFFFFFFFu) {
            return STG_E_MEDIUMFULL;
        }
        plan.size = size;
        if (size == 0) {
            plan.startSector = kEndOfChain;
        } else if (size < kMiniStreamCutoff) {
            plan.mini = true;
            plan.startSector = static_cast<uint32_t>(miniSectorCount_);
            miniSectorCount_ += CeilDiv(size, kMiniSectorSize);
            if (miniSectorCount_ > uint64_t{kMaxRegularSector} + 1) {
                return STG_E_MEDIUMFULL;
            }
        } else {
            largeSectorCount_ += CeilDiv(size, sectorSize_);
        }
    }
    return S_OK;
}

HRESULT FileWriter::PlanSectors() {
    const uint64_t perSector = sectorSize_ / 4;
    if (entries_.size() > uint64_t{kMaxRegularEntry} + 1) {
        return STG_E_MEDIUMFULL;
    }
    directorySectors_ = CeilDiv(entries_.size() * kDirectoryEntrySize, sectorSize_);
    miniFatSectors_ = CeilDiv(miniSectorCount_, perSector);
    miniStreamSectors_ = CeilDiv(miniSectorCount_ * kMiniSectorSize, sectorSize_);
    // Sectors below firstSector_ are the committed content's: free in the new one.
    const uint64_t dataSectors =
        firstSector_ + directorySectors_ + miniFatSectors_ + miniStreamSectors_ + largeSectorCount_;
    // The FAT must also cover its own sectors and those of the DIFAT.
    const uint64_t sectorLimit = uint64_t{kMaxRegularSector} + 1;
    fatSectors_ = CeilDiv(dataSectors, perSector);
    for (;;) {
        if (fatSectors_ > sectorLimit) {
            return STG_E_MEDIUMFULL;
        }
        difatSectors_ = DifatSectorsFor(static_cast<uint32_t>(fatSectors_), sectorSize_);
        if (fatSectors_ * perSector >= dataSectors + fatSectors_ + difatSectors_) {
            break;
        }
        ++fatSectors_;
    }
    totalSectors_ = fatSectors_ + difatSectors_ + dataSectors;
    if (totalSectors_ > sectorLimit) {
        return STG_E_MEDIUMFULL;
    }
    if (majorVersion_ == kVersion3 && miniSectorCount_ * kMiniSectorSize > 0xFFFFFFFFu) {
        return STG_E_MEDIUMFULL;  // The root entry records the mini stream's size in 32 bits.
    }
    firstDirectory_ = static_cast<uint32_t>(firstSector_ + fatSectors_ + difatSectors_);
    firstMiniFat_ = static_cast<uint32_t>(firstDirectory_ + directorySectors_);
    firstMiniStream_ = static_cast<uint32_t>(firstMiniFat_ + miniFatSectors_);
    return S_OK;
}

void FileWriter::BuildTables() {
    const uint32_t perSector = sectorSize_ / 4;
    fat_ = AllocationTable(std::vector<uint32_t>(fatSectors_ * perSector, kFreeSector));
    uint32_t next = firstSector_;
    // A run of `count` sectors from `next`, chained in order; returns its first sector.
    auto chain = [this, &next](uint64_t count) {
        const uint32_t first = count == 0 ? kEndOfChain : next;
        for (uint64_t i = 0; i < count; ++i, ++next) {
            fat_.Set(next, i + 1 < count ? next + 1 : kEndOfChain);
        }
        return first;
    };
    std::vector<uint32_t> fatSectorIds;
    for (uint64_t i = 0; i < fatSectors_; ++i, ++next) {
        fat_.Set(next, kFatSector);
        fatSectorIds.push_back(next);
    }
    const uint32_t firstDifat = next;
    for (uint64_t i = 0; i < difatSectors_; ++i, ++next) {
        fat_.Set(next, kDifatSector);
    }
    chain(directorySectors_);
    chain(miniFatSectors_);
    const uint32_t miniStreamStart = chain(miniStreamSectors_);

    std::vector<uint32_t> miniEntries(miniSectorCount_, kFreeSector);
    for (const uint32_t id : layoutOrder_) {
        PlannedEntry& plan = entries_[id];
        const uint64_t size = plan.size;
        if (!plan.stream || size == 0) {
            continue;
        }
        if (plan.mini) {
            const uint32_t first = plan.startSector;
            const uint64_t count = CeilDiv(size, kMiniSectorSize);
            for (uint64_t i = 0; i < count; ++i) {
                miniEntries[first + i] = i + 1 < count ? static_cast<uint32_t>(first + i + 1) : kEndOfChain;
            }
        } else {
            plan.startSector = chain(CeilDiv(size, sectorSize_));
        }
    }
    miniFat_ = AllocationTable(std::move(miniEntries));

    PlannedEntry& root = entries_[0];
    root.startSector = miniStreamStart;
    root.size = miniSectorCount_ * kMiniSectorSize;

    header_.majorVersion = majorVersion_;
    header_.sectorShift = static_cast<uint16_t>(sectorShift_);
    header_.directorySectorCount = majorVersion_ == kVersion3 ? 0 : static_cast<uint32_t>(directorySectors_);
    header_.firstDirectorySector = firstDirectory_;
    header_.firstMiniFatSector = miniFatSectors_ == 0 ? kEndOfChain : firstMiniFat_;
    header_.miniFatSectorCount = static_cast<uint32_t>(miniFatSectors_);
    LayOutDifat(fatSectorIds, firstDifat, &header_, &difatBytes_);
}

DirectoryEntry FileWriter::Describe(const PlannedEntry& plan) const {
    DirectoryEntry entry;
    if (plan.element != nullptr) {
        DescribeElement(*plan.element, &entry);
    } else if (plan.outlined != nullptr) {
        const OutlineElement& element = *plan.outlined;
        entry.SetName(element.name);
        entry.type = static_cast<uint8_t>(element.type);
        if (element.type != ElementType::Stream) {
            entry.clsid = element.clsid;
            entry.stateBits = element.stateBits;
            entry.creationTime = element.creationTime;
            entry.modifiedTime = element.modifiedTime;
        }
    } else {
        entry.SetName(u"Root Entry");
        entry.type = static_cast<uint8_t>(ElementType::Root);
        entry.clsid = outline_->rootClsid;
        entry.stateBits = outline_->rootStateBits;
        entry.modifiedTime = outline_->rootModifiedTime;
    }
    entry.colour = plan.colour;
    entry.left = plan.left;
    entry.right = plan.right;
    entry.child = plan.child;
    entry.startSector = plan.startSector;
    entry.size = plan.size;
    return entry;
}

HRESULT FileWriter::CopyStream(Output& out, const PlannedEntry& plan, uint64_t paddedSize) {
    if (plan.Content() == nullptr) {
        const OutlineElement& element = *plan.outlined;
        if (const HRESULT hr = out.AppendWritten(outline_->writeBytes, element.source, element.size); FAILED(hr)) {
            return hr;
        }
        return out.AppendZeros(paddedSize - element.size);
    }
    const StreamContent& content = *plan.Content();
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(kCopyChunkSize, content.Size())));
    uint64_t offset = 0;
    while (offset < content.Size()) {
        size_t read = 0;
        if (const HRESULT hr = content.Read(offset, chunk.data(), chunk.size(), &read); FAILED(hr)) {
            return hr;
        }
        if (read == 0) {
            return STG_E_READFAULT;  // Never short before the end: guard against looping.
        }
        if (const HRESULT hr = out.Append(chunk.data(), read); FAILED(hr)) {
            return hr;
        }
        offset += read;
    }
    return out.AppendZeros(paddedSize - content.Size());
}

// Every sector from firstSector_ on, in order.
HRESULT FileWriter::WriteSectors(Output& out) {
    HRESULT hr = S_OK;
    auto ok = [&hr](HRESULT step) {
        hr = step;
        return SUCCEEDED(step);
    };
    std::vector<uint8_t> sector(sectorSize_);
    auto writeTable = [&](const AllocationTable& table, uint64_t sectors) {
        const size_t perSector = sectorSize_ / 4;
        for (uint64_t s = 0; s < sectors; ++s) {
            for (size_t i = 0; i < perSector; ++i) {
                const uint64_t index = s * perSector + i;
                Store32(sector.data() + 4 * i,
                        index < table.Size() ? table.Next(static_cast<uint32_t>(index)) : kFreeSector);
            }
            if (!ok(out.Append(sector.data(), sector.size()))) {
                return false;
            }
        }
        return true;
    };
    if (!writeTable(fat_, fatSectors_) || !ok(out.Append(difatBytes_.data(), difatBytes_.size()))) {
        return hr;
    }

    // The directory, its last sector filled with unallocated entries.
    uint8_t entryBytes[kDirectoryEntrySize];
    const uint64_t slots = directorySectors_ * sectorSize_ / kDirectoryEntrySize;
    // All zeros but for the links, as the format asks of a free entry.
    DirectoryEntry unused;
    unused.colour = EntryColour::Red;
    for (uint64_t id = 0; id < slots; ++id) {
        SerializeDirectoryEntry(id < entries_.size() ? Describe(entries_[id]) : unused, entryBytes);
        if (!ok(out.Append(entryBytes, sizeof(entryBytes)))) {
            return hr;
        }
    }

    if (!writeTable(miniFat_, miniFatSectors_)) {
        return hr;
    }
    for (const uint32_t id : layoutOrder_) {
        const PlannedEntry& plan = entries_[id];
        if (plan.mini && !ok(CopyStream(out, plan, CeilDiv(plan.size, kMiniSectorSize) * kMiniSectorSize))) {
            return hr;
        }
    }
    if (!ok(out.AppendZeros(miniStreamSectors_ * sectorSize_ - miniSectorCount_ * kMiniSectorSize))) {
        return hr;
    }
    for (const uint32_t id : layoutOrder_) {
        const PlannedEntry& plan = entries_[id];
        if (plan.stream && !plan.mini && plan.size > 0 &&
            !ok(CopyStream(out, plan, CeilDiv(plan.size, sectorSize_) * sectorSize_))) {
            return hr;
        }
    }
    return out.Flush();
}

HRESULT FileWriter::Plan() {
    HRESULT hr = PlanStreams();
    if (SUCCEEDED(hr)) hr = PlanSectors();
    if (FAILED(hr)) {
        return hr;
    }
    BuildTables();
    return S_OK;
}

HRESULT FileWriter::Write(int descriptor) {
    if (const HRESULT hr = Plan(); FAILED(hr)) {
        return hr;
    }
    Output out(descriptor, 0);
    uint8_t headerBytes[kHeaderSize];
    SerializeHeader(header_, headerBytes);
    HRESULT hr = out.Append(headerBytes, kHeaderSize);
    if (SUCCEEDED(hr)) hr = out.AppendZeros(sectorSize_ - kHeaderSize);
    if (SUCCEEDED(hr)) hr = WriteSectors(out);
    if (FAILED(hr)) {
        return hr;
    }
    // Whatever the file held before ends here.
    const uint64_t size = (totalSectors_ + 1) * sectorSize_;
    if (out.Position() != size) {
        return E_UNEXPECTED;
    }
    if (::ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        return errno == ENOSPC || errno == EFBIG ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
    }
    return S_OK;
}

HRESULT FileWriter::WriteInPlace(int descriptor, bool* headerWritten) {
    if (const HRESULT hr = Plan(); FAILED(hr)) {
        return hr;
    }
    Output out(descriptor, (uint64_t{firstSector_} + 1) * sectorSize_);
    if (const HRESULT hr = WriteSectors(out); FAILED(hr)) {
        return hr;
    }
    if (out.Position() != (totalSectors_ + 1) * sectorSize_) {
        return E_UNEXPECTED;
    }
    auto syncError = [] { return errno == ENOSPC || errno == EDQUOT ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT; };
    if (::fdatasync(descriptor) != 0) {
        return syncError();
    }
    uint8_t headerBytes[kHeaderSize];
    SerializeHeader(header_, headerBytes);
    if (const HRESULT hr = WriteAllAt(descriptor, 0, headerBytes, kHeaderSize); FAILED(hr)) {
        return hr;
    }
    *headerWritten = true;
    return ::fdatasync(descriptor) != 0 ? syncError() : S_OK;
}

}  // namespace

HRESULT WriteCompoundFile(int descriptor, const Tree& tree, uint16_t majorVersion) {
    if (majorVersion != kVersion3 && majorVersion != kVersion4) {
        return STG_E_INVALIDPARAMETER;
    }
    try {
        FileWriter writer(majorVersion);
        writer.PlanDirectory(tree);
        return writer.Write(descriptor);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

HRESULT WriteOutlineInPlace(int descriptor, uint32_t firstSector, const ContentOutline& outline, uint16_t majorVersion,
                            bool* headerWritten) {
    *headerWritten = false;
    if (majorVersion != kVersion3 && majorVersion != kVersion4) {
        return STG_E_INVALIDPARAMETER;
    }
    try {
        FileWriter writer(majorVersion, firstSector);
        if (const HRESULT hr = writer.PlanDirectory(outline); FAILED(hr)) {
            return hr;
        }
        return writer.WriteInPlace(descriptor, headerWritten);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

}  // namespace storage::format
