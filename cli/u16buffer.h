#pragma once

#include <cstddef>
#include <string_view>

namespace helixor::cli {

// A growable run of UTF-16 units for one record's text. On Linux it lives in its own mapping
// that grows by remapping pages rather than by copying, and asks for huge pages, so a record of
// hundreds of megabytes is neither held twice nor slowed down by page faults.
class U16Buffer {
public:
    U16Buffer() = default;
    ~U16Buffer() { release(); }
    U16Buffer(const U16Buffer&) = delete;
    U16Buffer& operator=(const U16Buffer&) = delete;

    char16_t* data() { return data_; }
    const char16_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::u16string_view view() const { return {data_, size_}; }
    char16_t back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }
    // Gives the memory back (after a very large record).
    void release();
    void popBack() { --size_; }
    void push(char16_t u)
    {
        if (size_ == capacity_)
            growTo(size_ + 1);
        data_[size_++] = u;
    }
    // Room for `n` more units; returns where they go. Commit them with grow().
    char16_t* reserveMore(std::size_t n)
    {
        if (capacity_ - size_ < n)
            growTo(size_ + n);
        return data_ + size_;
    }
    void grow(std::size_t n) { size_ += n; }

private:
    void growTo(std::size_t units);

    char16_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace helixor::cli
