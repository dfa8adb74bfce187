#pragma once

// Every whole-text command allocates a few buffers the size of the text and frees them again.
// With its default settings glibc hands blocks that large back to the system on free, so the
// next command pays a page fault for every 4 KiB of them, which on a ten-megabase text costs
// more than the command itself. This keeps blocks up to 512 MiB in the heap for reuse, at the
// price of the process keeping the memory of its largest text. Other C libraries: nothing.
void keepLargeBlocksForReuse();
