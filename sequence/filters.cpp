#include "sequence/filters.h"

#include "sequence/charclass.h"
#include "sequence/vectorize.h"

#include <cstdint>
#include <cstring>

namespace helixor {
namespace {

constexpr CharClass dnaSet{"ABCDGHKMNRSTUVWYabcdghkmnrstuvwy"};
constexpr CharClass proteinSet{"ABCDEFGHIKLMNPQRSTUVWXYZabcdefghiklmnpqrstuvwxyz-"};

using detail::Units16;

// The vector expressions compare with plain char constants: clang 14 crashes on a char16_t
// scalar beside a GNU vector.

// Lanes of all ones where the unit is a member. Both sets are letters with a few left out (and
// '-' for proteins), which is cheaper to test on sixteen lanes than a table lookup.
[[gnu::always_inline]] inline Units16 dnaMembers(Units16 u)
{
    const Units16 l = u | 0x20;
    const auto letter = (l - 'a') < 26;
    const auto out = (l == 'e') | (l == 'f') | (l == 'i') | (l == 'j') | (l == 'l') | (l == 'o') |
                     (l == 'p') | (l == 'q') | (l == 'x') | (l == 'z');
    return reinterpret_cast<Units16>(letter & ~out);
}

[[gnu::always_inline]] inline Units16 proteinMembers(Units16 u)
{
    const Units16 l = u | 0x20;
    const auto letter = ((l - 'a') < 26) & ~((l == 'j') | (l == 'o'));
    return reinterpret_cast<Units16>(letter | (u == '-'));
}

[[gnu::always_inline]] inline bool allLanes(Units16 m)
{
    std::uint64_t q[4];
    std::memcpy(q, &m, sizeof q);
    return (q[0] & q[1] & q[2] & q[3]) == ~std::uint64_t{0};
}

// Sixteen members in a row are copied at once; any other group unit by unit, writing every
// unit and advancing only past members, so there is no branch per unit.
template <Units16 (*Members)(Units16)>
HELIXOR_VECTORIZED std::size_t keepKernel(const char16_t* in, std::size_t n, char16_t* o,
                                          const CharClass& set)
{
    std::size_t k = 0;
    std::size_t i = 0;
    for (; i + detail::vectorUnits <= n; i += detail::vectorUnits) {
        const Units16 v = detail::loadUnits(in + i);
        if (allLanes(Members(v))) {
            detail::storeUnits(o + k, v);
            k += detail::vectorUnits;
            continue;
        }
        for (std::size_t j = i; j < i + detail::vectorUnits; ++j) {
            o[k] = in[j];
            k += set.contains(in[j]) ? 1 : 0;
        }
    }
    for (; i < n; ++i) {
        o[k] = in[i];
        k += set.contains(in[i]) ? 1 : 0;
    }
    return k;
}

template <Units16 (*Members)(Units16)>
std::u16string keepMembers(std::u16string_view text, const CharClass& set)
{
    // One buffer of the input's length: the result is never longer.
    std::u16string out(text.size(), u'\0');
    out.resize(keepKernel<Members>(text.data(), text.size(), out.data(), set));
    return out;
}

} // namespace

std::u16string CleanDNA(std::u16string_view text)
{
    return keepMembers<dnaMembers>(text, dnaSet);
}

std::u16string CleanProtein(std::u16string_view text)
{
    return keepMembers<proteinMembers>(text, proteinSet);
}

} // namespace helixor
