#include "seqio/rangereader.h"

#include <algorithm>
#include <cstring>

namespace helixor::seqio {
namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes a UTF-8 character takes, from its first byte.
std::size_t characterLength(char lead)
{
    const auto c = static_cast<unsigned char>(lead);
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// Drops CR and LF from p[0, n) in place; returns the length left.
std::size_t dropLineBreaks(char* p, std::size_t n)
{
    if (std::memchr(p, '\r', n) == nullptr) {
        // LF only, the usual case: move whole lines at a time.
        std::size_t k = 0;
        std::size_t i = 0;
        while (i < n) {
            const void* lf = std::memchr(p + i, '\n', n - i);
            const std::size_t e =
                lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : n;
            if (k != i)
                std::memmove(p + k, p + i, e - i);
            k += e - i;
            i = e + 1;
        }
        return k;
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        p[k] = c;
        k += c != '\r' && c != '\n' ? 1 : 0;
    }
    return k;
}

} // namespace

RangeReader::RangeReader(const ByteSource& input, unsigned long long begin, unsigned long long end,
                         Direction direction, std::size_t blockBytes)
    : input_(input), begin_(begin), end_(std::max(begin, end)), direction_(direction),
      blockBytes_(std::max<std::size_t>(blockBytes, 8))
{
}

bool RangeReader::next(std::string& block)
{
    block.clear();
    if (begin_ == end_)
        return false;
    const std::size_t n =
        static_cast<std::size_t>(std::min<unsigned long long>(blockBytes_, end_ - begin_));
    const unsigned long long from = direction_ == Direction::Forward ? begin_ : end_ - n;
    block.resize(n);
    char* p = block.data();
    if (input_.readAt(from, p, n) != n)
        input_.fail("the file became shorter while it was read");
    std::size_t start = 0;
    std::size_t stop = n;
    if (direction_ == Direction::Forward) {
        if (from + n < end_) {
            // Leave a character cut by the block's end to the next block.
            std::size_t j = n;
            while (j > 0 && n - j < 3 && isContinuation(p[j - 1]))
                --j;
            if (j > 0 && n - (j - 1) < characterLength(p[j - 1]))
                stop = j - 1;
            if (stop == 0)
                stop = n; // not UTF-8 after all: the reader checked it, so only on a changed file
        }
        begin_ += stop;
    } else {
        if (from > begin_) {
            // Leave the end of a character begun before the block to the block before it.
            while (start < n && start < 3 && isContinuation(p[start]))
                ++start;
            if (start == n)
                start = 0;
        }
        end_ -= n - start;
    }
    if (start > 0)
        std::memmove(p, p + start, stop - start);
    block.resize(dropLineBreaks(p, stop - start));
    return true;
}

} // namespace helixor::seqio
