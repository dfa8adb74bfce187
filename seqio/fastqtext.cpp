/*
 * Checks which kinds of byte a FASTQ text holds: blanks, bytes outside the quality range '!' to
 * '~', bytes from 0x80 up and control bytes. The work is done 32 bytes at a time in Bytes32
 * vectors from sequence/vectorize.h, with byte-by-byte loops for short texts and tails. Each
 * public function only views its string_view as unsigned bytes and passes it to a private helper.
 * No state is kept between calls.
 */
#include "seqio/fastqtext.h"

#include "sequence/vectorize.h"

#include <cstring>

namespace helixor::seqio {
namespace {

using detail::Bytes32;

// Whether a byte passes `bad`: 32 bytes at a time through `badLanes`, the last 32 over the
// ones before where the length is not a multiple; a text shorter than that byte by byte.
template <typename Lanes, typename Byte>
[[gnu::always_inline]] inline bool anyByte(const unsigned char* p, std::size_t n, Lanes badLanes,
                                           Byte bad)
{
    if (n < 32) {
        for (std::size_t i = 0; i < n; ++i) {
            if (bad(p[i]))
                return true;
        }
        return false;
    }
    Bytes32 found = {};
    Bytes32 v;
    for (std::size_t i = 0; i + 32 <= n; i += 32) {
        std::memcpy(&v, p + i, sizeof v);
        found |= badLanes(v);
    }
    // The last 32 bytes are checked again, overlapping the loop's final blocks, so a tail shorter
    // than 32 needs no byte loop. For example, with n = 40 the loop covers 0 to 31 and this covers
    // 8 to 39. Bytes seen twice do no harm because results are only ORed.
    std::memcpy(&v, p + n - 32, sizeof v);
    found |= badLanes(v);
    return detail::anyLane(found);
}

HELIXOR_VECTORIZED bool anyBlank(const unsigned char* p, std::size_t n)
{
    return anyByte(
        p, n, [](Bytes32 v) { return reinterpret_cast<Bytes32>((v == ' ') | (v == '\t')); },
        [](unsigned char c) { return c == ' ' || c == '\t'; });
}

// A byte below '!' wraps round and is above '~' - '!' too.
HELIXOR_VECTORIZED bool anyOutsideQuality(const unsigned char* p, std::size_t n)
{
    // For example, ' ' (32) minus 33 wraps to 255, which is above 93 and so rejected, while '~'
    // gives exactly 93 and is accepted.
    return anyByte(
        p, n, [](Bytes32 v) { return reinterpret_cast<Bytes32>(v - '!' > '~' - '!'); },
        [](unsigned char c) { return static_cast<unsigned char>(c - '!') > '~' - '!'; });
}

[[gnu::always_inline]] inline Bytes32 controlLanes(Bytes32 v)
{
    return reinterpret_cast<Bytes32>((v < ' ') & ~((v == '\n') | (v == '\r'))) |
           reinterpret_cast<Bytes32>(v == 0x7F);
}

bool isControl(unsigned char c)
{
    return (c < ' ' && c != '\n' && c != '\r') || c == 0x7F;
}

HELIXOR_VECTORIZED ByteKinds kindsOf(const unsigned char* p, std::size_t n)
{
    Bytes32 high = {};
    Bytes32 controls = {};
    std::size_t i = 0;
    // Two vectors per round, 64 bytes in all. Fewer than 64 remaining bytes go to the byte loop
    // below.
    for (; i + 64 <= n; i += 64) {
        Bytes32 a;
        Bytes32 b;
        std::memcpy(&a, p + i, sizeof a);
        std::memcpy(&b, p + i + 32, sizeof b);
        high |= a | b;
        controls |= controlLanes(a) | controlLanes(b);
    }
    ByteKinds k;
    // Every byte was ORed into high, so a lane with its top bit set means some byte there was 0x80
    // or above.
    k.nonAscii = detail::anyLane(high & 0x80);
    k.controls = detail::anyLane(controls);
    for (; i < n; ++i) {
        k.nonAscii = k.nonAscii || p[i] >= 0x80;
        k.controls = k.controls || isControl(p[i]);
    }
    return k;
}

const unsigned char* bytesOf(std::string_view s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

bool hasBlank(std::string_view s)
{
    return anyBlank(bytesOf(s), s.size());
}

bool isQualityText(std::string_view s)
{
    return !anyOutsideQuality(bytesOf(s), s.size());
}

std::size_t firstOutsideQuality(std::string_view s)
{
    std::size_t i = 0;
    // The same wrap-round test as anyOutsideQuality, made byte by byte so it can stop at the first
    // failure. It gives 0 for an empty text.
    while (i < s.size() && static_cast<unsigned char>(s[i] - '!') <= '~' - '!')
        ++i;
    return i;
}

ByteKinds byteKindsOf(std::string_view s)
{
    return kindsOf(bytesOf(s), s.size());
}

} // namespace helixor::seqio
