#include "sequence/findnext.h"

#include "sequence/casemap.h"
#include "sequence/prefixtable.h"
#include "sequence/vectorize.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace helixor {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

using detail::Units16;
using detail::vectorUnits;

// Knuth-Morris-Pratt from `from` on: linear whatever the text and pattern, used when the
// filtered search below meets a text that makes it compare too much.
std::size_t findLinear(std::u16string_view text, std::u16string_view pattern, std::size_t from)
{
    const auto same = [](char16_t a, char16_t b) { return a == b; };
    const detail::PrefixTable table(pattern, same);
    for (std::size_t i = from, k = 0; i < text.size(); ++i) {
        k = table.step(pattern, k, text[i], same);
        if (k == pattern.size())
            return i + 1 - pattern.size();
    }
    return npos;
}

// Candidates are the starts whose first three units and last unit match, tested sixteen at a
// time; only those are compared in full. For sequence text that is one start in 256. The
// comparisons are counted, and a text that makes them exceed a few per unit (aaaa... against
// a pattern like aabaaaa) goes on linearly, so the search is never quadratic.
// The vector expressions use plain integers: clang 14 crashes on a char16_t scalar beside a
// GNU vector.
HELIXOR_VECTORIZED std::size_t filteredSearch(std::u16string_view text, std::u16string_view pattern,
                                              std::size_t from)
{
    const char16_t* t = text.data();
    const char16_t* p = pattern.data();
    const std::size_t m = pattern.size();     // at least 1
    const std::size_t last = text.size() - m; // the last possible start, at least `from`
    const std::uint16_t first = p[0];
    const std::size_t secondAt = std::min<std::size_t>(1, m - 1);
    const std::size_t thirdAt = std::min<std::size_t>(2, m - 1);
    const std::uint16_t second = p[secondAt];
    const std::uint16_t third = p[thirdAt];
    const std::uint16_t final = p[m - 1];
    // A candidate is known to match in its first three units and its last; the rest is
    // compared.
    const std::size_t restFrom = std::min<std::size_t>(3, m);
    const std::size_t restTo = m > 3 ? m - 1 : restFrom;
    std::size_t work = 0;
    auto matchesAt = [&](std::size_t s) {
        std::size_t k = restFrom;
        while (k < restTo && t[s + k] == p[k])
            ++k;
        work += k - restFrom;
        return k == restTo;
    };

    std::size_t i = from;
    for (; i + vectorUnits - 1 <= last; i += vectorUnits) {
        const Units16 hit = (detail::loadUnits(t + i) == first) &
                            (detail::loadUnits(t + i + secondAt) == second) &
                            (detail::loadUnits(t + i + thirdAt) == third) &
                            (detail::loadUnits(t + i + m - 1) == final);
        std::uint64_t q[4];
        std::memcpy(q, &hit, sizeof q);
        if ((q[0] | q[1] | q[2] | q[3]) == 0)
            continue;
        if constexpr (std::endian::native == std::endian::little) {
            for (std::size_t w = 0; w < 4; ++w) {
                // Lane j of a word is its bits 16j to 16j+15, all set or all clear.
                for (std::uint64_t bits = q[w]; bits != 0;
                     bits &= ~(std::uint64_t{0xFFFF} << (std::countr_zero(bits)))) {
                    const auto lane = static_cast<std::size_t>(std::countr_zero(bits)) / 16;
                    if (matchesAt(i + w * 4 + lane))
                        return i + w * 4 + lane;
                }
            }
        } else {
            for (std::size_t s = i; s < i + vectorUnits; ++s)
                if (t[s] == first && t[s + secondAt] == second && t[s + thirdAt] == third &&
                    t[s + m - 1] == final && matchesAt(s))
                    return s;
        }
        if (work > 4 * (i - from) + 4 * m + 4096)
            return findLinear(text, pattern, i);
    }
    for (; i <= last; ++i)
        if (t[i] == first && t[i + secondAt] == second && t[i + thirdAt] == third &&
            t[i + m - 1] == final && matchesAt(i))
            return i;
    return npos;
}

