/*
 * Converts sequence text between UTF-8 bytes and UTF-16 units. When SSE2 is available, a fast path
 * widens or narrows runs of ASCII in blocks of sixteen or eight, and a scalar path handles
 * everything else. Decoding is strict and stops at the first bad byte, reporting its index;
 * encoding turns an unpaired surrogate into U+FFFD. incompleteTail lets a block reader hold back a
 * partial sequence at a block's end, so decodeUtf8 never sees one split. The string wrappers size
 * their buffers for the worst case (one unit per byte, three bytes per unit) and then shrink them
 * to what was written.
 */
#include "cli/utf.h"

#include "sequence/utf16.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace helixor::cli {
namespace {

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Length of the sequence a lead byte starts, or 0 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char b)
{
    if (b < 0x80)
        return 1;
    // C0 and C1 are left out because a two-byte form built from them would encode a value below
    // 0x80, which is overlong.
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    // F5 to FF would start values above U+10FFFF, and 0x80 to 0xBF are continuation bytes, so all
    // of these return 0.
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::size_t decodeUtf8(const unsigned char* in, std::size_t n, char16_t* out, std::size_t& badIndex)
{
    std::size_t i = 0;
    char16_t* o = out;
    while (i < n) {
#if defined(__SSE2__)
        // Sequence text is nearly all ASCII: widen sixteen bytes at a time.
        while (i + 16 <= n) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            // The movemask gathers each byte's top bit; any set bit means a non-ASCII byte, and
            // the scalar path takes over from that block.
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            // Interleaving with zero bytes turns each byte into a little-endian UTF-16 unit; the
            // low half gives units 0 to 7 and the high half units 8 to 15.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
            i += 16;
            o += 16;
        }
        // Lines of sixty leave a tail of twelve: take eight of them at once as well.
        if (i + 8 <= n) {
            // Only eight bytes are loaded and the rest of the register is zero, so only the low
            // eight mask bits matter.
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
            if ((_mm_movemask_epi8(bytes) & 0xFF) == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                i += 8;
                o += 8;
                // Going back to the top lets the sixteen-byte loop try again before any byte is
                // taken singly.
                continue;
            }
        }
        // The blocks may have used up the whole input; without this check in[i] would be read past
        // the end.
        if (i >= n)
            break;
#endif
        const unsigned char b = in[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        const std::size_t len = sequenceLength(b);
        if (len == 0) {
            badIndex = i;
            // On failure, out may already hold units written for earlier bytes, and the caller
            // must ignore them.
            return std::string::npos;
        }
        for (std::size_t k = 1; k < len; ++k) {
            // A sequence cut off by the end of the input is bad at its lead byte: E2 82 as the
            // last two bytes sets badIndex to n - 2.
            if (i + k >= n || !isContinuation(in[i + k])) {
                badIndex = i;
                return std::string::npos;
            }
        }
        // len is at least 2 here, and the loop above has already checked that in[i + 1] exists.
        const unsigned char b1 = in[i + 1];
        if (len == 2) {
            *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (b1 & 0x3F));
        } else if (len == 3) {
            // E0 must not be overlong; ED must not encode a surrogate.
            if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F)) {
                badIndex = i;
                return std::string::npos;
            }
            *o++ =
                static_cast<char16_t>(((b & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (in[i + 2] & 0x3F));
        } else {
            // F0 with a second byte below 90 would be overlong (below U+10000), and F4 with one
            // above 8F would exceed U+10FFFF.
            if ((b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 > 0x8F)) {
                badIndex = i;
                return std::string::npos;
            }
            // Four bytes give a code point above U+FFFF, which takes a surrogate pair: two units
            // for four bytes, so no more than one unit per byte is written.
            const std::uint32_t cp = ((b & 0x07u) << 18) | ((b1 & 0x3Fu) << 12) |
                                     ((in[i + 2] & 0x3Fu) << 6) | (in[i + 3] & 0x3Fu);
            *o++ = highSurrogateOf(cp);
            *o++ = lowSurrogateOf(cp);
        }
        i += len;
    }
    return static_cast<std::size_t>(o - out);
}

bool decodeUtf8(std::string_view in, std::u16string& out)
{
    // One unit per byte is the most decoding can write, since every sequence of k bytes yields at
    // most k units.
    out.resize(in.size());
    std::size_t bad = 0;
    const std::size_t n =
        decodeUtf8(reinterpret_cast<const unsigned char*>(in.data()), in.size(), out.data(), bad);
    if (n == std::string::npos) {
        // The string is emptied on failure, so no partial result is kept.
        out.clear();
        return false;
    }
    out.resize(n);
    return true;
}

// Walks back over continuation bytes to the last lead byte; if that sequence needs more bytes than
// remain, they form the tail. For example, a buffer ending F0 9F 98 finds F0 at back 3, which
// needs 4 bytes, so 3 is returned. A complete E2 82 AC needs 3, not more than 3, so 0 is returned.
// An ASCII byte or an invalid lead byte also gives 0.
std::size_t incompleteTail(const unsigned char* in, std::size_t n)
{
    // Look back at most three bytes for the lead byte of the last sequence.
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char b = in[n - back];
        if (isContinuation(b))
            continue;
        const std::size_t len = sequenceLength(b);
        return len > back ? back : 0;
    }
    return 0;
}

std::size_t encodeUtf8(const char16_t* in, std::size_t n, char* out)
{
    std::size_t i = 0;
    char* o = out;
    while (i < n) {
#if defined(__SSE2__)
        while (i + 16 <= n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
            // The mask 0xFF80 (-128 as a 16-bit lane) applied to the OR of both vectors is zero in
            // every lane only when all sixteen units are below 0x80.
            const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(-128));
            // The compare sets two mask bits per 16-bit lane, so 0xFFFF means every lane compared
            // equal to zero.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
                break;
            // The saturating pack would clamp values, but every unit is below 0x80 here, so each
            // becomes its own byte.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
            i += 16;
            o += 16;
        }
        if (i + 8 <= n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i high = _mm_and_si128(a, _mm_set1_epi16(-128));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
                // a is packed with itself, and only the low eight bytes are stored.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, a));
                i += 8;
                o += 8;
                continue;
            }
        }
        if (i >= n)
            break;
#endif
        const char16_t u = in[i];
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
            ++i;
            continue;
        }
        std::uint32_t cp = u;
        std::size_t used = 1;
        // A high surrogate followed by a low one is combined into one code point and both units
        // are used; a surrogate at the end of the input or before any other unit stands alone.
        if (isHighSurrogate(u) && i + 1 < n && isLowSurrogate(in[i + 1])) {
            cp = codePointOf(u, in[i + 1]);
            used = 2;
        } else if (isSurrogate(u)) {
            // U+FFFD is below 0x10000, so it goes through the three-byte branch.
            cp = 0xFFFD;
        }
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        i += used;
    }
    return static_cast<std::size_t>(o - out);
}

std::string toUtf8(std::u16string_view text)
{
    // Three bytes per unit is the most: a unit in the basic plane takes at most three bytes, and a
    // surrogate pair takes four bytes for two units.
    std::string out(text.size() * 3, '\0');
    out.resize(encodeUtf8(text.data(), text.size(), out.data()));
    return out;
}

} // namespace helixor::cli
