/*
 * Raises glibc's mmap and trim thresholds; other C libraries compile nothing.
 */
#include "app/memorytuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepLargeBlocksForReuse()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1024 << 20);
#endif
}
