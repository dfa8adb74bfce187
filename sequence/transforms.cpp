#include "sequence/transforms.h"

#include "sequence/bytes.h"
#include "sequence/utf16.h"
#include "sequence/vectorize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

using detail::Lane;
using detail::lanesOf;

// The IUPAC complement without a table lookup, so that it vectorises: each letter is matched
// with its case bit cleared and the case bit is put back. U and u complement by way of T and t.
// V is a vector or a plain unsigned scalar; L is the type its constants take (the lane type).
template <typename L, typename V> [[gnu::always_inline]] constexpr V complementOf(V u)
{
    const V up = u & static_cast<L>(~0x20u);
    const V lc = u & static_cast<L>(0x20);
    V r = u;
    const auto pick = [&](L from, L to) { r = up == from ? (lc | to) : r; };
    pick('A', 'T');
    pick('T', 'A');
    pick('U', 'A');
    pick('C', 'G');
    pick('G', 'C');
    pick('B', 'V');
    pick('V', 'B');
    pick('D', 'H');
    pick('H', 'D');
    pick('K', 'M');
    pick('M', 'K');
    pick('R', 'Y');
    pick('Y', 'R');
    return r;
}

// The complement changes only letters, and a letter only in its low five bits, the same for
// both cases: for bytes from 0x40 to 0x7F it is the byte XOR a value looked up by those five
// bits. That is one table lookup per vector instead of a dozen compares.
constexpr auto complementDeltas = [] {
    std::array<std::uint8_t, 32> d{};
    for (unsigned i = 0; i < 32; ++i)
        d[i] = static_cast<std::uint8_t>((complementOf<unsigned>(0x40u | i) ^ (0x40u | i)) & 0x1F);
    return d;
}();

constexpr bool deltasAgree()
{
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned byDelta = (b & 0xC0) == 0x40 ? b ^ complementDeltas[b & 31] : b;
        if (byDelta != complementOf<unsigned>(b))
            return false;
    }
    return true;
}
static_assert(deltasAgree());

[[gnu::always_inline]] inline detail::Bytes32 complementBytes(detail::Bytes32 v)
{
    detail::Bytes32 table;
    std::memcpy(&table, complementDeltas.data(), sizeof table);
    const auto letters = (v & 0xC0) == 0x40;
    return v ^ (detail::lookup32(table, v) & reinterpret_cast<detail::Bytes32>(letters));
}

template <typename Unit> constexpr Unit complementByRule(Unit u)
{
    return static_cast<Unit>(
        complementOf<unsigned>(static_cast<unsigned>(static_cast<Lane<Unit>>(u))));
}

// Bytes left over after the last whole vector go through a table: the rule above costs a
// dozen compares per unit when it is not spread over a vector's lanes.
constexpr auto byteComplements = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = static_cast<unsigned char>(complementOf<unsigned>(b));
    return t;
}();

template <typename Unit> [[gnu::always_inline]] inline Unit complementUnit(Unit u)
{
    if constexpr (sizeof(Unit) == 1)
        return static_cast<Unit>(byteComplements[static_cast<unsigned char>(u)]);
    else
        return complementByRule(u);
}

// The complement of a vector of units.
template <typename V> [[gnu::always_inline]] inline V complementVector(V v)
{
    if constexpr (std::is_same_v<V, detail::Bytes32>)
        return complementBytes(v);
    else
        return complementOf<std::remove_cvref_t<decltype(v[0])>>(v);
}

template <typename Unit>
HELIXOR_VECTORIZED void complementKernel(const Unit* in, Unit* out, std::size_t n)
{
    constexpr std::size_t w = lanesOf<Unit>;
    std::size_t i = 0;
    for (; i + w <= n; i += w)
        detail::store(out + i, complementVector(detail::load(in + i)));
    if (i < n && n >= w && in != out) {
        // The last vector overlaps the one before: the same units get the same values.
        detail::store(out + n - w, complementVector(detail::load(in + n - w)));
        return;
    }
    for (; i < n; ++i)
        out[i] = complementUnit(in[i]);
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
        tail |= isSurrogate(p[i]) ? 1u : 0u;
    return tail != 0 || detail::anyLane(any);
}

template <typename L, typename V> [[gnu::always_inline]] inline V swapCrLf(V v)
{
    return v == static_cast<L>('\r') ? static_cast<L>('\n')
                                     : (v == static_cast<L>('\n') ? static_cast<L>('\r') : v);
}

template <typename Unit> [[gnu::always_inline]] inline Unit swapCrLfUnit(Unit u)
{
    return u == Unit('\r') ? Unit('\n') : u == Unit('\n') ? Unit('\r') : u;
}

template <bool Complemented, typename V> [[gnu::always_inline]] inline V reversedBlock(V v)
{
    using L = std::remove_cvref_t<decltype(v[0])>;
    const V r = swapCrLf<L>(detail::reversedLanes(v));
    if constexpr (Complemented)
        return complementVector(r);
    else
        return r;
}

template <bool Complemented, typename Unit> [[gnu::always_inline]] inline Unit reversedUnit(Unit u)
{
    const Unit r = swapCrLfUnit(u);
    return Complemented ? complementUnit(r) : r;
}

