/*
 * Case mapping of UTF-16 and byte text, one unit to one unit, so lengths and offsets never change.
 * ASCII letters are mapped by arithmetic. Other units go through ICU's simple mappings via
 * fromIcu. The UTF-16 functions split the text into blocks and send each all-ASCII block through a
 * vectorised template kernel and any other block through the per-unit functions. The byte
 * functions run the same kernels over the whole input.
 */
#include "sequence/casemap.h"

#include "sequence/bytes.h"
#include "sequence/utf16.h"
#include "sequence/vectorize.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace helixor {
namespace {

// One unit to one unit: a mapping that leaves the BMP or lands on a surrogate is refused.
char16_t fromIcu(char16_t original, UChar32 mapped)
{
    if (mapped < 0 || mapped > 0xFFFF || isSurrogate(static_cast<char16_t>(mapped)))
        return original;
    return static_cast<char16_t>(mapped);
}

} // namespace

char16_t lowerUnit(char16_t u)
{
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u;
    // Each surrogate is returned unchanged, because a pair is seen one half at a time and its
    // character's case is never mapped here.
    if (isSurrogate(u))
        return u;
    return fromIcu(u, u_tolower(u));
}

char16_t upperUnit(char16_t u)
{
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
    if (isSurrogate(u))
        return u;
    return fromIcu(u, u_toupper(u));
}

namespace {

HELIXOR_VECTORIZED bool isAsciiBlock(const char16_t* p, std::size_t n)
{
    // ORing every unit leaves a value below 0x80 only if each unit is, and there is no early exit
    // inside a block.
    char16_t any = 0;
    for (std::size_t i = 0; i < n; ++i)
        any = static_cast<char16_t>(any | p[i]);
    return any < 0x80;
}

// The ASCII mappings, written once for UTF-16 units and bytes. Lane<Unit> is unsigned, so a
// unit below 'A' wraps round and fails the range test.
template <typename Unit>
HELIXOR_VECTORIZED void lowerAscii(const Unit* in, Unit* out, std::size_t n)
{
    using L = detail::Lane<Unit>;
    for (std::size_t i = 0; i < n; ++i) {
        const L u = static_cast<L>(in[i]);
        // For example, 'Q' gives 16, which is below 26, so 32 is added to make 'q'; '[' gives 26
        // and is kept. A byte at or above 0x80 never passes the test, so the byte forms copy it
        // unchanged.
        out[i] = static_cast<Unit>(u + (static_cast<L>(u - 'A') < 26 ? 32 : 0));
    }
}

template <typename Unit>
HELIXOR_VECTORIZED void upperAscii(const Unit* in, Unit* out, std::size_t n)
{
    using L = detail::Lane<Unit>;
    for (std::size_t i = 0; i < n; ++i) {
        const L u = static_cast<L>(in[i]);
        out[i] = static_cast<Unit>(u - (static_cast<L>(u - 'a') < 26 ? 32 : 0));
    }
}

template <typename Unit>
HELIXOR_VECTORIZED void invertAscii(const Unit* in, Unit* out, std::size_t n)
{
    using L = detail::Lane<Unit>;
    for (std::size_t i = 0; i < n; ++i) {
        const L u = static_cast<L>(in[i]);
        // u | 0x20 maps upper case onto lower case, so one range test finds letters of both cases,
        // and XOR with 0x20 then flips the case bit: 0x61 'a' becomes 0x41 'A' and back.
        const bool letter = static_cast<L>((u | 0x20) - 'a') < 26;
        out[i] = static_cast<Unit>(u ^ (letter ? 0x20 : 0));
    }
}

char16_t invertUnit(char16_t u)
{
    // A unit that lowering changes gets its lower form; any other is upper-cased, which leaves a
    // caseless unit as it is.
    const char16_t lower = lowerUnit(u);
    return lower != u ? lower : upperUnit(u);
}

// Blocks of plain ASCII go through the vectorised kernel, any other block unit by unit; `o`
// may be `in`.
void mapBlocksInto(const char16_t* in, char16_t* o, std::size_t n,
                   void (*ascii)(const char16_t*, char16_t*, std::size_t),
                   char16_t (*unit)(char16_t))
{
    // Testing each block separately sends only the block holding a non-ASCII unit down the
    // per-unit path. Working in place is possible because each output unit depends only on the
    // input unit at the same index.
    for (std::size_t at = 0; at < n; at += detail::blockUnits) {
        const std::size_t len = std::min(detail::blockUnits, n - at);
        if (isAsciiBlock(in + at, len)) {
            ascii(in + at, o + at, len);
        } else {
            for (std::size_t i = at; i < at + len; ++i)
                o[i] = unit(in[i]);
        }
    }
}

std::u16string mapBlocks(std::u16string_view text,
                         void (*ascii)(const char16_t*, char16_t*, std::size_t),
                         char16_t (*unit)(char16_t))
{
    // The output is sized to the input, since every mapping gives one unit for one unit.
    std::u16string out(text.size(), u'\0');
    mapBlocksInto(text.data(), out.data(), text.size(), ascii, unit);
    return out;
}

} // namespace

