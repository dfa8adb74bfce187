#include "cli/u16buffer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace helixor::cli {

void U16Buffer::growTo(std::size_t units)
{
    std::size_t wanted = capacity_ + capacity_ / 2;
    if (wanted < units)
        wanted = units;
    if (wanted < (std::size_t{64} << 10))
        wanted = std::size_t{64} << 10;
#if defined(__linux__)
    // Whole huge pages once the buffer is that large: the kernel then places the mapping, and
    // moves it when it grows, on huge-page boundaries, so all of it can be backed by them.
    constexpr std::size_t hugeUnits = (std::size_t{2} << 20) / sizeof(char16_t);
    if (wanted >= hugeUnits)
        wanted = (wanted + hugeUnits - 1) / hugeUnits * hugeUnits;
#endif
    const std::size_t bytes = wanted * sizeof(char16_t);
#if defined(__linux__)
    void* grown = nullptr;
    if (data_ == nullptr) {
        grown = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // The whole mapping at once: a request on part of it would split it, and a split
        // mapping can no longer grow by remapping.
        if (grown != MAP_FAILED)
            ::madvise(grown, bytes, MADV_HUGEPAGE);
    } else {
        grown = ::mremap(data_, capacity_ * sizeof(char16_t), bytes, MREMAP_MAYMOVE);
    }
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
#else
    void* grown = std::realloc(data_, bytes);
    if (grown == nullptr)
        throw std::bad_alloc();
#endif
    data_ = static_cast<char16_t*>(grown);
    capacity_ = wanted;
}

void U16Buffer::release()
{
    if (data_ != nullptr) {
#if defined(__linux__)
        ::munmap(data_, capacity_ * sizeof(char16_t));
#else
        std::free(data_);
#endif
    }
    data_ = nullptr;
    size_ = capacity_ = 0;
}

} // namespace helixor::cli
