#include "platform/hugebuffer.h"
#include "platform/memory.h"
#include "tests/support/sanitizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using helixor::platform::hugePageBytes;

TEST(HugeArray, LargeArraysStartOnAHugePageAndRoundUpToWholePages)
{
    const std::size_t count = 3 * hugePageBytes / sizeof(char16_t) + 5;
    HugeArray<char16_t> a(count);
    ASSERT_NE(a.data(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % hugePageBytes, 0u);
    EXPECT_EQ(a.size(), count);
    EXPECT_EQ(a.memoryBytes(), 4 * hugePageBytes);
    a[count - 1] = u'x'; // the last unit is writable
    EXPECT_EQ(a[count - 1], u'x');
}

TEST(HugeArray, SmallAndEmptyArraysTakeWhatTheyNeed)
{
    HugeArray<std::int64_t> empty(0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.memoryBytes(), 0u);
    HugeArray<std::int64_t> small(10);
    EXPECT_EQ(small.memoryBytes(), 80u);
}

TEST(HugeArray, MovesHandOverTheBlock)
{
    HugeArray<char16_t> a(2 * hugePageBytes);
    char16_t* block = a.data();
    HugeArray<char16_t> b(std::move(a));
    EXPECT_EQ(b.data(), block);
    a = std::move(b);
    EXPECT_EQ(a.data(), block);
    a = HugeArray<char16_t>(3);
    EXPECT_NE(a.data(), block);
}

TEST(PreferHugePages, TakesAnyBlock)
{
    // Unaligned, too small, or holding no whole huge page: nothing to ask for, nothing breaks.
    static char small[64];
    helixor::platform::preferHugePages(small, sizeof small);
    helixor::platform::preferHugePages(nullptr, 8 * hugePageBytes);
    void* block = std::malloc(5 * hugePageBytes);
    ASSERT_NE(block, nullptr);
    helixor::platform::preferHugePages(static_cast<char*>(block) + 1, 5 * hugePageBytes - 1);
    std::memset(block, 1, 5 * hugePageBytes);
    std::free(block);
}

// The setting the program starts again with: added to the user's others, never over a choice
// of the user's own.
TEST(RestartWithHugePageHeap, AddsTheSettingToTheUsersOwn)
{
    using helixor::platform::hugePageTunables;
    EXPECT_EQ(hugePageTunables(nullptr), "glibc.malloc.hugetlb=1");
    EXPECT_EQ(hugePageTunables(""), "glibc.malloc.hugetlb=1");
    EXPECT_EQ(hugePageTunables("glibc.malloc.arena_max=2"),
              "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1");
    EXPECT_EQ(hugePageTunables("glibc.malloc.hugetlb=0"), "");
    EXPECT_EQ(hugePageTunables("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2"), "");
}

#if defined(__GLIBC__)
// The settings must reach the C library: a text-sized block then comes from the heap, not from
// a mapping of its own that free() would hand back to the system.
TEST(KeepLargeBlocksForReuse, TextSizedBlocksComeFromTheHeap)
{
    if (underAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer brings its own allocator, which takes no settings";
    ASSERT_TRUE(helixor::platform::keepLargeBlocksForReuse());
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(std::size_t{40} << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    std::free(block);
}
#endif

} // namespace