// Lower-case mapping of in[0, n) into out: sixteen ASCII units at a time, any other unit
// through the simple case mapping.
HELIXOR_VECTORIZED void lowerInto(const char16_t* in, std::size_t n, char16_t* out)
{
    std::size_t i = 0;
    for (; i + vectorUnits <= n; i += vectorUnits) {
        const Units16 v = detail::loadUnits(in + i);
        std::uint64_t q[4];
        const Units16 high = v & 0xFF80;
        std::memcpy(q, &high, sizeof q);
        if ((q[0] | q[1] | q[2] | q[3]) != 0) {
            for (std::size_t j = i; j < i + vectorUnits; ++j)
                out[j] = lowerUnit(in[j]);
            continue;
        }
        const Units16 upper = reinterpret_cast<Units16>((v - 'A') < 26);
        detail::storeUnits(out + i, v + (upper & 32));
    }
    for (; i < n; ++i)
        out[i] = lowerUnit(in[i]);
}

} // namespace

std::size_t findUnits(std::u16string_view text, std::u16string_view pattern, std::size_t from)
{
    const std::size_t n = text.size();
    const std::size_t m = pattern.size();
    if (m == 0 || from > n || n - from < m)
        return npos;
    return filteredSearch(text, pattern, from);
}

std::size_t findInLowered(std::u16string_view text, std::u16string_view loweredPattern,
                          std::size_t from, std::size_t stop)
{
    const std::size_t n = text.size();
    const std::size_t m = loweredPattern.size();
    if (m == 0 || m > n)
        return npos;
    stop = std::min(stop, n - m + 1); // starts from `from` up to before `stop`
    // Pieces of `starts` starts each, overlapping by m - 1 units so that no hit is cut; at
    // least m starts per piece keeps the overlap from being lowered more than twice.
    const std::size_t starts = std::max<std::size_t>(16384, m);
    std::vector<char16_t> piece(std::min(starts + m - 1, n));
    for (std::size_t at = from; at < stop; at += starts) {
        const std::size_t count = std::min(starts, stop - at);
        const std::size_t units = count + m - 1;
        lowerInto(text.data() + at, units, piece.data());
        const std::size_t hit = findUnits({piece.data(), units}, loweredPattern, 0);
        if (hit != npos)
            return at + hit;
    }
    return npos;
}

void captureCaret(FindState& state, std::ptrdiff_t selStart)
{
    state.AktCursorPos = selStart;
    if (state.AktCursorPos == state.LastCursorPos &&
        state.LastCursorPos < std::numeric_limits<std::ptrdiff_t>::max())
        ++state.LastCursorPos;
    else
        state.LastCursorPos = state.AktCursorPos;
}

FindHit searchFromLastCursor(FindState& state, std::u16string_view haystack,
                             std::u16string_view loweredPattern)
{
    // A caret before the start (it never is) searches the whole text; one past the end finds
    // nothing there and goes on to the wrap.
    const std::size_t from =
        state.LastCursorPos < 0 ? 0 : static_cast<std::size_t>(state.LastCursorPos);
    std::size_t at = findUnits(haystack, loweredPattern, from);
    if (at == npos) {
        state.LastCursorPos = 0;
        at = findUnits(haystack.substr(0, std::min(haystack.size(), from + loweredPattern.size())),
                       loweredPattern, 0);
        if (at == npos)
            return {};
    }
    state.LastCursorPos = static_cast<std::ptrdiff_t>(at);
    return {true, state.LastCursorPos, static_cast<std::ptrdiff_t>(loweredPattern.size())};
}

FindHit findNextLowered(FindState& state, std::u16string_view haystack, std::ptrdiff_t selStart,
                        std::u16string_view loweredPattern)
{
    captureCaret(state, selStart);
    return searchFromLastCursor(state, haystack, loweredPattern);
}

FindHit FindNext(FindState& state, std::u16string_view text, std::ptrdiff_t selStart,
                 std::u16string_view pattern)
{
    captureCaret(state, selStart);
    // The simple case mapping keeps every unit in place, so offsets in the lowered text are
    // offsets in the editor text; the text is lowered piece by piece as it is searched.
    const std::u16string loweredPattern = lowerCase(pattern);
    const std::size_t from =
        state.LastCursorPos < 0 ? 0 : static_cast<std::size_t>(state.LastCursorPos);
    std::size_t at = findInLowered(text, loweredPattern, from);
    if (at == npos) {
        state.LastCursorPos = 0;
        // The wrap: only the starts before `from` are left to look at.
        at = findInLowered(text, loweredPattern, 0, from);
        if (at == npos)
            return {};
    }
    state.LastCursorPos = static_cast<std::ptrdiff_t>(at);
    return {true, state.LastCursorPos, static_cast<std::ptrdiff_t>(loweredPattern.size())};
}

} // namespace helixor
