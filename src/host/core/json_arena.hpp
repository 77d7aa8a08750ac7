#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace fieldops {

// Memory for the values of one document while it is read: a few large blocks handed out in a row, so that a
// scene's values sit in the order they were written instead of one heap block each wherever the heap had room.
// What it handed out is given back all at once, when the arena goes.
class JsonArena {
public:
    JsonArena() = default;
    JsonArena(const JsonArena&) = delete;
    JsonArena& operator=(const JsonArena&) = delete;
    JsonArena(JsonArena&&) noexcept = default;
    JsonArena& operator=(JsonArena&&) noexcept = default;
    ~JsonArena() = default;

    void* allocate(std::size_t bytes);
    bool owns(const void* p) const;

private:
    struct Block {
        std::unique_ptr<std::byte[]> data;
        std::size_t size = 0;
    };
    std::vector<Block> blocks_;
    std::size_t used_ = 0; // in the last block
};

// While one lives, JSON values made on this thread take their memory from the arena, and memory of the arena
// given back is ignored (the arena frees it whole); other memory still goes back to the heap.
class JsonArenaScope {
public:
    explicit JsonArenaScope(JsonArena* arena);
    ~JsonArenaScope();
    JsonArenaScope(const JsonArenaScope&) = delete;
    JsonArenaScope& operator=(const JsonArenaScope&) = delete;

private:
    JsonArena* previous_;
};

namespace detail {
void* json_allocate(std::size_t bytes);
void json_deallocate(void* p) noexcept;
} // namespace detail

// The allocator of every JSON value: the heap, or the arena of the scope around it.
template <class T> struct JsonAllocator {
    using value_type = T;

    JsonAllocator() = default;
    template <class U> JsonAllocator(const JsonAllocator<U>&) noexcept {} // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(detail::json_allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { detail::json_deallocate(p); }

    // Any two may free each other's memory: where it came from is told by its address.
    template <class U> bool operator==(const JsonAllocator<U>&) const noexcept { return true; }
};

} // namespace fieldops
