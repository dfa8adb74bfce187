#include "sequence/transforms.h"

#include <array>

namespace helixor {

std::u16string replaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to)
{
    if (from.empty())
        return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::u16string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::u16string replaceUnit(std::u16string_view text, char16_t from, char16_t to)
{
    std::u16string out(text.size(), u'\0');
    char16_t* o = out.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        o[i] = text[i] == from ? to : text[i];
    return out;
}

namespace {

// The IUPAC complement of the ASCII range; U and u complement by way of T and t.
constexpr std::array<char16_t, 128> complementTable = [] {
    std::array<char16_t, 128> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<char16_t>(i);
    const char* pairs = "ATTACGGCBVVBDHHDKMMKRYYRUA";
    for (const char* p = pairs; *p != '\0'; p += 2) {
        const auto in = static_cast<std::size_t>(p[0]);
        const auto out = static_cast<char16_t>(p[1]);
        t[in] = out;
        t[in + 32] = static_cast<char16_t>(out + 32);
    }
    return t;
}();

} // namespace

std::u16string Complement(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    char16_t* o = out.data();
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        o[i] = u < 128 ? complementTable[u] : u;
    }
    return out;
}

std::u16string reverseText(std::u16string_view text)
{
    const std::size_t n = text.size();
    std::u16string out(n, u'\0');
    char16_t* o = out.data();
    std::size_t i = n;
    std::size_t k = 0;
    while (i > 0) {
        const char16_t u = text[i - 1];
        // A low surrogate preceded by a high one is one character: keep the pair's order.
        if (u >= 0xDC00 && u <= 0xDFFF && i >= 2 && text[i - 2] >= 0xD800 &&
            text[i - 2] <= 0xDBFF) {
            o[k++] = text[i - 2];
            o[k++] = u;
            i -= 2;
            continue;
        }
        o[k++] = u == u'\r' ? u'\n' : u == u'\n' ? u'\r' : u;
        --i;
    }
    return out;
}

std::u16string replaceUWithT(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        out[i] = u == u'U' ? u'T' : u == u'u' ? u't' : u;
    }
    return out;
}

std::u16string replaceTWithU(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        out[i] = u == u'T' ? u'U' : u == u't' ? u'u' : u;
    }
    return out;
}

} // namespace helixor
