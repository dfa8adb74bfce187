// The sequence-file pattern matcher against a plain search over every start, plain and with
// IUPAC codes, on texts long enough to cross its vector filter, its stretches and its linear
// fall-back; and the reverse-strand pattern read back.

#include "fuzz/fuzzinput.h"
#include "sequence/patternmatcher.h"

#include <array>
#include <vector>

namespace {

using helixor::fuzz::Input;

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool accepts(char p, char t, bool degenerate)
{
    p = lower(p);
    t = lower(t);
    if (p == t)
        return true;
    if (!degenerate)
        return false;
    const std::string_view codes[] = {"tu",  "ut",    "rag",   "yctu",  "scg",  "watu",  "kgtu",
                                      "mac", "bcgtu", "dagtu", "hactu", "vacg", "nacgtu"};
    for (std::string_view code : codes)
        if (code[0] == p)
            return code.find(t, 1) != std::string_view::npos;
    return false;
}

std::string bytesOf(std::u16string_view text)
{
    std::string out;
    for (char16_t u : text)
        out.push_back(static_cast<char>(u));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    const bool degenerate = (mode & 0x80) != 0;
    const std::string pattern = bytesOf(in.shortText(80, mode));
    std::string text = bytesOf(in.rest(mode));
    if ((mode & 0x40) != 0 && !text.empty()) {
        // Repeated, a text makes the matcher's filter compare much, and at the longer length
        // it crosses the matcher's stretches of starts.
        const std::size_t length = (mode & 0x20) != 0 ? 140000 : 20000;
        const std::string piece = text;
        while (text.size() < length)
            text += piece;
    }

    std::vector<std::size_t> got;
    const helixor::PatternMatcher matcher(pattern, degenerate);
    HX_CHECK(matcher.length() == pattern.size());
    matcher.forEachMatch(text, [&](std::size_t s) { got.push_back(s); });

    // What each pattern unit accepts, for every byte.
    std::vector<std::array<bool, 256>> accepted(pattern.size());
    for (std::size_t k = 0; k < pattern.size(); ++k)
        for (unsigned b = 0; b < 256; ++b)
            accepted[k][b] = accepts(pattern[k], static_cast<char>(b), degenerate);
    std::vector<std::size_t> expected;
    if (!pattern.empty())
        for (std::size_t s = 0; s + pattern.size() <= text.size(); ++s) {
            std::size_t k = 0;
            while (k < pattern.size() && accepted[k][static_cast<unsigned char>(text[s + k])])
                ++k;
            if (k == pattern.size())
                expected.push_back(s);
        }
    HX_CHECK(got == expected);

    // Read back, the reverse-strand pattern is the pattern with U as T.
    std::string asT = pattern;
    for (char& c : asT)
        c = c == 'U' ? 'T' : c == 'u' ? 't' : c;
    const std::string back = helixor::reverseComplementPattern(pattern);
    HX_CHECK(back.size() == pattern.size());
    HX_CHECK(helixor::reverseComplementPattern(back) == asT);
    return 0;
}
