#pragma once

namespace helixor::cli {

// Keeps freed heap memory for reuse rather than handing it back to the system at once: the
// tool frees and allocates record-sized blocks all the time, and returning them page by page
// cost more than the sequence work on short records. Does nothing where the C library has no
// such setting.
void keepFreedHeapMemory();

} // namespace helixor::cli
