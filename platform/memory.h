#pragma once

#include <cstddef>
#include <string>

// The platform's memory calls, all in memory.cpp behind one switch. Where the system offers no
// such call, each of them does nothing and says so.
namespace helixor::platform {

// The size of a huge page where the system has them (2 MiB on x86-64 and most ARM64 Linux
// systems), and the block size from which asking for them pays.
inline constexpr std::size_t hugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t hugePagesWorthFrom = 2 * hugePageBytes;

// Asks the system to back the whole huge pages inside a block with huge pages before the block
// is first written. A buffer of tens of megabytes otherwise spends more time in page faults
// than in the sequence work on it. Does nothing for blocks below hugePagesWorthFrom.
void preferHugePages(void* block, std::size_t bytes);

// Every whole-text command allocates a few buffers the size of the text and frees them again.
// With its default settings the C library hands blocks that large back to the system on free,
// so the next command pays a page fault for every 4 KiB of them, which on a ten-megabase text
// costs more than the command itself. This keeps blocks up to 512 MiB in the heap for reuse, at
// the price of the process keeping the memory of its largest text. Call it first in main(),
// before any thread starts. Returns whether the C library took the settings (false where it
// has no such settings).
bool keepLargeBlocksForReuse();

// Starts the program again, once, with the C library's heap asking for huge pages wherever it
// grows (glibc's malloc.hugetlb setting, read only at start-up). With a chromosome-sized text
// every whole-text command otherwise spends most of its time in page faults of fresh 4 KiB
// pages. Returns only where there is no such setting or the restart could not be made; call it
// first in main(), before anything else is set up.
void restartWithHugePageHeap(char** argv);
// The C library settings (GLIBC_TUNABLES) to start again with, given the present ones (null
// when unset): the huge-page setting added; empty where they already choose it either way.
std::string hugePageTunables(const char* current);

// The machine's physical memory in bytes; 0 where the system does not say.
unsigned long long physicalMemoryBytes();

} // namespace helixor::platform
