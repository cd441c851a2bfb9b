// The elements an in-place commit writes: the changed ones found by their
// marks, the entries their removed children free, the plan of each changed
// storage's sibling tree, and the entries the changed elements get.
#include "format/in_place_committer.h"

#include "format/element_entry.h"
#include "format/element_name.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace storage::format::in_place {

// Every element with a mark, found by following the marks down from the
// root: the cost is that of the changed paths, not of the tree.
void Committer::CollectChangedElements() {
    std::vector<Element*> pending{&tree_.Root()};
    while (!pending.empty()) {
        Element* element = pending.back();
        pending.pop_back();
        if (!element->HasChanges()) {
            continue;
        }
        changed_.push_back(element);
        pending.insert(pending.end(), element->ChangedChildren().begin(), element->ChangedChildren().end());
    }
}

// Frees what the committed file holds below `storage` for children it no
// longer has (destroyed, or destroyed and created anew).
void Committer::ReleaseRemovedChildren(const Element& storage) {
    std::unordered_set<uint32_t> kept;
    for (const auto& entry : storage.Children()) {
        if (entry.second->EntryId() != kNoEntry) {
            kept.insert(entry.second->EntryId());
        }
    }
    // Bounded by the entries visited: the empty links, about as many, are
    // not counted, or the walk of a storage whose children fill most of the
    // directory would end halfway and leave the rest of them taken.
    std::vector<uint32_t> pending{layout_.entries[storage.EntryId()].child};
    size_t steps = 0;
    while (!pending.empty()) {
        const uint32_t id = pending.back();
        pending.pop_back();
        if (id >= layout_.entries.size()) {
            continue;
        }
        if (steps++ >= layout_.entries.size()) {
            break;
        }
        pending.push_back(layout_.entries[id].left);
        pending.push_back(layout_.entries[id].right);
        if (kept.count(id) == 0) {
            ReleaseSubtree(id);
        }
    }
}

void Committer::ReleaseSubtree(uint32_t top) {
    // The top's sibling links lead to siblings that may live on; below it
    // every link is followed, as the reader followed them.
    std::vector<uint32_t> pending{top};
    size_t steps = 0;
    while (!pending.empty()) {
        const uint32_t id = pending.back();
        pending.pop_back();
        if (id >= layout_.entries.size()) {
            continue;
        }
        if (steps++ >= layout_.entries.size()) {
            break;  // Bounded by the entries visited, as above.
        }
        const DirectoryEntry& entry = layout_.entries[id];
        entries_.Set(id, UnusedEntry());
        releasedEntries_.push_back(id);
        reusableEntries_.push_back(id);
        const auto type = static_cast<ElementType>(entry.type);
        if (type == ElementType::Stream) {
            const uint64_t size = layout_.StreamSize(entry);
            if (size > 0) {
                FreeChain(entry.startSector, size < kMiniStreamCutoff);
            }
        } else if (type == ElementType::Storage) {
            pending.push_back(entry.child);
        }
        if (id != top) {
            pending.push_back(entry.left);
            pending.push_back(entry.right);
        }
    }
}

// Decides how a storage whose children changed gets its sibling tree, and
// frees what its destroyed children held. In a tree this process keeps
// balanced, a child destroyed and created again under its name (a stream
// replaced) takes the old entry and place; a destroyed child leaves the tree
// by a red-black deletion, a renamed one by a deletion and an insertion
// under its new name, an added one by an insertion: the entries of a few
// paths, not all the children. A tree read from a file is rebuilt once, and
// so is a tree where most children are new: built from the ordered list of
// children it costs one pass, where an insertion each would read a path of
// names for every new child (a new cache takes thousands at once).
void Committer::PlanChildren(const Element& storage) {
    const auto isNew = [](const Element* child) { return child->EntryId() == kNoEntry; };
    const bool mostlyNew = 2 * static_cast<size_t>(std::ranges::count_if(storage.ChangedChildren(), isNew)) >
                           storage.ChildCount();
    const bool rebuild = storage.EntryId() == kNoEntry || !storage.SiblingTreeMaintained() || mostlyNew;
    rebuildsTree_[&storage] = rebuild;
    if (rebuild) {
        if (storage.EntryId() != kNoEntry && (storage.ChildRemoved() || storage.ChildRenamed())) {
            ReleaseRemovedChildren(storage);
        }
        return;
    }
    const uint32_t storageId = storage.EntryId();
    // Every deletion first, while every entry still holds the name it is
    // ordered by.
    for (const Element* child : storage.ChangedChildren()) {
        if (child->EntryId() == kNoEntry || !child->FieldsChanged()) {
            continue;
        }
        std::u16string old;
        entries_.Get(child->EntryId()).DecodeName(&old);
        if (CompareElementNames(old, child->Name()) != 0) {
            DeleteSibling(storageId, child->EntryId());
            moved_.insert(child);
        }
    }
    std::vector<std::pair<const Element*, uint32_t>> replacements;
    for (const Element::RemovedChild& removed : storage.RemovedChildren()) {
        const Element* successor = storage.FindChild(removed.name);
        if (successor != nullptr && successor->EntryId() == kNoEntry && newIds_.count(successor) == 0) {
            newIds_[successor] = removed.entryId;
            replacements.emplace_back(successor, removed.entryId);
        } else {
            DeleteSibling(storageId, removed.entryId);
            ReleaseSubtree(removed.entryId);
        }
    }
    // Then the replaced ones, whose entries stay in the tree.
    for (const auto& [successor, id] : replacements) {
        const DirectoryEntry place = entries_.Get(id);
        ReleaseSubtree(id);
        Update(id, [&place](DirectoryEntry& e) {
            e.left = place.left;
            e.right = place.right;
            e.colour = place.colour;
            e.SetName(std::u16string_view(place.nameUnits, place.nameLengthBytes / 2 - 1));
        });
        std::erase(reusableEntries_, id);
        allocatedEntries_.push_back(id);
        replacing_.insert(successor);
    }
}

