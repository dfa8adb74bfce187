// Find-next against a naive search: the unit search on its own from every kind of start, and
// a run of Find Next presses, with the caret left on the hit or moved, each compared with the
// steps of the find algorithm done by hand.

#include "fuzz/fuzzinput.h"
#include "sequence/sequence.h"

namespace {

using namespace helixor;
using helixor::fuzz::Input;
using helixor::fuzz::naiveFind;

constexpr std::size_t npos = std::u16string_view::npos;

struct Reference {
    std::ptrdiff_t LastCursorPos = 0;
    std::ptrdiff_t AktCursorPos = 0;

    FindHit press(std::u16string_view text, std::ptrdiff_t caret, std::u16string_view pattern)
    {
        AktCursorPos = caret;
        if (AktCursorPos == LastCursorPos)
            ++LastCursorPos;
        else
            LastCursorPos = AktCursorPos;
        const std::u16string p = fuzz::refLower(pattern);
        const std::u16string h = fuzz::refLower(text);
        std::size_t at = naiveFind(h, p, static_cast<std::size_t>(LastCursorPos));
        if (at == npos) {
            LastCursorPos = 0;
            at = naiveFind(h, p, 0);
            if (at == npos)
                return {};
        }
        LastCursorPos = static_cast<std::ptrdiff_t>(at);
        return {true, LastCursorPos, static_cast<std::ptrdiff_t>(p.size())};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    const std::uint8_t presses = in.byte() % 16;
    const std::uint16_t moves = in.u16(); // which presses move the caret first
    std::uint16_t carets[17];
    for (std::uint16_t& c : carets)
        c = in.u16();
    const std::u16string pattern = in.shortText(24, mode);
    std::u16string text = in.rest(mode);
    if ((mode & 0x40) != 0 && !text.empty()) {
        // A long repetitive text: the skip search must stay exact when it turns linear.
        std::u16string longer;
        while (longer.size() < 4000)
            longer += text;
        text = std::move(longer);
    }
    const std::size_t n = text.size();

    // The unit search, case-sensitive, from a few starts, the end and past it included.
    for (std::size_t from : {std::size_t{0}, n / 3, n / 2, n > 0 ? n - 1 : 0, n, n + 1}) {
        HX_CHECK(findUnits(text, pattern, from) == naiveFind(text, pattern, from));
        if (!pattern.empty())
            HX_CHECK(findUnits(text, pattern.substr(0, 1), from) ==
                     naiveFind(text, pattern.substr(0, 1), from));
    }

    // Presses of Find Next after Find..., with the caret where the last hit left it or moved.
    FindState state;
    state.reset();
    Reference ref;
    ref.LastCursorPos = -1;
    const auto caretAt = [&](unsigned i) {
        return static_cast<std::ptrdiff_t>(n == 0 ? 0 : carets[i] % (n + 1));
    };
    std::ptrdiff_t caret = caretAt(16);
    for (unsigned press = 0; press < presses; ++press) {
        if ((moves >> press) & 1)
            caret = caretAt(press);
        const FindHit got = FindNext(state, text, caret, pattern);
        const FindHit want = ref.press(text, caret, pattern);
        HX_CHECK(got.found == want.found);
        HX_CHECK(state.AktCursorPos == ref.AktCursorPos);
        HX_CHECK(state.LastCursorPos == ref.LastCursorPos);
        if (got.found) {
            HX_CHECK(got.start == want.start && got.length == want.length);
            HX_CHECK(got.start >= 0 && got.start + got.length <= static_cast<std::ptrdiff_t>(n));
            caret = got.start; // the editor's selection starts at the hit
        }
    }
    return 0;
}
