#include "sequence/casemap.h"

#include "sequence/vectorize.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace helixor {
namespace {

bool isSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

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
    char16_t any = 0;
    for (std::size_t i = 0; i < n; ++i)
        any = static_cast<char16_t>(any | p[i]);
    return any < 0x80;
}

HELIXOR_VECTORIZED void lowerAscii(const char16_t* in, char16_t* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        out[i] = static_cast<char16_t>(u + (static_cast<char16_t>(u - u'A') < 26 ? 32 : 0));
    }
}

HELIXOR_VECTORIZED void upperAscii(const char16_t* in, char16_t* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        out[i] = static_cast<char16_t>(u - (static_cast<char16_t>(u - u'a') < 26 ? 32 : 0));
    }
}

HELIXOR_VECTORIZED void invertAscii(const char16_t* in, char16_t* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        const bool letter = static_cast<char16_t>((u | 0x20) - u'a') < 26;
        out[i] = static_cast<char16_t>(u ^ (letter ? 0x20 : 0));
    }
}

char16_t invertUnit(char16_t u)
{
    const char16_t lower = lowerUnit(u);
    return lower != u ? lower : upperUnit(u);
}

// Blocks of plain ASCII go through the vectorised kernel, any other block unit by unit.
std::u16string mapBlocks(std::u16string_view text,
                         void (*ascii)(const char16_t*, char16_t*, std::size_t),
                         char16_t (*unit)(char16_t))
{
    const std::size_t n = text.size();
    std::u16string out(n, u'\0');
    const char16_t* in = text.data();
    char16_t* o = out.data();
    for (std::size_t at = 0; at < n; at += detail::blockUnits) {
        const std::size_t len = std::min(detail::blockUnits, n - at);
        if (isAsciiBlock(in + at, len)) {
            ascii(in + at, o + at, len);
        } else {
            for (std::size_t i = at; i < at + len; ++i)
                o[i] = unit(in[i]);
        }
    }
    return out;
}

} // namespace

std::u16string lowerCase(std::u16string_view text)
{
    return mapBlocks(text, lowerAscii, lowerUnit);
}

std::u16string upperCase(std::u16string_view text)
{
    return mapBlocks(text, upperAscii, upperUnit);
}

std::u16string invertCase(std::u16string_view text)
{
    return mapBlocks(text, invertAscii, invertUnit);
}

} // namespace helixor
