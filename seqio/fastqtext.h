#pragma once

// What may stand in a FASTQ record's sequence and quality lines, told a word of eight bytes at
// a time: the record reader and the command-line tool's chunk pipeline check the same rules.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace helixor::seqio {

namespace fastqdetail {

constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t highs = 0x8080808080808080ull;

// Nonzero when a byte of w is below n (n at most 0x80).
constexpr std::uint64_t anyBelow(std::uint64_t w, std::uint64_t n)
{
    return (w - ones * n) & ~w & highs;
}
// Nonzero when a byte of w is above n (n below 0x80), bytes from 0x80 up included.
constexpr std::uint64_t anyAbove(std::uint64_t w, std::uint64_t n)
{
    return ((w + ones * (127 - n)) | w) & highs;
}
constexpr std::uint64_t anyZero(std::uint64_t w)
{
    return (w - ones) & ~w & highs;
}
constexpr std::uint64_t anyBlank(std::uint64_t w)
{
    return anyZero(w ^ (ones * ' ')) | anyZero(w ^ (ones * '\t'));
}
constexpr std::uint64_t anyOutsideQuality(std::uint64_t w)
{
    return anyBelow(w, '!') | anyAbove(w, '~');
}

template <std::uint64_t (*Test)(std::uint64_t), bool (*TestByte)(unsigned char)>
bool anyByte(std::string_view s)
{
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t any = 0;
    for (; n >= 16; p += 16, n -= 16) {
        std::uint64_t w[2];
        std::memcpy(w, p, sizeof w);
        any |= Test(w[0]) | Test(w[1]);
    }
    if (any != 0)
        return true;
    for (; n > 0; --n, ++p) {
        if (TestByte(static_cast<unsigned char>(*p)))
            return true;
    }
    return false;
}

inline bool isBlankByte(unsigned char c)
{
    return c == ' ' || c == '\t';
}
inline bool isOutsideQualityByte(unsigned char c)
{
    return c < '!' || c > '~';
}

} // namespace fastqdetail

// Whether s holds a blank (space or tab), which a FASTQ sequence or quality line may hold only
// at its end.
inline bool hasBlank(std::string_view s)
{
    return fastqdetail::anyByte<fastqdetail::anyBlank, fastqdetail::isBlankByte>(s);
}

// Whether every byte of s may stand in a FASTQ quality: '!' to '~'.
inline bool isQualityText(std::string_view s)
{
    return !fastqdetail::anyByte<fastqdetail::anyOutsideQuality, fastqdetail::isOutsideQualityByte>(
        s);
}

// The first byte that may not stand in a FASTQ quality, or s.size().
inline std::size_t firstOutsideQuality(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && !fastqdetail::isOutsideQualityByte(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

} // namespace helixor::seqio
