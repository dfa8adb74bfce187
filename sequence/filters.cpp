#include "sequence/filters.h"

#include "sequence/bytes.h"
#include "sequence/charclass.h"
#include "sequence/vectorize.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace helixor {
namespace {

constexpr CharClass dnaSet{"ABCDGHKMNRSTUVWYabcdghkmnrstuvwy"};
constexpr CharClass proteinSet{"ABCDEFGHIKLMNPQRSTUVWXYZabcdefghiklmnpqrstuvwxyz-"};

// The sets tested on whole vectors at once. Both are Latin letters with a few left out, plus a
// few other units ('-' for proteins), which is cheaper to test on every lane than a table
// lookup. The recipe of that test is derived from the set itself, and checked below for every
// unit, so the set above is the one place a member is written.
struct LaneRecipe {
    std::array<char, 26> leftOut{}; // lower-case letters that are not members
    std::size_t leftOutCount = 0;
    std::array<char, 4> extras{}; // members that are not letters
    std::size_t extrasCount = 0;
    bool fits = true; // letters are members in both cases or neither; few ASCII extras
};

constexpr LaneRecipe recipeOf(const CharClass& set)
{
    LaneRecipe r;
    for (char c = 'a'; c <= 'z'; ++c) {
        const bool lower = set.contains(static_cast<char16_t>(c));
        if (lower != set.contains(static_cast<char16_t>(c - 32)))
            r.fits = false;
        if (!lower)
            r.leftOut[r.leftOutCount++] = c;
    }
    for (unsigned u = 0; u < 256; ++u) {
        const bool letter = (u | 0x20) - 'a' < 26u;
        if (letter || !set.contains(static_cast<char16_t>(u)))
            continue;
        if (u >= 0x80 || r.extrasCount == r.extras.size())
            r.fits = false;
        else
            r.extras[r.extrasCount++] = static_cast<char>(u);
    }
    return r;
}

constexpr LaneRecipe dnaRecipe = recipeOf(dnaSet);
constexpr LaneRecipe proteinRecipe = recipeOf(proteinSet);

// The lane test of a recipe on a vector, or on a scalar of the lane type (the form the checks
// below evaluate). L is the lane type: the sums wrap as the vector lanes do.
template <const LaneRecipe& R, typename L, typename V>
[[gnu::always_inline]] constexpr V membersOf(V u)
{
    const V l = u | static_cast<L>(0x20);
    auto keep = static_cast<V>(l - static_cast<L>('a')) < static_cast<L>(26);
    for (std::size_t k = 0; k < R.leftOutCount; ++k)
        keep = l == static_cast<L>(R.leftOut[k]) ? decltype(keep){} : keep;
    for (std::size_t k = 0; k < R.extrasCount; ++k)
        keep = keep | (u == static_cast<L>(R.extras[k]));
    if constexpr (std::is_integral_v<V>)
        return keep ? V(1) : V(0);
    else
        return reinterpret_cast<V>(keep);
}

template <const LaneRecipe& R, typename L>
constexpr bool recipeAgrees(const CharClass& set, unsigned from, unsigned to)
{
    if (!R.fits)
        return false;
    for (unsigned u = from; u < to; ++u)
        if ((membersOf<R, L>(static_cast<L>(u)) != 0) != set.contains(static_cast<char16_t>(u)))
            return false;
    return true;
}

// Every byte; and for UTF-16 lanes every unit up to U+02FF and the top 256, where a sum could
// wrap round (a unit in between differs from those only in high bits that no test reads as
// a member).
static_assert(recipeAgrees<dnaRecipe, std::uint8_t>(dnaSet, 0, 256));
static_assert(recipeAgrees<proteinRecipe, std::uint8_t>(proteinSet, 0, 256));
static_assert(recipeAgrees<dnaRecipe, std::uint16_t>(dnaSet, 0, 0x300));
static_assert(recipeAgrees<proteinRecipe, std::uint16_t>(proteinSet, 0, 0x300));
static_assert(recipeAgrees<dnaRecipe, std::uint16_t>(dnaSet, 0xFF00, 0x10000));
static_assert(recipeAgrees<proteinRecipe, std::uint16_t>(proteinSet, 0xFF00, 0x10000));

// For bytes the letters' part of the test is one table lookup by the low five bits (the same
// for both cases), which is cheaper than a compare for each letter left out.
template <const LaneRecipe& R> constexpr std::array<std::uint8_t, 32> letterTableOf()
{
    std::array<std::uint8_t, 32> t{};
    for (unsigned i = 1; i <= 26; ++i) {
        bool member = true;
        for (std::size_t k = 0; k < R.leftOutCount; ++k)
            member = member && static_cast<unsigned char>(R.leftOut[k]) != (0x60u | i);
        t[i] = member ? 0xFF : 0;
    }
    return t;
}

template <const LaneRecipe& R> constexpr bool letterTableAgrees(const CharClass& set)
{
    constexpr auto t = letterTableOf<R>();
    for (unsigned u = 0; u < 256; ++u) {
        bool member = (u & 0xC0) == 0x40 && t[u & 31] != 0;
        for (std::size_t k = 0; k < R.extrasCount; ++k)
            member = member || u == static_cast<unsigned char>(R.extras[k]);
        if (member != set.contains(static_cast<char16_t>(u)))
            return false;
    }
    return true;
}
static_assert(letterTableAgrees<dnaRecipe>(dnaSet));
static_assert(letterTableAgrees<proteinRecipe>(proteinSet));

template <const LaneRecipe& R>
[[gnu::always_inline]] inline detail::Bytes32 memberBytes(detail::Bytes32 u)
{
    static constexpr auto letters = letterTableOf<R>();
    detail::Bytes32 table;
    std::memcpy(&table, letters.data(), sizeof table);
    auto keep = detail::lookup32(table, u) & reinterpret_cast<detail::Bytes32>((u & 0xC0) == 0x40);
    for (std::size_t k = 0; k < R.extrasCount; ++k)
        keep |= reinterpret_cast<detail::Bytes32>(u == static_cast<std::uint8_t>(R.extras[k]));
    return keep;
}

// The test on a vector of units.
template <const LaneRecipe& R, typename L, typename V>
[[gnu::always_inline]] inline V membersOfVector(V u)
{
    if constexpr (std::is_same_v<V, detail::Bytes32>)
        return memberBytes<R>(u);
    else
        return membersOf<R, L>(u);
}

template <typename Unit> constexpr bool inSet(const CharClass& set, Unit u)
{
    return set.contains(static_cast<detail::Lane<Unit>>(u));
}

// A vector of members in a row is copied at once, and so is each word of one (8 bytes) that is
// all members; any other word goes unit by unit, writing every unit and advancing only past
// members, so there is no branch per unit. `out` may be `in`: the write position never passes
// the read position.
template <const LaneRecipe& R, typename Unit>
HELIXOR_VECTORIZED std::size_t keepKernel(const Unit* in, std::size_t n, Unit* o,
                                          const CharClass& set)
{
    using L = detail::Lane<Unit>;
    constexpr std::size_t w = detail::lanesOf<Unit>;
    constexpr std::size_t perWord = sizeof(std::uint64_t) / sizeof(Unit);
    std::size_t k = 0;
    std::size_t i = 0;
    for (; i + w <= n; i += w) {
        const auto v = detail::load(in + i);
        const auto members = membersOfVector<R, L>(v);
        if (detail::allLanes(members)) {
            detail::store(o + k, v);
            k += w;
            continue;
        }
        std::uint64_t q[4];
        detail::toWords(members, q);
        for (std::size_t word = 0; word < 4; ++word) {
            const Unit* from = in + i + word * perWord;
            if (q[word] == ~std::uint64_t{0}) {
                std::memmove(o + k, from, sizeof(std::uint64_t));
                k += perWord;
                continue;
            }
            for (std::size_t j = 0; j < perWord; ++j) {
                const Unit u = from[j];
                o[k] = u;
                k += inSet(set, u) ? 1 : 0;
            }
        }
    }
    for (; i < n; ++i) {
        const Unit u = in[i];
        o[k] = u;
        k += inSet(set, u) ? 1 : 0;
    }
    return k;
}

template <const LaneRecipe& R, typename Unit>
std::basic_string<Unit> keepMembers(std::basic_string_view<Unit> text, const CharClass& set)
{
    // One buffer of the input's length: the result is never longer.
    std::basic_string<Unit> out(text.size(), Unit(0));
    out.resize(keepKernel<R>(text.data(), text.size(), out.data(), set));
    return out;
}

template <typename Unit>
std::vector<KeptStretch> keptStretches(std::basic_string_view<Unit> text, const CharClass& set)
{
    std::vector<KeptStretch> out;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && !inSet(set, text[i]))
            ++i;
        if (i == n)
            break;
        const std::size_t from = i;
        while (i < n && inSet(set, text[i]))
            ++i;
        out.push_back({from, i});
    }
    return out;
}

} // namespace