void Committer::PlanChanged() {
    for (Element* element : changed_) {
        if (element->IsStorage()) {
            if (element->ChildrenChanged()) {
                PlanChildren(*element);
                plannedStorages_.push_back(element);
            }
        } else if (element->Content().Size() < kMiniStreamCutoff) {
            plannedMiniSectors_ += CeilDiv(element->Content().Size(), kMiniSectorSize);
        }
    }
}

void Committer::DescribeChanged() {
    // The tables a new file's thousands of entries and streams fill, sized
    // once: no more entries than the directory and the changed elements
    // hold, no more mini sectors than the changed streams take.
    entries_.Reserve(layout_.entries.size() + changed_.size());
    miniFat_.Reserve(static_cast<size_t>(nextMiniSector_ + plannedMiniSectors_));
    allocatedMiniSectors_.reserve(static_cast<size_t>(plannedMiniSectors_));
    rewrittenChains_.reserve(static_cast<size_t>(plannedMiniSectors_));
    rewritten_.reserve(changed_.size());
    newIds_.reserve(newIds_.size() + changed_.size());
    changedIds_.reserve(changed_.size());
    for (Element* element : changed_) {
        const bool added = element->EntryId() == kNoEntry;
        uint32_t id = element->EntryId();
        if (added) {
            // Its own entry, or the one of the element it replaces (PlanChildren).
            const auto [known, fresh] = newIds_.try_emplace(element, kNoEntry);
            if (fresh) {
                known->second = AllocateEntry();
            }
            id = known->second;
        }
        changedIds_.push_back(id);
        if (!added && !element->FieldsChanged() && !element->ContentChanged()) {
            continue;  // Only its links or something below it changed.
        }
        DirectoryEntry entry = added ? DirectoryEntry{} : entries_.Get(id);
        if (replacing_.count(element) != 0) {
            // In the old element's place in its storage's tree.
            const DirectoryEntry old = entries_.Get(id);
            entry.left = old.left;
            entry.right = old.right;
            entry.colour = old.colour;
        }
        DescribeElement(*element, &entry);
        if (element->IsStream() && (added || element->ContentChanged())) {
            RewriteStream(*element, &entry);
        }
        entries_.Set(id, entry);
    }
    // A storage that only gained children, in a sibling tree this process
    // keeps balanced, takes each by a red-black insertion: the entries on
    // one path, not all its children. Any other change of its children
    // rebuilds its tree (in a new file, every storage's).
    std::unordered_map<const Element*, std::vector<const Element*>> added;
    const bool anyInserts = std::ranges::any_of(plannedStorages_, [this](const Element* storage) {
        return !rebuildsTree_.at(storage);
    });
    if (anyInserts) {
        for (const Element* element : changed_) {
            const Element* parent = element->Parent();
            const bool isNew = element->EntryId() == kNoEntry && replacing_.count(element) == 0;
            if (parent != nullptr && (isNew || moved_.count(element) != 0)) {
                added[parent].push_back(element);
            }
        }
    }
    for (Element* element : plannedStorages_) {
        if (rebuildsTree_.at(element)) {
            LinkChildren(*element);
        } else {
            for (const Element* child : added[element]) {
                InsertSibling(IdOf(element), IdOf(child), child->Name());
            }
        }
        maintainedStorages_.push_back(element);
    }
}

void Committer::UpdateRootEntry() {
    DirectoryEntry root = entries_.Get(0);
    const uint32_t start = miniStream_.empty() ? kEndOfChain : miniStream_.front();
    if (root.startSector != start || layout_.StreamSize(root) != miniStreamSize_) {
        root.startSector = start;
        root.size = miniStreamSize_;
        entries_.Set(0, root);
    }
}

}  // namespace storage::format::in_place
