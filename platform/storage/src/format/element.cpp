#include "format/element.h"

#include "winapi/errors.h"

#include <new>
#include <tuple>
#include <utility>
#include <vector>

namespace storage::format {

Element::Element(ElementType type, std::u16string name) : type_(type), name_(std::move(name)) {}

Element::~Element() {
    // Destroying children through the map would recurse once per level; a
    // storage nested 100,000 deep would overflow the stack. Take the subtree
    // apart level by level instead: each element destroyed here has no
    // children left, so its own destructor does no work.
    std::vector<std::unique_ptr<Element>> pending;
    auto takeChildren = [&pending](ChildMap& children) {
        for (auto& entry : children) {
            pending.push_back(std::move(entry.second));
        }
        children.clear();
    };
    takeChildren(children_);
    while (!pending.empty()) {
        std::unique_ptr<Element> element = std::move(pending.back());
        pending.pop_back();
        takeChildren(element->children_);
    }
}

void Element::AddChangedChild(Element* child) { changedChildren_.push_back(child); }

void Element::IndexAdded(const ChildMap::value_type& entry) {
    try {
        if (indexed_) {
            index_.Insert(entry.first, entry.second.get());
        } else if (children_.size() >= kIndexedChildren) {
            for (const auto& [key, child] : children_) {
                index_.Insert(key, child.get());
            }
            indexed_ = true;
        }
    } catch (const std::bad_alloc&) {
        // An index that missed a child would hide it: without room for the
        // index, the map serves every lookup.
        index_.Clear();
        indexed_ = false;
    }
}

void Element::Mark(uint8_t marks) {
    if (changes_ == 0 && parent_ != nullptr) {
        parent_->AddChangedChild(this);
    }
    changes_ |= marks;
    for (Element* above = parent_; above != nullptr && (above->changes_ & kChangedWithin) == 0;
         above = above->parent_) {
        if (above->changes_ == 0 && above->parent_ != nullptr) {
            above->parent_->AddChangedChild(above);
        }
        above->changes_ |= kChangedWithin;
    }
}

void Element::SetClsid(const GUID& clsid) {
    clsid_ = clsid;
    Mark(kFieldsChanged);
}

void Element::SetStateBits(uint32_t bits) {
    stateBits_ = bits;
    Mark(kFieldsChanged);
}

void Element::SetCreationTime(uint64_t time) {
    creationTime_ = time;
    Mark(kFieldsChanged);
}

void Element::SetModifiedTime(uint64_t time) {
    modifiedTime_ = time;
    Mark(kFieldsChanged);
}

StreamContent& Element::MutableContent() {
    Mark(kContentChanged);
    return content_;
}

void Element::MarkWritten(uint32_t id) {
    entryId_ = id;
    changes_ = 0;
    changedChildren_.clear();
    removedChildren_.clear();
}

HRESULT Element::LoadChildren() const {
    if (source_ == nullptr) {
        return S_OK;
    }
    // Elements are never const themselves: only the accessors are.
    const HRESULT hr = source_->LoadChildren(const_cast<Element&>(*this));
    if (SUCCEEDED(hr)) {
        source_ = nullptr;
    }
    return hr;
}

HRESULT Element::LoadSubtree() const {
    std::vector<const Element*> pending{this};
    while (!pending.empty()) {
        const Element* element = pending.back();
        pending.pop_back();
        if (const HRESULT hr = element->LoadChildren(); FAILED(hr)) {
            return hr;
        }
        for (const auto& entry : element->children_) {
            if (entry.second->IsStorage()) {
                pending.push_back(entry.second.get());
            }
        }
    }
    return S_OK;
}

HRESULT Element::FindChild(std::u16string_view name, Element** child) const {
    *child = nullptr;
    ElementKeyBuffer buffer;
    const std::u16string_view key = ElementNameKey(name, buffer);
    if (indexed_) {
        *child = index_.Find(key);
    } else if (const auto found = children_.find(key); found != children_.end()) {
        *child = found->second.get();
    }
    if (*child != nullptr || source_ == nullptr) {
        return S_OK;
    }
    return source_->FindChild(const_cast<Element&>(*this), name, child);
}

void Element::Prepare(std::u16string_view name, PreparedName& prepared) {
    prepared.key = ElementNameKey(name, prepared.buffer);
    prepared.hash = ChildIndex::HashOf(prepared.key);
}

void Element::PrefetchChild(const PreparedName& prepared) const {
    if (indexed_) {
        index_.Prefetch(prepared.hash);
    }
}

HRESULT Element::FindChild(std::u16string_view name, const PreparedName& prepared, Element** child) const {
    *child = nullptr;
    if (indexed_) {
        *child = index_.Find(prepared.key, prepared.hash);
    } else if (const auto found = children_.find(prepared.key); found != children_.end()) {
        *child = found->second.get();
    }
    if (*child != nullptr || source_ == nullptr) {
        return S_OK;
    }
    return source_->FindChild(const_cast<Element&>(*this), name, child);
}

Element* Element::FindChild(std::u16string_view name) const {
    Element* child = nullptr;
    return SUCCEEDED(FindChild(name, &child)) ? child : nullptr;
}

HRESULT Element::AttachRead(std::unique_ptr<Element> child, uint32_t entryId, Element** attached) {
    Element* raw = child.get();
    ElementKeyBuffer buffer;
    const auto [position, inserted] =
        children_.try_emplace(ElementKey(ElementNameKey(child->name_, buffer)), std::move(child));
    if (!inserted) {
        return STG_E_FILEALREADYEXISTS;
    }
    IndexAdded(*position);
    raw->parent_ = this;
    raw->MarkWritten(entryId);
    *attached = raw;
    return S_OK;
}

HRESULT Element::CreateChild(ElementType type, std::u16string_view name, Element** child) {
    if (!IsStorage() || (type != ElementType::Storage && type != ElementType::Stream)) {
        return STG_E_INVALIDFUNCTION;
    }
    // A change of the children is made to all of them: the commit may lay
    // out the storage's sibling tree anew.
    if (const HRESULT hr = LoadChildren(); FAILED(hr)) {
        return hr;
    }
    if (const HRESULT valid = ValidateElementName(name); FAILED(valid)) {
        return valid;
    }
    return AdoptChild(std::make_unique<Element>(type, std::u16string(name)), child);
}

HRESULT Element::AdoptChild(std::unique_ptr<Element> child, Element** adopted) {
    if (!IsStorage()) {
        return STG_E_INVALIDFUNCTION;
    }
    if (const HRESULT hr = LoadChildren(); FAILED(hr)) {
        return hr;
    }
    Element* raw = child.get();
    ElementKeyBuffer buffer;
    ElementKey key(ElementNameKey(child->name_, buffer));
    ChildMap::iterator position;
    // Children made in the format's order (numbered names, say) go after the
    // last one: one comparison, not a path of them from the map's root.
    if (!children_.empty() && ElementKeyLess{}(children_.rbegin()->first, key)) {
        position = children_.emplace_hint(children_.end(), key, std::move(child));
    } else {
        bool inserted = false;
        std::tie(position, inserted) = children_.try_emplace(key, std::move(child));
        if (!inserted) {
            return STG_E_FILEALREADYEXISTS;
        }
    }
    IndexAdded(*position);
    raw->parent_ = this;
    // A new element, or one the reader loads: the reader clears the marks.
    Mark(kChildrenChanged);
    if (raw->changes_ != 0) {
        AddChangedChild(raw);
        Mark(kChangedWithin);
    }
    if (adopted != nullptr) {
        *adopted = raw;
    }
    return S_OK;
}

HRESULT Element::DestroyChild(std::u16string_view name) {
    if (const HRESULT hr = LoadChildren(); FAILED(hr)) {
        return hr;
    }
    ElementKeyBuffer key;
    const auto found = children_.find(ElementNameKey(name, key));
    if (found == children_.end()) {
        return STG_E_FILENOTFOUND;
    }
    // The commit frees what the file holds below the child: all of it read
    // first, so that only what the reading checked is freed.
    if (const HRESULT hr = found->second->LoadSubtree(); FAILED(hr)) {
        return hr;
    }
    std::erase(changedChildren_, found->second.get());
    // A child the file does not hold yet leaves nothing there to free.
    const bool wasWritten = found->second->entryId_ != kNoEntry;
    if (wasWritten) {
        removedChildren_.push_back(RemovedChild{found->second->name_, found->second->entryId_});
    }
    index_.Remove(found->first);
    children_.erase(found);
    Mark(wasWritten ? kChildrenChanged | kChildRemoved : kChildrenChanged);
    return S_OK;
}

HRESULT Element::RenameChild(std::u16string_view oldName, std::u16string_view newName) {
    if (const HRESULT hr = LoadChildren(); FAILED(hr)) {
        return hr;
    }
    ElementKeyBuffer key;
    const auto found = children_.find(ElementNameKey(oldName, key));
    if (found == children_.end()) {
        return STG_E_FILENOTFOUND;
    }
    if (const HRESULT valid = ValidateElementName(newName); FAILED(valid)) {
        return valid;
    }
    ElementKeyBuffer newKeyBuffer;
    const ElementKey newKey(ElementNameKey(newName, newKeyBuffer));
    const auto other = children_.find(newKey);
    if (other != children_.end() && other != found) {
        return STG_E_FILEALREADYEXISTS;
    }
    // Re-key the map node in place: the element itself never moves.
    index_.Remove(found->first);
    auto node = children_.extract(found);
    node.key() = newKey;
    node.mapped()->name_ = std::u16string(newName);
    Element* renamed = node.mapped().get();
    const auto reinserted = children_.insert(std::move(node));
    IndexAdded(*reinserted.position);
    renamed->Mark(kFieldsChanged);
    // A child the file does not hold yet is written under its new name as
    // any new child is: no entry of the file changes its name.
    Mark(renamed->entryId_ != kNoEntry ? kChildrenChanged | kChildRenamed : kChildrenChanged);
    return S_OK;
}

}  // namespace storage::format
