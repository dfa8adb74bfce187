#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace helixor::platform {

std::string hugePageTunables(const char* current)
{
    constexpr std::string_view setting = "glibc.malloc.hugetlb=1";
    if (current == nullptr || *current == '\0')
        return std::string(setting);
    if (std::strstr(current, "glibc.malloc.hugetlb") != nullptr)
        return {};
    return std::string(current) + ":" + std::string(setting);
}

} // namespace helixor::platform

// The one platform switch of the memory module. Note for whoever adds a branch: test only
// macros the compiler itself defines here (__linux__, _WIN32, __APPLE__); a C library's own
// macros such as __GLIBC__ exist only after one of its headers has been included, and a test
// of one before that silently takes the fallback.
#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace helixor::platform {

void preferHugePages(void* block, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    if (block == nullptr || bytes < hugePagesWorthFrom)
        return;
    // Only the whole huge pages inside the block: advice on a partial page is refused.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + hugePageBytes - 1) & ~(hugePageBytes - 1);
    const std::uintptr_t last = (start + bytes) & ~(hugePageBytes - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

bool keepLargeBlocksForReuse()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // glibc: blocks below the first threshold come from the heap instead of mappings of their
    // own; the heap's free top is given back only beyond the second. Setting either also turns
    // off glibc's own threshold adjustment, which would otherwise follow the sizes of the blocks
    // freed so far and keep some large blocks and not others.
    const bool mapped = ::mallopt(M_MMAP_THRESHOLD, 512 << 20) == 1;
    const bool trimmed = ::mallopt(M_TRIM_THRESHOLD, 1024 << 20) == 1;
    if (!mapped || !trimmed)
        return false;
    // The heap's first stretch of growth, asked for in huge pages before anything is written
    // there: the block is taken and freed at once, so the heap keeps it as its free top (below
    // the trim threshold) and carves the text-sized buffers of the first commands out of it.
    // Those then cost a fault per 2 MiB instead of per 4 KiB on first touch. Only address space
    // is taken; a page is made when it is first written.
    constexpr std::size_t headroom = std::size_t{256} << 20;
    if (void* block = std::malloc(headroom)) {
        preferHugePages(block, headroom);
        std::free(block);
    }
    return true;
#else
    return false; // a C library without these settings (musl)
#endif
}

void restartWithHugePageHeap(char** argv)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // glibc reads its tunables once, when the program starts: asking for the setting means
    // starting again with it in the environment. The mark keeps that to one restart, also
    // where the C library is too old to know the setting.
    constexpr const char* mark = "HELIXOR_HUGE_PAGE_HEAP";
    if (argv == nullptr || argv[0] == nullptr || std::getenv(mark) != nullptr)
        return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const std::string value = hugePageTunables(tunables);
    if (value.empty())
        return; // the user's own choice stands
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0 || ::setenv(mark, "1", 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Not restarted (no /proc, say): go on as it is, without the setting.
    if (tunables != nullptr)
        ::setenv("GLIBC_TUNABLES", tunables, 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

unsigned long long physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0
               ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(size)
               : 0;
}

} // namespace helixor::platform

#else

namespace helixor::platform {

void preferHugePages(void* block, std::size_t bytes)
{
    (void)block;
    (void)bytes;
}

bool keepLargeBlocksForReuse()
{
    return false;
}

void restartWithHugePageHeap(char** argv)
{
    (void)argv;
}

unsigned long long physicalMemoryBytes()
{
    return 0;
}

} // namespace helixor::platform

#endif
