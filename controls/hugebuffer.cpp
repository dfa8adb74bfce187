/*
 * Allocates one raw memory block; on Linux, blocks of at least two huge pages come from
 * huge-page-aligned memory marked for transparent huge pages, and everything else comes from
 * operator new. huge_ records which route was used so the destructor frees it the same way.
 */
#include "controls/hugebuffer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;

} // namespace

HugeBlock::HugeBlock(std::size_t bytes)
{
    if (bytes == 0)
        return;
#if defined(__linux__)
    if (bytes >= 2 * hugePage) {
        // Rounds up to whole pages, because aligned_alloc wants a size that is a multiple of the
        // alignment: 5 MiB becomes 6 MiB.
        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        void* p = std::aligned_alloc(hugePage, rounded);
        if (!p)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);
        data_ = p;
        bytes_ = rounded;
        huge_ = true;
        return;
    }
#endif
    data_ = ::operator new(bytes);
    bytes_ = bytes;
}

HugeBlock::~HugeBlock()
{
    if (huge_)
        std::free(data_);
    else if (data_)
        ::operator delete(data_);
}