// Reverses in[0, n) into out with CR and LF exchanged, and complemented when asked; the range
// holds no surrogate pair. `out` is either `in` itself, done from both ends at once, or does
// not overlap it, done as one stream read backwards and written forwards (the faster of the
// two).
template <bool Complemented, typename Unit>
HELIXOR_VECTORIZED void reversePlain(const Unit* in, Unit* out, std::size_t n)
{
    constexpr std::size_t w = lanesOf<Unit>;
    if (in != out) {
        std::size_t k = 0;
        for (; k + w <= n; k += w)
            detail::store(out + k, reversedBlock<Complemented>(detail::load(in + n - k - w)));
        if (k < n && n >= w) {
            // The last vector overlaps the one before: the same units get the same values.
            detail::store(out + n - w, reversedBlock<Complemented>(detail::load(in)));
            return;
        }
        for (; k < n; ++k)
            out[k] = reversedUnit<Complemented>(in[n - 1 - k]);
        return;
    }
    std::size_t front = 0;
    std::size_t back = n; // [front, back) is still to be done
    for (; back - front >= 2 * w; front += w, back -= w) {
        const auto a = detail::load(in + front);
        const auto b = detail::load(in + back - w);
        detail::store(out + front, reversedBlock<Complemented>(b));
        detail::store(out + back - w, reversedBlock<Complemented>(a));
    }
    if (back - front >= w) {
        // Two vectors that overlap in the middle, both read before either is written: a unit
        // in the overlap gets the same value from both.
        const auto a = detail::load(in + front);
        const auto b = detail::load(in + back - w);
        detail::store(out + front, reversedBlock<Complemented>(b));
        detail::store(out + back - w, reversedBlock<Complemented>(a));
        return;
    }
    for (; back - front >= 2; ++front, --back) {
        const Unit a = in[front];
        const Unit b = in[back - 1];
        out[front] = reversedUnit<Complemented>(b);
        out[back - 1] = reversedUnit<Complemented>(a);
    }
    if (back > front)
        out[front] = reversedUnit<Complemented>(in[front]);
}

// The reversal with surrogate pairs kept in order, optionally complemented on the way.
template <bool Complemented> std::u16string reverseUnits(std::u16string_view text)
{
    const std::size_t n = text.size();
    std::u16string out(n, u'\0');
    char16_t* o = out.data();
    const auto put = [&](char16_t u) {
        o[0] = Complemented ? complementUnit(u) : u;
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
            if (isLowSurrogate(u) && i >= 2 && isHighSurrogate(text[i - 2])) {
                put(text[i - 2]);
                put(u);
                i -= 2;
                continue;
            }
            put(swapCrLfUnit(u));
            --i;
        }
    }
    return out;
}

template <char From, char To, typename Unit>
HELIXOR_VECTORIZED void exchangeKernel(const Unit* in, Unit* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const Unit u = in[i];
        out[i] = u == Unit(From) ? Unit(To) : u == Unit(From + 32) ? Unit(To + 32) : u;
    }
}

template <typename F> std::string intoString(std::string_view ascii, F kernel)
{
    std::string out(ascii.size(), '\0');
    kernel(ascii.data(), out.data(), ascii.size());
    return out;
}

} // namespace

std::u16string Complement(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    complementKernel(text.data(), out.data(), text.size());
    return out;
}

void complementInPlace(char16_t* text, std::size_t n)
{
    complementKernel(text, text, n);
}

std::u16string reverseText(std::u16string_view text)
{
    return reverseUnits<false>(text);
}

namespace {

template <typename Unit> HELIXOR_VECTORIZED void swapCrLfInPlace(Unit* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        p[i] = swapCrLfUnit(p[i]);
}

} // namespace

void reverseInPlace(char16_t* text, std::size_t n)
{
    std::reverse(text, text + n);
    swapCrLfInPlace(text, n);
    if (!hasSurrogate(text, n))
        return;
    // A pair reversed reads low then high: put it back in order. Pairs cannot overlap, so
    // taking them from the left finds each one.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (isLowSurrogate(text[i]) && isHighSurrogate(text[i + 1])) {
            std::swap(text[i], text[i + 1]);
            ++i;
        }
    }
}

std::u16string reverseComplement(std::u16string_view text)
{
    return reverseUnits<true>(text);
}

std::u16string replaceUWithT(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    exchangeKernel<'U', 'T'>(text.data(), out.data(), text.size());
    return out;
}

std::u16string replaceTWithU(std::u16string_view text)
{
    std::u16string out(text.size(), u'\0');
    exchangeKernel<'T', 'U'>(text.data(), out.data(), text.size());
    return out;
}

// Byte text: ASCII has no surrogates, so the reversal is one plain pass.

void Complement(std::string_view ascii, char* out)
{
    complementKernel(ascii.data(), out, ascii.size());
}

void reverseText(std::string_view ascii, char* out)
{
    reversePlain<false>(ascii.data(), out, ascii.size());
}

void reverseComplement(std::string_view ascii, char* out)
{
    reversePlain<true>(ascii.data(), out, ascii.size());
}

void replaceUWithT(std::string_view ascii, char* out)
{
    exchangeKernel<'U', 'T'>(ascii.data(), out, ascii.size());
}

void replaceTWithU(std::string_view ascii, char* out)
{
    exchangeKernel<'T', 'U'>(ascii.data(), out, ascii.size());
}

std::string Complement(std::string_view ascii)
{
    return intoString(ascii, complementKernel<char>);
}

std::string reverseText(std::string_view ascii)
{
    return intoString(ascii, reversePlain<false, char>);
}

std::string reverseComplement(std::string_view ascii)
{
    return intoString(ascii, reversePlain<true, char>);
}

std::string replaceUWithT(std::string_view ascii)
{
    return intoString(ascii, exchangeKernel<'U', 'T', char>);
}

std::string replaceTWithU(std::string_view ascii)
{
    return intoString(ascii, exchangeKernel<'T', 'U', char>);
}

} // namespace helixor
