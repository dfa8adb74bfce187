#pragma once

#include <cstddef>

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

// The machine's physical memory in bytes; 0 where the system does not say.
unsigned long long physicalMemoryBytes();

} // namespace helixor::platform
