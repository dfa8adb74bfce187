/*
 * Byte scans over UTF-8 text. An all-ASCII test and the search for the first high byte read eight
 * or thirty-two bytes at a time through memcpy. The UTF-16 length count uses the ASCII test as a
 * shortcut before counting byte by byte. The well-formedness check walks one encoded sequence at a
 * time.
 */
#include "seqio/utf8check.h"

#include <cstdint>
#include <cstring>

namespace helixor::seqio {

bool isAsciiBytes(std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // Every byte is ORed into one 64-bit word, so a top bit set in any byte survives in its own
    // lane, and the single mask at the end tests all eight lanes. memcpy reads the words from any
    // alignment.
    std::uint64_t any = 0;
    while (n >= 32) {
        std::uint64_t w[4];
        std::memcpy(w, p, sizeof w);
        any |= w[0] | w[1] | w[2] | w[3];
        p += 32;
        n -= 32;
    }
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        any |= w;
        p += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++p)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ull) == 0;
}

std::size_t firstNonAscii(std::string_view bytes)
{
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // Whole blocks are tested at once; the byte is only looked for inside the block that has it.
    for (; i + 32 <= n; i += 32) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) != 0)
            break;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return i;
    }
    return n;
}

std::size_t utf16Length(std::string_view utf8)
{
    if (isAsciiBytes(utf8))
        return utf8.size();
    // Each byte that is not a continuation byte (10xxxxxx) counts as one unit, and a lead byte of
    // F0 or above adds a second for the surrogate pair. For example, C3 A9 gives 1 and F0 9F 98 80
    // gives 2.
    std::size_t n = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0) != 0x80 ? 1 : 0;
        n += b >= 0xF0 ? 1 : 0; // a surrogate pair
    }
    return n;
}

std::size_t firstInvalidUtf8(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // len is the sequence length given by the lead byte, and lo..hi is the range allowed for
        // the second byte. C0, C1, F5..FF and a stray continuation byte can start nothing, so they
        // fail at once. For example, E0 80 80 is overlong: lo becomes A0, so the 80 is refused.
        std::size_t len = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0; // no overlong forms
            if (b == 0xED)
                hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (std::size_t k = 2; k < len; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return i;
        }
        i += len;
    }
    return n;
}

} // namespace helixor::seqio
