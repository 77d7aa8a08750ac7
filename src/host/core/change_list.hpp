#pragma once

#include <cstdint>
#include <vector>

namespace fieldops {

// The things of one kind that changed since the list was last taken, each listed once. A thing keeps its place
// in the list in its Slot member (kNotListed while it is not on it), so that it leaves the list in constant
// time when it goes.
template <class T, std::uint32_t T::*Slot> class ChangeList {
public:
    static constexpr std::uint32_t kNotListed = ~0u;

    void note(T& t) {
        if (t.*Slot != kNotListed) return;
        t.*Slot = static_cast<std::uint32_t>(items_.size());
        items_.push_back(&t);
    }

    // The last one takes its place: the list's order means nothing.
    void forget(T& t) {
        if (t.*Slot == kNotListed) return;
        T* last = items_.back();
        items_[t.*Slot] = last;
        last->*Slot = t.*Slot;
        items_.pop_back();
        t.*Slot = kNotListed;
    }

    // Moves the list into out, which is cleared first, and returns the take's number, counting from 1.
    std::uint64_t take(std::vector<T*>& out) {
        out.clear();
        out.swap(items_); // the two lists trade their capacity: taking allocates nothing
        for (T* t : out) t->*Slot = kNotListed;
        return ++takes_;
    }

private:
    std::vector<T*> items_;
    std::uint64_t takes_ = 0;
};

} // namespace fieldops
