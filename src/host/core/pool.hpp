#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace fieldops {

// Objects of one type that are made and freed often, side by side in blocks of their own. A walk over many of them
// in the order they were made reads memory in order, where one heap block each would put them among whatever else
// was allocated meanwhile. A freed place is reused first, the one freed last before the others.
template <class T, std::size_t kPerBlock = 256> class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    // Every object must have been released: the pool frees only its blocks.
    ~Pool() = default;

    template <class... Args> T* make(Args&&... args) {
        Slot* slot = free_;
        if (slot != nullptr) {
            free_ = slot->next;
        } else {
            if (used_in_last_ == kPerBlock) {
                // Left unwritten: each place is written first by what is made in it.
                blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kPerBlock));
                used_in_last_ = 0;
            }
            slot = &blocks_.back()[used_in_last_++];
        }
        try {
            T* made = ::new (static_cast<void*>(slot->storage)) T(std::forward<Args>(args)...);
            ++live_;
            return made;
        } catch (...) {
            slot->next = free_;
            free_ = slot;
            throw;
        }
    }

    // Destroys an object this pool made.
    void release(T* object) noexcept {
        object->~T();
        auto* slot = reinterpret_cast<Slot*>(object);
        slot->next = free_;
        free_ = slot;
        --live_;
    }

    std::size_t size() const { return live_; }

    // Gives the blocks back; every object must have been released.
    void clear() noexcept {
        blocks_.clear();
        free_ = nullptr;
        used_in_last_ = kPerBlock;
    }

private:
    union Slot {
        Slot* next;
        alignas(T) std::byte storage[sizeof(T)];
    };
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    Slot* free_ = nullptr;
    std::size_t used_in_last_ = kPerBlock;
    std::size_t live_ = 0;
};

} // namespace fieldops
