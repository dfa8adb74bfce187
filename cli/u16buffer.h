#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

namespace helixor::cli {

// A growable run of UTF-16 units on malloc/realloc: large blocks grow by remapping pages
// rather than by copying, so a record of hundreds of megabytes is never held twice.
class U16Buffer {
public:
    U16Buffer() = default;
    ~U16Buffer() { std::free(data_); }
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
    void release()
    {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    void popBack() { --size_; }
    void push(char16_t u)
    {
        reserveMore(1);
        data_[size_++] = u;
    }
    // Room for `n` more units; returns where they go. Commit them with grow().
    char16_t* reserveMore(std::size_t n)
    {
        if (capacity_ - size_ < n) {
            std::size_t wanted = capacity_ + capacity_ / 2;
            if (wanted < size_ + n)
                wanted = size_ + n;
            if (wanted < 4096)
                wanted = 4096;
            void* grown = std::realloc(data_, wanted * sizeof(char16_t));
            if (grown == nullptr)
                throw std::bad_alloc();
            data_ = static_cast<char16_t*>(grown);
            capacity_ = wanted;
        }
        return data_ + size_;
    }
    void grow(std::size_t n) { size_ += n; }

private:
    char16_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace helixor::cli
