// The sibling trees of the storages an in-place commit changes: red-black
// insertions and deletions on the entries of one path, and a storage's tree
// built anew from all its children.
#include "format/in_place_committer.h"

#include "format/directory_tree.h"
#include "format/element_name.h"
#include "winapi/errors.h"

#include <string>
#include <utility>
#include <vector>

namespace storage::format::in_place {

std::vector<uint32_t> Committer::PathTo(uint32_t storageId, uint32_t id) {
    std::u16string name;
    entries_.Get(id).DecodeName(&name);
    std::vector<uint32_t> path;
    for (uint32_t at = entries_.Get(storageId).child; at != id;) {
        if (at == kNoEntry || path.size() > entries_.Size()) {
            throw CommitFailure{STG_E_DOCFILECORRUPT};  // Never in a tree this process keeps.
        }
        path.push_back(at);
        const DirectoryEntry entry = entries_.Get(at);
        std::u16string atName;
        entry.DecodeName(&atName);
        at = CompareElementNames(name, atName) < 0 ? entry.left : entry.right;
    }
    return path;
}

// The classic red-black deletion, with the path from the tree's root kept
// on a stack in place of parent links.
void Committer::DeleteSibling(uint32_t storageId, uint32_t id) {
    std::vector<uint32_t> path = PathTo(storageId, id);
    const DirectoryEntry doomed = entries_.Get(id);
    const uint32_t doomedParent = path.empty() ? kNoEntry : path.back();
    auto colour = [this](uint32_t at) { return at == kNoEntry ? EntryColour::Black : entries_.Get(at).colour; };
    auto paint = [this](uint32_t at, EntryColour c) {
        if (at != kNoEntry) Update(at, [c](DirectoryEntry& e) { e.colour = c; });
    };
    auto left = [this](uint32_t at) { return entries_.Get(at).left; };
    auto right = [this](uint32_t at) { return entries_.Get(at).right; };

    // `removed` leaves its place to `replacement`: the doomed entry itself
    // when it has at most one child, else its successor, which then takes
    // the doomed entry's place.
    uint32_t removed = id;
    std::vector<uint32_t> removedPath = path;
    if (doomed.left != kNoEntry && doomed.right != kNoEntry) {
        removedPath.push_back(id);
        removed = doomed.right;
        while (left(removed) != kNoEntry) {
            removedPath.push_back(removed);
            removed = left(removed);
        }
    }
    const DirectoryEntry removedEntry = entries_.Get(removed);
    const uint32_t replacement = removedEntry.left != kNoEntry ? removedEntry.left : removedEntry.right;
    const uint32_t removedParent = removedPath.empty() ? kNoEntry : removedPath.back();
    bool replacementIsLeft = removedParent != kNoEntry && left(removedParent) == removed;
    SetChildLink(storageId, removedParent, removed, replacement);
    const EntryColour removedColour = removedEntry.colour;
    if (removed != id) {
        // The successor takes the doomed entry's links, colour and place.
        const DirectoryEntry current = entries_.Get(id);
        Update(removed, [&current](DirectoryEntry& e) {
            e.left = current.left;
            e.right = current.right;
            e.colour = current.colour;
        });
        SetChildLink(storageId, doomedParent, id, removed);
        removedPath[path.size()] = removed;
        if (removedParent == id) {
            replacementIsLeft = false;
        }
    }
    Update(id, [](DirectoryEntry& e) {
        e.left = kNoEntry;
        e.right = kNoEntry;
    });
    if (removedColour == EntryColour::Red) {
        return;
    }
    uint32_t node = replacement;
    std::vector<uint32_t>& above = removedPath;  // The ancestors of `node`.
    while (!above.empty() && colour(node) == EntryColour::Black) {
        const uint32_t parent = above.back();
        const uint32_t grandparent = above.size() >= 2 ? above[above.size() - 2] : kNoEntry;
        const bool isLeft = replacementIsLeft;
        uint32_t sibling = isLeft ? right(parent) : left(parent);
        if (colour(sibling) == EntryColour::Red) {
            paint(sibling, EntryColour::Black);
            paint(parent, EntryColour::Red);
            Rotate(storageId, parent, grandparent, isLeft);
            above.insert(above.end() - 1, sibling);
            sibling = isLeft ? right(parent) : left(parent);
        }
        const uint32_t near = isLeft ? left(sibling) : right(sibling);
        const uint32_t far = isLeft ? right(sibling) : left(sibling);
        if (colour(near) == EntryColour::Black && colour(far) == EntryColour::Black) {
            paint(sibling, EntryColour::Red);
            node = parent;
            above.pop_back();
            replacementIsLeft = !above.empty() && left(above.back()) == node;
            continue;
        }
        if (colour(far) == EntryColour::Black) {
            paint(near, EntryColour::Black);
            paint(sibling, EntryColour::Red);
            Rotate(storageId, sibling, parent, !isLeft);
            sibling = isLeft ? right(parent) : left(parent);
        }
        paint(sibling, colour(parent));
        paint(parent, EntryColour::Black);
        paint(isLeft ? right(sibling) : left(sibling), EntryColour::Black);
        Rotate(storageId, parent, above.size() >= 2 ? above[above.size() - 2] : kNoEntry, isLeft);
        node = entries_.Get(storageId).child;
        break;
    }
    paint(node, EntryColour::Black);
}

void Committer::LinkChildren(const Element& storage) {
    std::vector<SiblingLinks> links;
    const uint32_t root = BuildSiblingTree(static_cast<uint32_t>(storage.ChildCount()), &links);
    std::vector<uint32_t> ids;
    ids.reserve(storage.ChildCount());
    for (const auto& entry : storage.Children()) {
        ids.push_back(IdOf(entry.second.get()));
    }
    auto toId = [&ids](uint32_t index) { return index == kNoEntry ? kNoEntry : ids[index]; };
    for (size_t i = 0; i < ids.size(); ++i) {
        DirectoryEntry child = entries_.Get(ids[i]);
        child.left = toId(links[i].left);
        child.right = toId(links[i].right);
        child.colour = links[i].colour;
        entries_.Set(ids[i], child);
    }
    const uint32_t storageId = IdOf(&storage);
    DirectoryEntry self = entries_.Get(storageId);
    self.child = toId(root);
    entries_.Set(storageId, self);
}

void Committer::SetChildLink(uint32_t storageId, uint32_t parent, uint32_t old, uint32_t replacement) {
    if (parent == kNoEntry) {
        Update(storageId, [replacement](DirectoryEntry& e) { e.child = replacement; });
    } else if (entries_.Get(parent).left == old) {
        Update(parent, [replacement](DirectoryEntry& e) { e.left = replacement; });
    } else {
        Update(parent, [replacement](DirectoryEntry& e) { e.right = replacement; });
    }
}

void Committer::Rotate(uint32_t storageId, uint32_t node, uint32_t parent, bool toLeft) {
    const DirectoryEntry entry = entries_.Get(node);
    const uint32_t pivot = toLeft ? entry.right : entry.left;
    const DirectoryEntry pivotEntry = entries_.Get(pivot);
    const uint32_t moved = toLeft ? pivotEntry.left : pivotEntry.right;
    Update(node, [toLeft, moved](DirectoryEntry& e) { (toLeft ? e.right : e.left) = moved; });
    Update(pivot, [toLeft, node](DirectoryEntry& e) { (toLeft ? e.left : e.right) = node; });
    SetChildLink(storageId, parent, node, pivot);
}

// The classic red-black insertion, with the path from the tree's root kept
// on a stack in place of parent links (entries have none).
void Committer::InsertSibling(uint32_t storageId, uint32_t id, const std::u16string& name) {
    std::vector<uint32_t> path;
    bool toLeft = false;
    for (uint32_t at = entries_.Get(storageId).child; at != kNoEntry;) {
        if (path.size() > entries_.Size()) {
            throw CommitFailure{STG_E_DOCFILECORRUPT};  // A cycle: never in a tree this process keeps.
        }
        path.push_back(at);
        const DirectoryEntry entry = entries_.Get(at);
        std::u16string atName;
        entry.DecodeName(&atName);
        toLeft = CompareElementNames(name, atName) < 0;
        at = toLeft ? entry.left : entry.right;
    }
    Update(id, [](DirectoryEntry& e) {
        e.left = kNoEntry;
        e.right = kNoEntry;
        e.colour = EntryColour::Red;
    });
    if (path.empty()) {
        Update(storageId, [id](DirectoryEntry& e) { e.child = id; });
    } else {
        Update(path.back(), [toLeft, id](DirectoryEntry& e) { (toLeft ? e.left : e.right) = id; });
    }
    auto colour = [this](uint32_t at) { return at == kNoEntry ? EntryColour::Black : entries_.Get(at).colour; };
    auto paint = [this](uint32_t at, EntryColour c) { Update(at, [c](DirectoryEntry& e) { e.colour = c; }); };
    uint32_t node = id;
    while (path.size() >= 2 && colour(path.back()) == EntryColour::Red) {
        uint32_t parent = path.back();
        const uint32_t grandparent = path[path.size() - 2];
        const uint32_t above = path.size() >= 3 ? path[path.size() - 3] : kNoEntry;
        const bool parentIsLeft = entries_.Get(grandparent).left == parent;
        const uint32_t uncle = parentIsLeft ? entries_.Get(grandparent).right : entries_.Get(grandparent).left;
        if (colour(uncle) == EntryColour::Red) {
            paint(parent, EntryColour::Black);
            paint(uncle, EntryColour::Black);
            paint(grandparent, EntryColour::Red);
            node = grandparent;
            path.resize(path.size() - 2);
            continue;
        }
        const bool nodeIsInner = parentIsLeft ? entries_.Get(parent).right == node : entries_.Get(parent).left == node;
        if (nodeIsInner) {
            Rotate(storageId, parent, grandparent, parentIsLeft);
            std::swap(node, parent);
        }
        paint(parent, EntryColour::Black);
        paint(grandparent, EntryColour::Red);
        Rotate(storageId, grandparent, above, !parentIsLeft);
        break;
    }
    paint(entries_.Get(storageId).child, EntryColour::Black);
}

}  // namespace storage::format::in_place
