#pragma once

#include <cstddef>

namespace helixor::cli {

// Asks the system to back a large block with huge pages before it is first written. A record
// of tens of megabytes otherwise spends more time in page faults than in the sequence work.
// Does nothing for small blocks or where the system has no such request.
void preferHugePages(void* block, std::size_t bytes);

} // namespace helixor::cli
