#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace fieldops {

class SceneObject;

// The objects of one document by id, for the loader's look-ups. One flat block of slots probed in a row: a
// large scene's ids cost one reserved block instead of a heap node each, and an insert or a look-up touches one
// or two neighbouring slots instead of walking a bucket's chain across the heap.
// The ids are views: the characters must outlive the table (they are the document's own strings).
class IdTable {
public:
    // Room for count ids without growing.
    void reserve(std::size_t count) {
        if (count * kSlotsPerId > slots_.size()) rebuild(count * kSlotsPerId);
    }

    // False when the id is taken already; the first object keeps it.
    bool try_emplace(std::string_view id, SceneObject* object) {
        reserve(size_ + 1);
        const std::uint64_t hash = hash_of(id);
        Slot& slot = slots_[index_of(id, hash)];
        if (slot.object != nullptr) return false;
        slot = Slot{.hash = hash, .id = id, .object = object};
        ++size_;
        return true;
    }

    // Null when no object has the id.
    SceneObject* find(std::string_view id) const {
        if (slots_.empty()) return nullptr;
        return slots_[index_of(id, hash_of(id))].object;
    }

    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view id;
        SceneObject* object = nullptr; // null: free
    };
    static constexpr std::size_t kSlotsPerId = 2; // at most half full: probes stay short
    static constexpr std::size_t kFirstSlots = 16;

    static std::uint64_t hash_of(std::string_view id) { return std::hash<std::string_view>{}(id); }

    // The slot holding id, or the free slot where it would go. The table is never full.
    std::size_t index_of(std::string_view id, std::uint64_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.object == nullptr || (s.hash == hash && s.id == id)) return i;
        }
    }

    void rebuild(std::size_t wanted) {
        std::size_t n = kFirstSlots;
        while (n < wanted) n *= 2; // a power of two: the probe wraps with a mask
        std::vector<Slot> old(n);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.object != nullptr) slots_[index_of(s.id, s.hash)] = s;
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

} // namespace fieldops
