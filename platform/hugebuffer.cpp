/*
 * Allocates a HugeBlock's storage: requests of hugePagesWorthFrom bytes and more are rounded up to
 * whole huge pages, taken with huge-page alignment and advised for huge pages, while smaller ones
 * come from plain new. The destructor must free with the matching form of delete, which huge_
 * records.
 */
#include "platform/hugebuffer.h"

#include "platform/memory.h"

#include <new>

namespace {

constexpr std::align_val_t hugeAlignment{helixor::platform::hugePageBytes};

} // namespace

HugeBlock::HugeBlock(std::size_t bytes)
{
    using helixor::platform::hugePageBytes;
    if (bytes == 0)
        return;
    if (bytes >= helixor::platform::hugePagesWorthFrom) {
        // Rounds up to a multiple of hugePageBytes, so 5 MiB becomes 6 MiB, and bytes_ keeps the
        // rounded size.
        const std::size_t rounded = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
        data_ = ::operator new(rounded, hugeAlignment);
        bytes_ = rounded;
        huge_ = true;
        helixor::platform::preferHugePages(data_, rounded);
        return;
    }
    data_ = ::operator new(bytes);
    bytes_ = bytes;
}

HugeBlock::~HugeBlock()
{
    if (huge_)
        ::operator delete(data_, hugeAlignment);
    else if (data_)
        ::operator delete(data_);
}
