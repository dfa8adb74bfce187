#include "sequence/primer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace helixor {
namespace {

enum : unsigned char {
    Letter = 1,
    BaseA = 2,
    BaseC = 4,
    BaseG = 8,
    BaseT = 16, // T and U
};

constexpr std::array<unsigned char, 128> primerClass = [] {
    std::array<unsigned char, 128> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c + 32)] = Letter;
    t['A'] = t['a'] = Letter | BaseA;
    t['C'] = t['c'] = Letter | BaseC;
    t['G'] = t['g'] = Letter | BaseG;
    t['T'] = t['t'] = t['U'] = t['u'] = Letter | BaseT;
    return t;
}();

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

PrimerStats primerStats(std::u16string_view body)
{
    // Counted in integers and turned into Tm once, so a long body loses nothing to rounding.
    std::int64_t letters = 0, a = 0, c = 0, g = 0, t = 0;
    for (const char16_t u : body) {
        const unsigned cls = u < 128 ? primerClass[u] : 0u;
        letters += cls & Letter;
        a += (cls >> 1) & 1;
        c += (cls >> 2) & 1;
        g += (cls >> 3) & 1;
        t += (cls >> 4) & 1;
    }
    PrimerStats s;
    s.length = letters;
    s.a = a;
    s.c = c;
    s.g = g;
    s.t = t;
    s.gc = c + g;
    s.tm = 2.0 * static_cast<double>(a + t) + 4.0 * static_cast<double>(c + g);
    return s;
}

double gcPercent(const PrimerStats& stats)
{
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
    std::snprintf(buf, sizeof buf, "%.40e", value);
    char digits[6] = {buf[0], buf[2], buf[3], buf[4], buf[5], buf[6]};
    int exponent = std::atoi(buf + 43);
    int d[5];
    for (int i = 0; i < 5; ++i)
        d[i] = digits[i] - '0';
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
    int used = 5;
    while (used > 1 && d[used - 1] == 0)
        --used;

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
            out.push_back(u'0');
            out.push_back(decimalSeparator);
            for (int i = 0; i < -exponent - 1; ++i)
                out.push_back(u'0');
            for (int i = 0; i < used; ++i)
                out.push_back(static_cast<char16_t>(u'0' + d[i]));
        }
        return out;
    }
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
