/*
 * Computes primer figures from UTF-16 sequence text and formats them as the Primer Check report.
 * countBlock counts letters and A, C, G, T/U with case folded, using 16-bit vector lanes.
 * addPrimerStats feeds it blocks small enough that no lane wraps and adds the totals to a
 * PrimerStats. It then rederives gc and the Wallace Tm from those totals, so a body can arrive in
 * pieces over several calls. gcPercent and formatGeneral turn the totals into text, and
 * primerReport joins them into CR LF separated lines.
 */
#include "sequence/primer.h"

#include "sequence/vectorize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace helixor {
namespace {

// Widens each byte to one UTF-16 unit, so only ASCII input comes out unchanged.
void appendAscii(std::u16string& out, const char* s)
{
    for (; *s != '\0'; ++s)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
}

void appendInteger(std::u16string& out, std::int64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    appendAscii(out, buf);
}

} // namespace

namespace {

// One block's counts, kept in 32 bits once the 16-bit lanes are summed.
struct BlockCounts {
    std::uint32_t letters = 0, a = 0, c = 0, g = 0, t = 0;
};

// Counts sixteen units a step in 16-bit lanes; a block is short enough that no lane overflows.
HELIXOR_VECTORIZED BlockCounts countBlock(const char16_t* p, std::size_t n)
{
    using detail::Units16;
    Units16 letters{}, a{}, c{}, g{}, t{};
    std::size_t i = 0;
    for (; i + detail::vectorUnits <= n; i += detail::vectorUnits) {
        const Units16 l = detail::loadUnits(p + i) | 0x20; // folds A-Z onto a-z only
        // A true comparison is all ones, -1: subtracting it counts one.
        // (Plain char constants: clang 14 crashes on a char16_t scalar beside a GNU vector.)
        letters -= reinterpret_cast<Units16>((l - 'a') < 26);
        a -= reinterpret_cast<Units16>(l == 'a');
        c -= reinterpret_cast<Units16>(l == 'c');
        g -= reinterpret_cast<Units16>(l == 'g');
        t -= reinterpret_cast<Units16>((l == 't') | (l == 'u'));
    }
    // Sums the lanes into 32-bit totals before the scalar tail adds to them.
    BlockCounts r;
    for (std::size_t lane = 0; lane < detail::vectorUnits; ++lane) {
        r.letters += letters[lane];
        r.a += a[lane];
        r.c += c[lane];
        r.g += g[lane];
        r.t += t[lane];
    }
    // The units after the last whole vector, counted one at a time with the same tests.
    for (; i < n; ++i) {
        const auto l = static_cast<char16_t>(p[i] | 0x20);
        // The 16-bit subtraction wraps for anything below 'a': '@' (0x40) folds to 0x60, and 0x60
        // - 0x61 is 0xFFFF, so it is not counted.
        r.letters += static_cast<char16_t>(l - u'a') < 26 ? 1u : 0u;
        r.a += l == u'a' ? 1u : 0u;
        r.c += l == u'c' ? 1u : 0u;
        r.g += l == u'g' ? 1u : 0u;
        r.t += ((l == u't') | (l == u'u')) ? 1u : 0u;
    }
    return r;
}

} // namespace

PrimerStats primerStats(std::u16string_view body)
{
    PrimerStats s;
    addPrimerStats(s, body);
    return s;
}

void addPrimerStats(PrimerStats& s, std::u16string_view body)
{
    // Counted in integers and turned into Tm from the counts, so a long body loses nothing to
    // rounding.
    constexpr std::size_t block = 0xFFFF * detail::vectorUnits / 2;
    // Each lane sees at most block / vectorUnits units, half of 0xFFFF, so its 16-bit counter
    // cannot wrap.
    for (std::size_t at = 0; at < body.size(); at += block) {
        const BlockCounts b = countBlock(body.data() + at, std::min(block, body.size() - at));
        s.length += b.letters;
        s.a += b.a;
        s.c += b.c;
        s.g += b.g;
        s.t += b.t;
    }
    // Recomputed from the running totals, so the chunking never changes the result. For "ACGT", a
    // + t = 2 and gc = 2, giving tm = 12.
    s.gc = s.c + s.g;
    s.tm = 2.0 * static_cast<double>(s.a + s.t) + 4.0 * static_cast<double>(s.gc);
}

