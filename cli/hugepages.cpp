/*
 * On Linux only, advises the kernel to back the 2 MiB-aligned middle of a block of at least 4 MiB
 * with huge pages.
 */
#include "cli/hugepages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace helixor::cli {
namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t worthIt = std::size_t{4} << 20;

} // namespace

void preferHugePages(void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (block == nullptr || bytes < worthIt)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // The start rounds up and the end rounds down to a 2 MiB boundary, since only whole huge pages
    // inside the block are advised.
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(hugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace helixor::cli
