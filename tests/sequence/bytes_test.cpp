// The byte forms of the per-unit functions against their UTF-16 forms, unit for unit.
#include "sequence/bytes.h"
#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/transforms.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Each byte becomes one unit of the same value; every sample text stays below 0x80, so this is the
// plain ASCII mapping.
std::u16string widen(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// A UTF-16 result outside ASCII has no single-byte counterpart, so it is flagged before being cut
// down to a byte.
std::string narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t u : s) {
        EXPECT_LT(u, 0x80) << "the UTF-16 result left ASCII";
        out.push_back(static_cast<char>(u));
    }
    return out;
}

struct Pair {
    const char* name;
    std::string (*bytes)(std::string_view);
    // The tests hand it a buffer of exactly text.size() bytes, either separate or the input
    // itself.
    void (*bytesOut)(std::string_view, char*);
    std::u16string (*units)(std::u16string_view);
};

// Each name picks its overload by the pointer type of the field it initialises, so one entry tests
// three forms of the same function.
const Pair pairs[] = {
    {"Complement", helixor::Complement, helixor::Complement, helixor::Complement},
    {"reverseText", helixor::reverseText, helixor::reverseText, helixor::reverseText},
    {"reverseComplement", helixor::reverseComplement, helixor::reverseComplement,
     helixor::reverseComplement},
    {"replaceUWithT", helixor::replaceUWithT, helixor::replaceUWithT, helixor::replaceUWithT},
    {"replaceTWithU", helixor::replaceTWithU, helixor::replaceTWithU, helixor::replaceTWithU},
    {"lowerCase", helixor::lowerCase, helixor::lowerCase, helixor::lowerCase},
    {"upperCase", helixor::upperCase, helixor::upperCase, helixor::upperCase},
    {"invertCase", helixor::invertCase, helixor::invertCase, helixor::invertCase},
};

// Texts over all of ASCII, and sequence-like ones, of lengths on both sides of every vector
// width and block size.
std::vector<std::string> sampleTexts()
{
    std::vector<std::string> texts;
    std::string all;
    for (int c = 0; c < 128; ++c)
        all.push_back(static_cast<char>(c));
    texts.push_back(all);
    std::mt19937 rng(7);
    const std::string_view seq = "ACGTUNRYacgtun-\r\n >*";
    for (std::size_t n : {0,  1,  2,  15,  31,  32,   33,   47,   63,   64,   65,
                          95, 96, 97, 127, 500, 2047, 2048, 2049, 5000, 70001}) {
        std::string t(n, ' ');
        for (char& c : t)
            c = (rng() % 4 == 0) ? static_cast<char>(rng() % 128) : seq[rng() % seq.size()];
        texts.push_back(t);
    }
    return texts;
}

TEST(Bytes, EachFunctionEqualsItsUtf16Form)
{
    for (const std::string& text : sampleTexts())
        for (const Pair& p : pairs) {
            const std::string expected = narrow(p.units(widen(text)));
            EXPECT_EQ(p.bytes(text), expected) << p.name << " on " << text.size() << " bytes";
            // The '#' filling makes any byte the function leaves unwritten show up as a mismatch.
            std::string out(text.size(), '#');
            p.bytesOut(text, out.data());
            EXPECT_EQ(out, expected) << p.name << " into a buffer";
            std::string inPlace = text;
            // Input and output are the same buffer here, which checks the results when reads and
            // writes overlap, as they do in a reversal.
            p.bytesOut(inPlace, inPlace.data());
            EXPECT_EQ(inPlace, expected) << p.name << " in place, " << text.size() << " bytes";
        }
}

TEST(Bytes, CleanUpsEqualTheirUtf16Forms)
{
    using Clean = std::string (*)(std::string_view);
    using CleanOut = std::size_t (*)(std::string_view, char*);
    using CleanUnits = std::u16string (*)(std::u16string_view);
    const struct {
        Clean bytes;
        CleanOut out;
        CleanUnits units;
    } filters[] = {{helixor::CleanDNA, helixor::CleanDNA, helixor::CleanDNA},
                   {helixor::CleanProtein, helixor::CleanProtein, helixor::CleanProtein}};
    for (const std::string& text : sampleTexts())
        for (const auto& f : filters) {
            const std::string expected = narrow(f.units(widen(text)));
            EXPECT_EQ(f.bytes(text), expected);
            std::string inPlace = text;
            // The out form returns how many bytes it kept at the front of the buffer, so resizing
            // to that leaves exactly the filtered text.
            inPlace.resize(f.out(inPlace, inPlace.data()));
            EXPECT_EQ(inPlace, expected);
        }
}

TEST(Bytes, KeptPredicatesAgreeWithTheFilters)
{
    // All 65536 units, one at a time: each predicate must be true exactly when a one-unit text
    // survives its filter.
    for (unsigned u = 0; u < 0x10000; ++u) {
        const std::u16string one(1, static_cast<char16_t>(u));
        EXPECT_EQ(helixor::keptByCleanDNA(static_cast<char16_t>(u)),
                  !helixor::CleanDNA(one).empty())
            << u;
        EXPECT_EQ(helixor::keptByCleanProtein(static_cast<char16_t>(u)),
                  !helixor::CleanProtein(one).empty())
            << u;
    }
}

TEST(Bytes, IsAsciiFindsAHighByteAnywhere)
{
    EXPECT_TRUE(helixor::isAscii(""));
    for (std::size_t n : {1, 31, 32, 33, 4095, 4096, 4097, 10000}) {
        std::string t(n, 'A');
        // 0x7F is the highest ASCII byte and must still pass.
        t.back() = '\x7f';
        EXPECT_TRUE(helixor::isAscii(t)) << n;
        // A high byte goes at the first, middle or last place, in lengths on both sides of 32 and
        // 4096.
        for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
            std::string bad = t;
            // 0x80 and 0xFF are the lowest and highest non-ASCII bytes.
            bad[at] = '\x80';
            EXPECT_FALSE(helixor::isAscii(bad)) << n << " at " << at;
            bad[at] = '\xff';
            EXPECT_FALSE(helixor::isAscii(bad)) << n << " at " << at;
        }
    }
}

} // namespace