std::u16string lowerCase(std::u16string_view text)
{
    return mapBlocks(text, lowerAscii<char16_t>, lowerUnit);
}

std::u16string upperCase(std::u16string_view text)
{
    return mapBlocks(text, upperAscii<char16_t>, upperUnit);
}

std::u16string invertCase(std::u16string_view text)
{
    return mapBlocks(text, invertAscii<char16_t>, invertUnit);
}

void lowerCaseInPlace(char16_t* text, std::size_t n)
{
    mapBlocksInto(text, text, n, lowerAscii<char16_t>, lowerUnit);
}

void upperCaseInPlace(char16_t* text, std::size_t n)
{
    mapBlocksInto(text, text, n, upperAscii<char16_t>, upperUnit);
}

void invertCaseInPlace(char16_t* text, std::size_t n)
{
    mapBlocksInto(text, text, n, invertAscii<char16_t>, invertUnit);
}

namespace {

HELIXOR_VECTORIZED bool isAsciiBytes(const char* p, std::size_t n)
{
    // Unsigned bytes ORed together: the top bit survives if any byte has it. Blocks of 4096 let
    // a long text that fails early stop early.
    std::size_t at = 0;
    while (at < n) {
        const std::size_t end = std::min(n, at + 4096);
        unsigned char any = 0;
        for (std::size_t i = at; i < end; ++i)
            any = static_cast<unsigned char>(any | static_cast<unsigned char>(p[i]));
        if (any >= 0x80)
            return false;
        at = end;
    }
    return true;
}

template <typename F> std::string intoString(std::string_view ascii, F kernel)
{
    // The kernel writes all ascii.size() bytes, so the zero fill is fully overwritten.
    std::string out(ascii.size(), '\0');
    kernel(ascii.data(), out.data(), ascii.size());
    return out;
}

} // namespace

bool isAscii(std::string_view text)
{
    return isAsciiBytes(text.data(), text.size());
}

std::string lowerCase(std::string_view ascii)
{
    return intoString(ascii, lowerAscii<char>);
}

void lowerCase(std::string_view ascii, char* out)
{
    // With out equal to ascii.data(), the work is done in place, since each byte is read before
    // its own index is written.
    lowerAscii(ascii.data(), out, ascii.size());
}

std::string upperCase(std::string_view ascii)
{
    return intoString(ascii, upperAscii<char>);
}

void upperCase(std::string_view ascii, char* out)
{
    upperAscii(ascii.data(), out, ascii.size());
}

std::string invertCase(std::string_view ascii)
{
    return intoString(ascii, invertAscii<char>);
}

void invertCase(std::string_view ascii, char* out)
{
    invertAscii(ascii.data(), out, ascii.size());
}

} // namespace helixor
