/*
 * Parses tab-separated enzyme tables and works with IUPAC sites: complement, reverse complement,
 * palindrome test and REBASE-style cut marking. rebaseEnzymes parses the built-in text once, on
 * first call, and sorts it by name without regard to ASCII case. findEnzyme folds case the same
 * way in a linear search. Read errors throw EnzymeTableError naming the 1-based line, with blank
 * and comment lines counted.
 */
#include "analysis/enzymes.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <mutex>

namespace helixor::analysis {

extern const unsigned char rebaseEnzymeText[];
extern const unsigned long rebaseEnzymeTextSize;

namespace {

// Site letters are checked against this set after upper-casing.
constexpr std::string_view iupacCodes = "ACGTRYSWKMBDHVN";

std::string_view builtInText()
{
    // The view refers to the bytes themselves, with no copy.
    return {reinterpret_cast<const char*>(rebaseEnzymeText), rebaseEnzymeTextSize};
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        // A length of npos takes the rest of the line. Consecutive tabs give empty fields, and a
        // trailing tab gives an empty last field, so "a\tb\t" yields 3 fields.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

bool readInt(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole field must be the number: "12x" fails because ptr stops short, and an empty field
    // fails too. from_chars also rejects a leading '+', whitespace and out-of-range values.
    return ec == std::errc() && ptr == end && !text.empty();
}

char upperAscii(char c)
{
    // Only ASCII a-z change, so the locale has no effect.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::vector<Enzyme> parseEnzymeTable(std::string_view text)
{
    std::vector<Enzyme> enzymes;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // After the last line, pos becomes size + 1, which ends the loop.
        pos = end + 1;
        ++lineNumber;
        // This strips the CR of a CRLF line ending.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto bad = [&](const std::string& why) {
            return EnzymeTableError("enzyme table, line " + std::to_string(lineNumber) + ": " +
                                    why);
        };
        const std::vector<std::string_view> f = splitTabs(line);
        if (f.size() != 7)
            throw bad("expected 7 tab-separated fields (name, site, top1, bottom1, top2, "
                      "bottom2, suppliers), found " +
                      std::to_string(f.size()));
        Enzyme e;
        e.name = std::string(f[0]);
        if (e.name.empty())
            throw bad("the enzyme has no name");
        for (const char c : f[1]) {
            const char u = upperAscii(c);
            if (iupacCodes.find(u) == std::string_view::npos)
                throw bad("the site of " + e.name + " holds '" + std::string(1, c) +
                          "', which is not an IUPAC nucleotide code");
            e.site += u;
        }
        if (e.site.empty())
            throw bad("the enzyme " + e.name + " has no site");
        // Columns 2-3 and 4-5 are the two cut pairs. A pair with both fields empty means no cut;
        // with only one empty, readInt fails and the line is rejected.
        for (std::size_t i = 2; i < 6; i += 2) {
            if (f[i].empty() && f[i + 1].empty())
                continue;
            CutPair cut;
            if (!readInt(f[i], cut.top) || !readInt(f[i + 1], cut.bottom) || cut.top < -1000 ||
                cut.top > 1000 || cut.bottom < -1000 || cut.bottom > 1000)
                throw bad("the cut of " + e.name + " is not a pair of whole numbers");
            // Rejecting a second cut without a first keeps cuts[0] as the first cut whenever there
            // are any.
            if (i == 4 && e.cuts.empty())
                throw bad("the enzyme " + e.name + " has a second cut but no first one");
            e.cuts.push_back(cut);
        }
        e.suppliers = std::string(f[6]);
        enzymes.push_back(std::move(e));
    }
    return enzymes;
}

const std::vector<Enzyme>& rebaseEnzymes()
{
    static const std::vector<Enzyme> table = [] {
        std::vector<Enzyme> t = parseEnzymeTable(builtInText());
        // A stable sort keeps table order for names that differ only in case.
        std::stable_sort(t.begin(), t.end(), [](const Enzyme& a, const Enzyme& b) {
            return std::lexicographical_compare(
                a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                [](char x, char y) { return upperAscii(x) < upperAscii(y); });
        });
        return t;
    }();
    return table;
}

std::string rebaseCitation()
{
    std::string out;
    std::string_view text = builtInText();
    // Collects the leading '#' lines until "# Columns:" or the first line that is not a comment.
    while (!text.empty() && text.front() == '#') {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(0, end);
        if (line.starts_with("# Columns:"))
            break;
        // Drops the two leading characters ("# "); min guards a bare "#".
        line.remove_prefix(std::min<std::size_t>(2, line.size()));
        out.append(line);
        out += '\n';
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

const Enzyme* findEnzyme(const std::vector<Enzyme>& enzymes, std::string_view name)
{
    for (const Enzyme& e : enzymes) {
        if (e.name.size() == name.size() &&
            std::equal(e.name.begin(), e.name.end(), name.begin(),
                       [](char x, char y) { return upperAscii(x) == upperAscii(y); }))
            return &e;
    }
    return nullptr;
}

char complementCode(char code)
{
    switch (code) {
    case 'A':
        return 'T';
    case 'T':
        return 'A';
    case 'C':
        return 'G';
    case 'G':
        return 'C';
    case 'R':
        return 'Y';
    case 'Y':
        return 'R';
    case 'K':
        return 'M';
    case 'M':
        return 'K';
    case 'B':
        return 'V';
    case 'V':
        return 'B';
    case 'D':
        return 'H';
    case 'H':
        return 'D';
    default:
        // S, W and N each stand for a set of bases that is closed under complement.
        return code; // S, W, N
    }
}

std::string reverseComplementSite(std::string_view site)
{
    std::string out(site.rbegin(), site.rend());
    for (char& c : out)
        c = complementCode(c);
    return out;
}

bool isPalindromic(std::string_view site)
{
    // Example: GAATTC reversed is CTTAAG, and complemented it is GAATTC again, so it is
    // palindromic.
    return reverseComplementSite(site) == site;
}

std::string markedSite(const Enzyme& enzyme)
{
    const int n = static_cast<int>(enzyme.site.size());
    if (enzyme.cuts.empty())
        return enzyme.site;
    const CutPair& first = enzyme.cuts.front();
    // Example: EcoRI with n = 6, top 1 and bottom 5 = 6 - 1 becomes G^AATTC.
    if (enzyme.cuts.size() == 1 && first.top >= 0 && first.top <= n &&
        first.bottom == n - first.top) {
        std::string out = enzyme.site;
        out.insert(static_cast<std::size_t>(first.top), 1, '^');
        return out;
    }
    const auto pair = [](int a, int b) {
        return "(" + std::to_string(a) + "/" + std::to_string(b) + ")";
    };
    std::string before;
    std::string after;
    for (const CutPair& c : enzyme.cuts) {
        // A cut at or before the site's start is written before the site, negated; any other cut
        // is written after it, relative to the site's end. BsaI (7, 11) gives (1/5); BaeI's (-10,
        // -15) gives (10/15).
        if (c.top <= 0 && c.bottom <= 0)
            before = pair(-c.top, -c.bottom);
        else
            after = pair(c.top - n, c.bottom - n);
    }
    return before + enzyme.site + after;
}

} // namespace helixor::analysis
