/*
 * Raises glibc's trim, top-pad and mmap thresholds so that freed blocks stay with the process;
 * elsewhere it does nothing.
 */
#include "cli/heaptuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace helixor::cli {

void keepFreedHeapMemory()
{
#if defined(__GLIBC__)
    constexpr int keep = 64 << 20;
    mallopt(M_TRIM_THRESHOLD, keep);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, keep);
#endif
}

} // namespace helixor::cli
