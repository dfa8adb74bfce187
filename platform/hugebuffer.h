#pragma once

#include <cstddef>
#include <utility>

// Uninitialised storage for plain values. Large blocks are asked for in huge pages where the
// system offers them: on a machine where each fresh 4 KiB page costs a fault, the first touch
// of a genome's worth of text or index otherwise costs more than all the work done on it.
// Blocks of 4 MiB and more are aligned to the huge-page size and handed to
// helixor::platform::preferHugePages; smaller blocks are plain new.
class HugeBlock {
public:
    HugeBlock() = default;
    explicit HugeBlock(std::size_t bytes);
    HugeBlock(HugeBlock&& other) noexcept { swap(other); }
    HugeBlock& operator=(HugeBlock&& other) noexcept
    {
        HugeBlock(std::move(other)).swap(*this);
        return *this;
    }
    HugeBlock(const HugeBlock&) = delete;
    HugeBlock& operator=(const HugeBlock&) = delete;
    ~HugeBlock();

    void* data() const { return data_; }
    std::size_t bytes() const { return bytes_; }

private:
    void swap(HugeBlock& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(bytes_, other.bytes_);
        std::swap(huge_, other.huge_);
    }

    void* data_ = nullptr;
    std::size_t bytes_ = 0;
    bool huge_ = false;
};

template <typename T> class HugeArray {
public:
    HugeArray() = default;
    explicit HugeArray(std::size_t count) : block_(count * sizeof(T)), count_(count) {}

    T* data() const { return static_cast<T*>(block_.data()); }
    T& operator[](std::size_t i) const { return data()[i]; }
    std::size_t size() const { return count_; }
    std::size_t memoryBytes() const { return block_.bytes(); }

private:
    HugeBlock block_;
    std::size_t count_ = 0;
};
