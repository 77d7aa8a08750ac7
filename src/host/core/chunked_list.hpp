#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace fieldops {

// A list that grows in chunks of a fixed size instead of moving into one ever larger block: appending never
// copies what is there, elements stay where they are, and a list of millions is many blocks of a size the heap
// keeps for reuse rather than one the system maps afresh (and faults in page by page) on every load.
template <class T, std::size_t kChunkShift = 12> class ChunkedList {
public:
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkShift;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }
    T& back() { return (*this)[size_ - 1]; }

    void push_back(const T& value) {
        if ((size_ & (kChunkSize - 1)) == 0 && size_ >> kChunkShift == chunks_.size())
            chunks_.push_back(std::make_unique<T[]>(kChunkSize));
        (*this)[size_++] = value;
    }

    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

} // namespace fieldops