std::vector<KeptStretch> stretchesKeptByCleanDNA(std::u16string_view text)
{
    return keptStretches(text, dnaSet);
}

std::vector<KeptStretch> stretchesKeptByCleanDNA(std::string_view ascii)
{
    return keptStretches(ascii, dnaSet);
}

std::vector<KeptStretch> stretchesKeptByCleanProtein(std::u16string_view text)
{
    return keptStretches(text, proteinSet);
}

std::vector<KeptStretch> stretchesKeptByCleanProtein(std::string_view ascii)
{
    return keptStretches(ascii, proteinSet);
}

std::u16string CleanDNA(std::u16string_view text)
{
    return keepMembers<dnaRecipe>(text, dnaSet);
}

std::u16string CleanProtein(std::u16string_view text)
{
    return keepMembers<proteinRecipe>(text, proteinSet);
}

// The kernel writes each unit it keeps no further on than where it read it, and a vector only
// over units it has read, so it can work in place.
std::size_t cleanDnaInPlace(char16_t* text, std::size_t n)
{
    return keepKernel<dnaRecipe>(text, n, text, dnaSet);
}

std::size_t cleanProteinInPlace(char16_t* text, std::size_t n)
{
    return keepKernel<proteinRecipe>(text, n, text, proteinSet);
}

std::string CleanDNA(std::string_view ascii)
{
    return keepMembers<dnaRecipe>(ascii, dnaSet);
}

std::size_t CleanDNA(std::string_view ascii, char* out)
{
    return keepKernel<dnaRecipe>(ascii.data(), ascii.size(), out, dnaSet);
}

std::string CleanProtein(std::string_view ascii)
{
    return keepMembers<proteinRecipe>(ascii, proteinSet);
}

std::size_t CleanProtein(std::string_view ascii, char* out)
{
    return keepKernel<proteinRecipe>(ascii.data(), ascii.size(), out, proteinSet);
}

bool keptByCleanDNA(char16_t u)
{
    return dnaSet.contains(u);
}

bool keptByCleanProtein(char16_t u)
{
    return proteinSet.contains(u);
}

} // namespace helixor