double gcPercent(const PrimerStats& stats)
{
    // Avoids dividing by zero for a body with no letters.
    if (stats.length == 0)
        return 0.0;
    return static_cast<double>(stats.gc) / static_cast<double>(stats.length) * 100.0;
}

std::u16string formatGeneral(double value, char16_t decimalSeparator)
{
    std::u16string out;
    if (std::isnan(value)) {
        appendAscii(out, "NAN");
        return out;
    }
    if (std::isinf(value)) {
        appendAscii(out, value < 0 ? "-INF" : "INF");
        return out;
    }
    if (value == 0.0) {
        out.push_back(u'0');
        return out;
    }
    if (value < 0) {
        out.push_back(u'-');
        value = -value;
    }
    // The exact binary value's leading decimal digits; the sixth decides the rounding, half up.
    char buf[80];
    // The output is "d.<40 digits>e±XX". buf[0] and buf[2..6] are the first six significant
    // digits, and buf[43] starts the signed exponent.
    std::snprintf(buf, sizeof buf, "%.40e", value);
    char digits[6] = {buf[0], buf[2], buf[3], buf[4], buf[5], buf[6]};
    int exponent = std::atoi(buf + 43);
    int d[5];
    for (int i = 0; i < 5; ++i)
        d[i] = digits[i] - '0';
    // Rounding can carry through every nine. For 99999.5, the digits 9,9,9,9,9,5 become 1,0,0,0,0
    // with exponent 5, which prints as "1E5".
    if (digits[5] >= '5') {
        int i = 4;
        while (i >= 0 && d[i] == 9) {
            d[i] = 0;
            --i;
        }
        if (i >= 0) {
            ++d[i];
        } else {
            d[0] = 1; // 9.9999x rounds to 10.000
            ++exponent;
        }
    }
    // Drops trailing zeros but keeps at least one digit.
    int used = 5;
    while (used > 1 && d[used - 1] == 0)
        --used;

    // For 123.45 (exponent 2) this prints "123", then the separator, then "45".
    if (exponent >= -4 && exponent <= 4) {
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i)
                out.push_back(static_cast<char16_t>(u'0' + (i < used ? d[i] : 0)));
            if (used > exponent + 1) {
                out.push_back(decimalSeparator);
                for (int i = exponent + 1; i < used; ++i)
                    out.push_back(static_cast<char16_t>(u'0' + d[i]));
            }
        } else {
            // For 0.00012 (exponent -4) this gives "0", the separator, three zeros, then "12".
            out.push_back(u'0');
            out.push_back(decimalSeparator);
            for (int i = 0; i < -exponent - 1; ++i)
                out.push_back(u'0');
            for (int i = 0; i < used; ++i)
                out.push_back(static_cast<char16_t>(u'0' + d[i]));
        }
        return out;
    }
    // Scientific form: 0.000015 becomes "1" plus the separator, "5", then "E-5".
    out.push_back(static_cast<char16_t>(u'0' + d[0]));
    if (used > 1) {
        out.push_back(decimalSeparator);
        for (int i = 1; i < used; ++i)
            out.push_back(static_cast<char16_t>(u'0' + d[i]));
    }
    out.push_back(u'E');
    if (exponent < 0)
        out.push_back(u'-');
    appendInteger(out, std::abs(exponent));
    return out;
}

// Tm and the G/C percent share formatGeneral's rounding, while the counts are printed as exact
// integers.
std::u16string primerReport(const PrimerStats& stats, char16_t decimalSeparator)
{
    std::u16string out;
    out += u"Tm = ";
    out += formatGeneral(stats.tm, decimalSeparator);
    out += u" \u00B0C\r\n\r\nLength = ";
    appendInteger(out, stats.length);
    out += u"\r\nG/C = ";
    out += formatGeneral(gcPercent(stats), decimalSeparator);
    out += u" %\r\n\r\nA = ";
    appendInteger(out, stats.a);
    out += u", C = ";
    appendInteger(out, stats.c);
    out += u", G = ";
    appendInteger(out, stats.g);
    out += u", T = ";
    appendInteger(out, stats.t);
    return out;
}

} // namespace helixor
