// Global allocation for the tool's executable: the library's results are std::u16string,
// allocated through operator new, and the large ones should get huge pages too.

#include "cli/hugepages.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t bytes)
{
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    helixor::cli::preferHugePages(block, bytes);
    return block;
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
