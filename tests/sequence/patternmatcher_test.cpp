/*
 * Tests PatternMatcher against a naive search that tries every start, plus hand-worked cases, and
 * checks reverseComplementPattern. Matching ignores case. With degenerate set, a pattern letter
 * accepts each base its code stands for, and T and U accept each other. Text letters match only
 * literally, so an N in the text is hit only by a pattern N. Random and highly repetitive texts
 * try pattern lengths below, at and beyond 64.
 */
#include "sequence/patternmatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using helixor::PatternMatcher;

std::vector<std::size_t> hitsOf(std::string_view pattern, bool degenerate, std::string_view text)
{
    std::vector<std::size_t> hits;
    // Starts are kept in the order the callback delivers them, and the comparisons need that order
    // to be ascending, as naiveHits produces.
    PatternMatcher(pattern, degenerate).forEachMatch(text, [&](std::size_t s) {
        hits.push_back(s);
    });
    return hits;
}

char lower(char c)
{
    // Lowers ASCII capitals only, leaving every other char as it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// What a pattern letter accepts, written out as the IUPAC table gives it.
bool accepts(char p, char t, bool degenerate)
{
    p = lower(p);
    t = lower(t);
    if (p == t)
        return true;
    if (!degenerate)
        return false;
    // Each entry is a pattern letter followed by what it accepts. Searching from position 1 skips
    // that key letter, so "rag" lets r accept a or g.
    const std::string_view codes[] = {"tu",  "ut",    "rag",   "yctu",  "scg",  "watu",  "kgtu",
                                      "mac", "bcgtu", "dagtu", "hactu", "vacg", "nacgtu"};
    for (std::string_view code : codes)
        if (code[0] == p)
            return code.find(t, 1) != std::string_view::npos;
    return false;
}

std::vector<std::size_t> naiveHits(std::string_view pattern, bool degenerate, std::string_view text)
{
    std::vector<std::size_t> hits;
    // An empty pattern has no hits, as the WorkedCases entry for "" requires.
    if (pattern.empty())
        return hits;
    // Writing the bound as s + size <= text.size avoids an unsigned wrap when the pattern is
    // longer than the text, which then yields no hits.
    for (std::size_t s = 0; s + pattern.size() <= text.size(); ++s) {
        std::size_t k = 0;
        while (k < pattern.size() && accepts(pattern[k], text[s + k], degenerate))
            ++k;
        if (k == pattern.size())
            hits.push_back(s);
    }
    return hits;
}

TEST(PatternMatcher, WorkedCases)
{
    struct Case {
        std::string pattern;
        bool degenerate;
        std::string text;
        std::vector<std::size_t> hits;
    };
    const Case cases[] = {
        {"AA", false, "AAAA", {0, 1, 2}},
        {"gaattc", false, "xxGAATTCgaAttc", {2, 8}},
        {"GATC", false, "GATCGATC", {0, 4}},
        {"N", false, "ACGTN", {4}},
        {"GAUC", false, "GATC", {}},
        {"GAUC", true, "GATCgauc", {0, 4}},
        {"GATC", true, "GAUC", {0}},
        {"R", true, "ACGTRN", {0, 2, 4}},
        {"GCN", true, "GCAGCCgcgGCTGCUGCNGCX", {0, 3, 6, 9, 12, 15}},
        {"YY", true, "CTUA", {0, 1}},
        {"A-C", true, "A-CA-c", {0, 3}},
        {"", false, "ACGT", {}},
        {"ACGTA", false, "ACGT", {}},
        {"ACGT", false, "", {}},
    };
    // Overlapping hits are all reported: "AA" in "AAAA" gives 0, 1 and 2. A '-' in the pattern
    // matches only '-'.
    for (const Case& c : cases)
        EXPECT_EQ(hitsOf(c.pattern, c.degenerate, c.text), c.hits)
            << c.pattern << (c.degenerate ? " degenerate" : "") << " in " << c.text;
}

// Random patterns of every length class (within a vector, across the ends of one, past the
// 64-position word of the linear search) against texts long enough to span several stretches.
TEST(PatternMatcher, EqualsTheNaiveSearch)
{
    std::mt19937 rng(3);
    const std::string_view textLetters = "ACGTacgtuNnR-";
    const std::string_view patternLetters = "ACGTacgtuNRYSWKMBDHVn-";
    std::string text(200000, ' ');
    for (char& c : text)
        c = textLetters[rng() % (rng() % 8 == 0 ? textLetters.size() : 4)];
    for (std::size_t m : {1, 2, 3, 4, 5, 8, 31, 33, 64, 65, 130}) {
        for (int round = 0; round < 6; ++round) {
            std::string pattern;
            // Even rounds with short patterns copy a slice of the text, so some hits must exist.
            // Random patterns rarely match at all.
            const bool copied = round % 2 == 0 && m < 40;
            if (copied) { // a piece of the text, so that there are hits
                pattern = text.substr(rng() % (text.size() - m), m);
            } else {
                for (std::size_t k = 0; k < m; ++k)
                    pattern.push_back(patternLetters[rng() % patternLetters.size()]);
            }
            for (bool degenerate : {false, true}) {
                // Rounds 0 to 3 search the first 3000 letters, and rounds 4 and 5 search all
                // 200000.
                const std::string_view t =
                    round < 4 ? std::string_view(text).substr(0, 3000) : std::string_view(text);
                EXPECT_EQ(hitsOf(pattern, degenerate, t), naiveHits(pattern, degenerate, t))
                    << pattern << (degenerate ? " degenerate" : "");
            }
        }
    }
}

// Texts that make a filtered search compare at nearly every start: the results stay exact
// when the search goes on linearly.
TEST(PatternMatcher, RepetitiveTextsStayExact)
{
    const std::string allA(100000, 'a');
    std::string almost = allA;
    // A 'c' at every 1000th place, from 999 onward, breaks long runs of a without leaving many
    // matches.
    for (std::size_t i = 999; i < almost.size(); i += 1000)
        almost[i] = 'c';
    // In plain mode the N and r runs match only literal N and r, so they give no hits in these
    // texts. In degenerate mode 70 N match at every start where they fit.
    const std::string patterns[] = {std::string(300, 'A') + "C", std::string(50, 'a'),
                                    std::string(70, 'N'), "aaaaaaaac" + std::string(80, 'n'),
                                    std::string(65, 'r') + "c"};
    for (const std::string& pattern : patterns)
        for (bool degenerate : {false, true})
            for (const std::string_view text : {std::string_view(allA), std::string_view(almost)})
                EXPECT_EQ(hitsOf(pattern, degenerate, text), naiveHits(pattern, degenerate, text))
                    << pattern.size() << (degenerate ? " degenerate" : "");
}

TEST(PatternMatcher, ReverseComplementPattern)
{
    EXPECT_EQ(helixor::reverseComplementPattern("GAATTC"), "GAATTC");
    // U complements to A, like T does.
    EXPECT_EQ(helixor::reverseComplementPattern("ACGTU"), "AACGT");
    // Order is reversed and each code is replaced by its complement code. R and Y swap, as do K
    // and M, B and V, and D and H, while S, W and N stay.
    EXPECT_EQ(helixor::reverseComplementPattern("RYKMBVDHSWN"), "NWSDHBVKMRY");
    // The case of each letter is kept.
    EXPECT_EQ(helixor::reverseComplementPattern("gcNr"), "yNgc");
    EXPECT_EQ(helixor::reverseComplementPattern(""), "");
}

} // namespace
