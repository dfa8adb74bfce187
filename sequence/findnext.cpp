#include "sequence/findnext.h"

#include "sequence/casemap.h"

#include <array>
#include <limits>
#include <vector>

namespace helixor {
namespace {

// Knuth-Morris-Pratt from `from` on: linear whatever the text and pattern, used when the
// skip search below meets a text that makes it compare too much.
std::size_t findLinear(std::u16string_view text, std::u16string_view pattern, std::size_t from)
{
    const std::size_t m = pattern.size();
    std::vector<std::size_t> border(m, 0);
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = border[k - 1];
        if (pattern[i] == pattern[k])
            ++k;
        border[i] = k;
    }
    for (std::size_t i = from, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != pattern[k])
            k = border[k - 1];
        if (text[i] == pattern[k])
            ++k;
        if (k == m)
            return i + 1 - m;
    }
    return std::u16string_view::npos;
}

} // namespace

std::size_t findUnits(std::u16string_view text, std::u16string_view pattern, std::size_t from)
{
    constexpr std::size_t npos = std::u16string_view::npos;
    const std::size_t n = text.size();
    const std::size_t m = pattern.size();
    if (m == 0 || from > n || n - from < m)
        return npos;
    if (m == 1)
        return text.find(pattern[0], from);

    // Horspool: the shift of a window is taken from its last unit. The table is indexed by the
    // unit's low byte and holds the smallest shift of all pattern units sharing that byte, so
    // no occurrence is skipped; for sequence text (ASCII) it is exact.
    std::array<std::size_t, 256> shift;
    shift.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i)
        shift[pattern[i] & 0xFFu] = m - 1 - i;

    const char16_t* t = text.data();
    const char16_t* p = pattern.data();
    const char16_t last = p[m - 1];
    // Comparisons allowed before the search turns linear: a few per unit scanned, so that a
    // repetitive text with a repetitive pattern (aaaa... / baaa...) cannot make it quadratic.
    std::size_t work = 0;
    std::size_t pos = from;
    while (pos <= n - m) {
        const char16_t u = t[pos + m - 1];
        if (u == last) {
            std::size_t i = 0;
            while (i + 1 < m && t[pos + i] == p[i])
                ++i;
            if (i + 1 == m)
                return pos;
            work += i;
            if (work > 4 * (pos - from) + 4 * m + 1024)
                return findLinear(text, pattern, pos);
        }
        pos += shift[u & 0xFFu];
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
    constexpr std::size_t npos = std::u16string_view::npos;
    // A caret before the start (it never is) searches the whole text; one past the end finds
    // nothing there and goes on to the wrap.
    const std::size_t from =
        state.LastCursorPos < 0 ? 0 : static_cast<std::size_t>(state.LastCursorPos);
    std::size_t at = findUnits(haystack, loweredPattern, from);
    if (at == npos) {
        state.LastCursorPos = 0;
        at = findUnits(haystack, loweredPattern, 0);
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
    // offsets in the editor text.
    const std::u16string loweredPattern = lowerCase(pattern);
    if (loweredPattern.empty() || loweredPattern.size() > text.size()) {
        state.LastCursorPos = 0; // the wrap attempt of a search that cannot hit
        return {};
    }
    const std::u16string haystack = lowerCase(text);
    return searchFromLastCursor(state, haystack, loweredPattern);
}

} // namespace helixor
