// The primer statistics against a plain count, and the number format: five significant digits
// rounded half up on the exact binary value, plain or scientific by the rounded value's size,
// and the printed text reads back to within half a unit of the fifth digit.

#include "fuzz/fuzzinput.h"
#include "sequence/sequence.h"

#include <cmath>
#include <cstring>

namespace {

using namespace helixor;
using helixor::fuzz::Input;

PrimerStats referenceStats(std::u16string_view body)
{
    PrimerStats s;
    for (char16_t u : body) {
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!letter)
            continue;
        ++s.length;
        const char16_t up = u >= u'a' ? static_cast<char16_t>(u - 32) : u;
        if (up == u'A' || up == u'T' || up == u'U')
            s.tm += 2;
        if (up == u'C' || up == u'G') {
            s.tm += 4;
            ++s.gc;
        }
        s.a += up == u'A';
        s.c += up == u'C';
        s.g += up == u'G';
        s.t += up == u'T' || up == u'U';
    }
    return s;
}

// The five significant digits and the decimal exponent of |v| (v finite, not 0), rounded half
// up from the exact decimal expansion of the double, which printf gives in full.
void referenceDigits(double v, int digits[5], int& exponent)
{
    static char buf[1200];
    std::snprintf(buf, sizeof buf, "%.800e", std::fabs(v)); // more digits than any double has
    const char* e = std::strchr(buf, 'e');
    exponent = std::atoi(e + 1);
    const char all[6] = {buf[0], buf[2], buf[3], buf[4], buf[5], buf[6]};
    for (int i = 0; i < 5; ++i)
        digits[i] = all[i] - '0';
    if (all[5] >= '5') {
        int i = 4;
        while (i >= 0 && digits[i] == 9)
            digits[i--] = 0;
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = 1;
            ++exponent;
        }
    }
}

std::string ascii(std::u16string_view s, char16_t separator)
{
    std::string out;
    for (char16_t u : s) {
        if (u == separator)
            out.push_back('.');
        else
            out.push_back(u < 128 ? static_cast<char>(u) : '#');
    }
    return out;
}

void checkFormat(double v, char16_t separator)
{
    const std::u16string text = formatGeneral(v, separator);
    HX_CHECK(!text.empty() && text.size() < 32);
    if (std::isnan(v) || std::isinf(v))
        return;
    const std::string s = ascii(text, separator);
    if (v == 0.0) {
        HX_CHECK(s == "0");
        return;
    }
    int digits[5];
    int exponent = 0;
    referenceDigits(v, digits, exponent);
    const bool scientific = exponent < -4 || exponent > 4;
    HX_CHECK(scientific == (s.find('E') != std::string::npos));
    HX_CHECK((v < 0) == (s[0] == '-'));
    // No trailing zero after the separator, and no separator with nothing after it.
    const std::size_t dot = s.find('.');
    if (dot != std::string::npos) {
        const std::size_t fractionEnd = scientific ? s.find('E') : s.size();
        HX_CHECK(fractionEnd > dot + 1 && s[fractionEnd - 1] != '0');
    }
    // The digits shown are the reference digits, trailing zeros dropped.
    std::string shown;
    for (char c : s.substr(0, scientific ? s.find('E') : s.size()))
        if (c >= '0' && c <= '9')
            shown.push_back(c);
    if (!scientific)
        shown.erase(0, std::min(shown.find_first_not_of('0'), shown.size()));
    std::string want;
    for (int d : digits)
        want.push_back(static_cast<char>('0' + d));
    want.erase(want.find_last_not_of('0') + 1);
    if (!scientific && exponent > 0 && want.size() < static_cast<std::size_t>(exponent) + 1)
        want.append(static_cast<std::size_t>(exponent) + 1 - want.size(), '0');
    HX_CHECK(shown == want);
    // And the text reads back to within half a unit of the fifth digit.
    const long double back = std::strtold(s.c_str(), nullptr);
    const long double exact = v;
    const long double half = 0.5L * std::pow(10.0L, std::floor(std::log10(std::fabs(exact))) - 4);
    HX_CHECK(std::fabs(back - exact) <= half * (1 + 1e-9L));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    constexpr char16_t separators[] = {u'.', u',', 0x066B, u'\''};
    const char16_t separator = separators[mode & 3];

    // Any double at all, and the ratios G/C content takes.
    double any = 0;
    const std::uint64_t bits = in.u64();
    std::memcpy(&any, &bits, sizeof any);
    checkFormat(any, separator);
    const std::uint64_t length = in.u64() % 1000000000 + 1;
    checkFormat(static_cast<double>(in.u64() % (length + 1)) / static_cast<double>(length) * 100.0,
                separator);

    const std::u16string body = in.rest(mode >> 2);
    const PrimerStats got = primerStats(body);
    const PrimerStats want = referenceStats(body);
    HX_CHECK(got.length == want.length && got.a == want.a && got.c == want.c && got.g == want.g &&
             got.t == want.t && got.gc == want.gc && got.tm == want.tm);
    checkFormat(got.tm, separator);
    checkFormat(gcPercent(got), separator);
    const std::u16string report = primerReport(got, separator);
    HX_CHECK(report.rfind(u"Tm = " + formatGeneral(got.tm, separator) + u" \u00B0C\r\n\r\n", 0) ==
             0);
    HX_CHECK(report.find(u"\r\nG/C = " + formatGeneral(gcPercent(got), separator) + u" %\r\n") !=
             std::u16string::npos);
    return 0;
}
