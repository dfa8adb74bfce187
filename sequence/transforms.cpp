#include "sequence/transforms.h"

#include "sequence/vectorize.h"

#include <cstdint>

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

// The IUPAC complement without a table lookup, so that it vectorises: each letter is matched
// with its case bit cleared and the case bit is put back. U and u complement by way of T and t.
template <typename V> [[gnu::always_inline]] inline V complementOf(V u)
{
    const V up = u & 0xFFDF;
    const V lc = u & 0x20;
    V r = u;
    // std::uint16_t, not char16_t: clang 14 crashes on a char16_t scalar beside a GNU vector.
    const auto pick = [&](std::uint16_t from, std::uint16_t to) { r = up == from ? (lc | to) : r; };
    pick(u'A', u'T');
    pick(u'T', u'A');
    pick(u'U', u'A');
    pick(u'C', u'G');
    pick(u'G', u'C');
    pick(u'B', u'V');
    pick(u'V', u'B');
    pick(u'D', u'H');
    pick(u'H', u'D');
    pick(u'K', u'M');
    pick(u'M', u'K');
    pick(u'R', u'Y');
    pick(u'Y', u'R');
    return r;
}

HELIXOR_VECTORIZED void complementKernel(const char16_t* in, char16_t* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + detail::vectorUnits <= n; i += detail::vectorUnits)
        detail::storeUnits(out + i, complementOf(detail::loadUnits(in + i)));
    for (; i < n; ++i)
        out[i] = static_cast<char16_t>(complementOf<unsigned>(in[i]));
}

HELIXOR_VECTORIZED bool hasSurrogate(const char16_t* p, std::size_t n)
{
    using detail::Units16;
    Units16 any{};
    std::size_t i = 0;
    for (; i + detail::vectorUnits <= n; i += detail::vectorUnits)
        any |= reinterpret_cast<Units16>((detail::loadUnits(p + i) & 0xF800) == 0xD800);
    unsigned tail = 0;
    for (; i < n; ++i)
        tail |= (p[i] & 0xF800) == 0xD800 ? 1u : 0u;
    for (std::size_t lane = 0; lane < detail::vectorUnits; ++lane)
        tail |= any[lane];
    return tail != 0;
}

[[gnu::always_inline]] inline detail::Units16 swapCrLf(detail::Units16 v)
{
    return v == '\r' ? '\n' : (v == '\n' ? '\r' : v);
}

// Reverses in[0, n) into out with CR and LF exchanged, and complemented when asked; the range
// holds no surrogate.
template <bool Complemented>
HELIXOR_VECTORIZED void reversePlain(const char16_t* in, char16_t* out, std::size_t n)
{
    using detail::Units16;
    std::size_t k = 0;
    for (; k + detail::vectorUnits <= n; k += detail::vectorUnits) {
        const Units16 v = detail::loadUnits(in + n - k - detail::vectorUnits);
#if defined(__clang__)
        const Units16 reversed =
            __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
#else
        constexpr Units16 backwards = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        const Units16 reversed = __builtin_shuffle(v, backwards);
#endif
        if constexpr (Complemented)
            detail::storeUnits(out + k, complementOf(swapCrLf(reversed)));
        else
            detail::storeUnits(out + k, swapCrLf(reversed));
    }
    for (; k < n; ++k) {
        const char16_t u = in[n - 1 - k];
        const char16_t r = u == u'\r' ? u'\n' : u == u'\n' ? u'\r' : u;
        out[k] = Complemented ? static_cast<char16_t>(complementOf<unsigned>(r)) : r;
    }
}

// The reversal with surrogate pairs kept in order, optionally complemented on the way.
template <bool Complemented> std::u16string reverseUnits(std::u16string_view text)
{
    const std::size_t n = text.size();
    std::u16string out(n, u'\0');
    char16_t* o = out.data();
    const auto put = [&](char16_t u) {
        o[0] = Complemented ? static_cast<char16_t>(complementOf<unsigned>(u)) : u;
        ++o;
    };
    std::size_t i = n; // units [0, i) are still to be written
    while (i > 0) {
        const std::size_t blockStart = i > detail::blockUnits ? i - detail::blockUnits : 0;
        if (!hasSurrogate(text.data() + blockStart, i - blockStart)) {
            // No pair can straddle a range without surrogates.
            reversePlain<Complemented>(text.data() + blockStart, o, i - blockStart);
            o += i - blockStart;
            i = blockStart;
            continue;
        }
        while (i > blockStart) {
            const char16_t u = text[i - 1];
            // A low surrogate preceded by a high one is one character: keep the pair's order.
            if (u >= 0xDC00 && u <= 0xDFFF && i >= 2 && text[i - 2] >= 0xD800 &&
                text[i - 2] <= 0xDBFF) {
                put(text[i - 2]);
                put(u);
                i -= 2;
                continue;
            }
            put(u == u'\r' ? u'\n' : u == u'\n' ? u'\r' : u);
            --i;
        }
    }
    return out;
}

template <char16_t From, char16_t To>
HELIXOR_VECTORIZED void exchangeKernel(const char16_t* in, char16_t* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = in[i];
        out[i] = u == From ? To : u == From + 32 ? static_cast<char16_t>(To + 32) : u;
    }
}

} // namespace

std::u16string Complement(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    complementKernel(text.data(), out.data(), text.size());
    return out;
}

std::u16string reverseText(std::u16string_view text)
{
    return reverseUnits<false>(text);
}

std::u16string reverseComplement(std::u16string_view text)
{
    return reverseUnits<true>(text);
}

std::u16string replaceUWithT(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    exchangeKernel<u'U', u'T'>(text.data(), out.data(), text.size());
    return out;
}

std::u16string replaceTWithU(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    exchangeKernel<u'T', u'U'>(text.data(), out.data(), text.size());
    return out;
}

} // namespace helixor
