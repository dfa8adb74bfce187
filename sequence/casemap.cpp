#include "sequence/casemap.h"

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

// ASCII is mapped inline, which the compiler vectorises; other units go through ICU.
template <char16_t First, char16_t Last, int Delta, char16_t (*Slow)(char16_t)>
std::u16string mapCase(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    const char16_t* in = text.data();
    char16_t* o = out.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            const bool hit =
                static_cast<char16_t>(u - First) <= static_cast<char16_t>(Last - First);
            o[i] = static_cast<char16_t>(u + (hit ? Delta : 0));
        } else {
            o[i] = Slow(u);
        }
    }
    return out;
}

} // namespace

std::u16string lowerCase(std::u16string_view text)
{
    return mapCase<u'A', u'Z', 32, lowerUnit>(text);
}

std::u16string upperCase(std::u16string_view text)
{
    return mapCase<u'a', u'z', -32, upperUnit>(text);
}

std::u16string invertCase(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                out[i] = static_cast<char16_t>(u + 32);
            else if (u >= u'a' && u <= u'z')
                out[i] = static_cast<char16_t>(u - 32);
            else
                out[i] = u;
            continue;
        }
        const char16_t lower = lowerUnit(u);
        out[i] = lower != u ? lower : upperUnit(u);
    }
    return out;
}

} // namespace helixor
