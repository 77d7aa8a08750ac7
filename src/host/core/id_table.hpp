#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace fieldops {

class SceneObject;

// The objects of one document by id, for the loader's look-ups. Ids are added in a list as objects are built and
// looked up once they all are, so the index over them is made in one go, when the first look-up or the repeats
// are asked for: a large scene's index is written in one tight loop, where the out-of-order core overlaps its
// cache misses, instead of one miss amid the work of each object. The index is a flat block of small slots probed
// in a row: a heap node for no id, and one or two neighbouring slots touched per look-up.
// The ids are views: the characters must outlive the table (they are the document's own strings).
class IdTable {
public:
    struct Entry {
        std::string_view id;
        SceneObject* object = nullptr;
        std::uint32_t where = 0; // the adder's own note of where the id is written
        std::uint32_t hash = 0;  // the low half of the id's hash, so that most probes need not look at the id
    };

    // Room for count ids without growing.
    void reserve(std::size_t count) { entries_.reserve(count); }

    // The first object added with an id keeps it; a later one is a repeat.
    void add(std::string_view id, SceneObject* object, std::uint32_t where) {
        entries_.push_back(Entry{.id = id, .object = object, .where = where, .hash = hash_of(id)});
    }

    // Null when no object has the id.
    SceneObject* find(std::string_view id) {
        index_added();
        if (slots_.empty()) return nullptr;
        const std::uint32_t slot = slots_[index_of(id, hash_of(id))];
        return slot == kFree ? nullptr : entries_[slot].object;
    }

    // The entries added since the last call whose id an earlier entry has, in the order they were added.
    std::vector<Entry> take_repeats() {
        index_added();
        handed_ = entries_.size();
        std::vector<Entry> repeats;
        repeats.swap(repeats_);
        return repeats;
    }

    std::size_t size() const { return entries_.size() - repeated_; }

private:
    static constexpr std::uint32_t kFree = ~std::uint32_t{0}; // a slot holds the number of its entry
    static constexpr std::size_t kSlotsPerId = 2;             // at most half full: probes stay short
    static constexpr std::size_t kFirstSlots = 16;

    static std::uint32_t hash_of(std::string_view id) {
        return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
    }

    // The slot holding id, or the free slot where it would go. The index is never full.
    std::size_t index_of(std::string_view id, std::uint32_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t e = slots_[i];
            if (e == kFree || (entries_[e].hash == hash && entries_[e].id == id)) return i;
        }
    }

    // Puts every entry added since the last index into it, growing it first if they would fill it past half.
    void index_added() {
        if (indexed_ == entries_.size()) return;
        if (entries_.size() * kSlotsPerId > slots_.size()) {
            std::size_t n = kFirstSlots;
            while (n < entries_.size() * kSlotsPerId) n *= 2; // a power of two: the probe wraps with a mask
            slots_.assign(n, kFree);
            indexed_ = 0;
            repeats_.clear();
            repeated_ = 0;
        }
        for (; indexed_ < entries_.size(); ++indexed_) {
            std::uint32_t& slot = slots_[index_of(entries_[indexed_].id, entries_[indexed_].hash)];
            if (slot == kFree) {
                slot = static_cast<std::uint32_t>(indexed_);
            } else {
                ++repeated_;
                if (indexed_ >= handed_) repeats_.push_back(entries_[indexed_]);
            }
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;
    std::size_t indexed_ = 0;    // entries in slots_
    std::vector<Entry> repeats_; // not handed out yet
    std::size_t repeated_ = 0;
    std::size_t handed_ = 0; // entries whose repeats have been handed out
};

} // namespace fieldops
