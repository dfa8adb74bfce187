#include "sequence/filters.h"

#include "sequence/charclass.h"

namespace helixor {
namespace {

constexpr CharClass dnaSet{"ABCDGHKMNRSTUVWYabcdghkmnrstuvwy"};
constexpr CharClass proteinSet{"ABCDEFGHIKLMNPQRSTUVWXYZabcdefghiklmnpqrstuvwxyz-"};

std::u16string keepMembers(std::u16string_view text, const CharClass& set)
{
    std::u16string out(text.size(), u'\0');
    char16_t* o = out.data();
    std::size_t k = 0;
    for (const char16_t u : text) {
        o[k] = u;
        k += set.contains(u) ? 1 : 0;
    }
    out.resize(k);
    return out;
}

} // namespace

std::u16string CleanDNA(std::u16string_view text)
{
    return keepMembers(text, dnaSet);
}

std::u16string CleanProtein(std::u16string_view text)
{
    return keepMembers(text, proteinSet);
}

} // namespace helixor
