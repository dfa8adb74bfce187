/*
 * Turns primer text into bases and computes a primer's duplex thermodynamics, molecular weight and
 * 260 nm absorbance. nearestNeighbour sums the unified stack parameters with terminal and symmetry
 * terms. It then gets a melting temperature by one of three salt corrections: an entropy term per
 * stack, or a term added to 1/Tm at 1 M from the 2004 or 2008 equations.
 * sodiumEquivalentMillimolar and saltEntropyPerStack also supply the per-stack salt entropy of the
 * secondary-structure search. Lookups expect upper-case A, C, G, T as primerBases gives them.
 */
#include "analysis/thermodynamics.h"

#include <array>
#include <cmath>

namespace helixor {
namespace {

constexpr double kelvinOffset = 273.15;

// Base codes A 0, C 1, G 2, T 3.
int code(char b)
{
    // Any other character, lower case included, takes T's code 3.
    switch (b) {
    case 'A':
        return 0;
    case 'C':
        return 1;
    case 'G':
        return 2;
    default:
        return 3;
    }
}

// SantaLucia 1998 unified parameters, 5'-xy-3' / 3'-x'y'-5', at index 4x + y:
// ΔH in kcal/mol, ΔS in cal/(K mol).
// clang-format off
constexpr std::array<double, 16> stackEnthalpy = {
    -7.9, -8.4, -7.8, -7.2,   // AA AC AG AT
    -8.5, -8.0, -10.6, -7.8,  // CA CC CG CT
    -8.2, -9.8, -8.0, -8.4,   // GA GC GG GT
    -7.2, -8.2, -8.5, -7.9,   // TA TC TG TT
};
// Same 4x + y layout as stackEnthalpy.
constexpr std::array<double, 16> stackEntropy = {
    -22.2, -22.4, -21.0, -20.4,
    -22.7, -19.9, -27.2, -21.0,
    -22.2, -24.4, -19.9, -22.4,
    -21.3, -22.2, -22.7, -22.2,
};
// Cantor, Warshaw and Shapiro 1970, L/(mol cm) at 260 nm: dinucleotides at 4x + y, then
// mononucleotides.
constexpr std::array<double, 16> dinucleotideExtinction = {
    27400, 21200, 25000, 22800,
    21200, 14600, 18000, 15200,
    25200, 17600, 21600, 20000,
    23400, 16200, 19000, 16800,
};
// In A, C, G, T order.
constexpr std::array<double, 4> mononucleotideExtinction = {15400, 7400, 11500, 8700};
// clang-format on

bool selfComplementary(std::string_view s)
{
    // A base pairs with its mirror when their codes sum to 3, so an odd length can never match at
    // the middle base: "ACGT" passes, "ACG" fails.
    const std::size_t n = s.size();
    for (std::size_t k = 0; k < n; ++k)
        if (code(s[k]) != 3 - code(s[n - 1 - k]))
            return false;
    return true;
}

double gcFraction(std::string_view s)
{
    std::size_t gc = 0;
    for (const char c : s)
        gc += c == 'G' || c == 'C' ? 1 : 0;
    return static_cast<double>(gc) / static_cast<double>(s.size());
}

// Owczarzy et al. 2008, equation 16 with its coefficients, and the monovalent adjustments of
// equations 18-20 where monovalent ions compete; magnesium bound by dNTP (Ka 3e4 /M) is taken
// off first. Returns the term added to 1/Tm.
double owczarzy2008(std::string_view s, const DuplexConditions& c)
{
    const double mon = c.monovalentMillimolar / 1000.0;
    double mg = c.divalentMillimolar / 1000.0;
    const double dntp = c.dntpMillimolar / 1000.0;
    // Free magnesium x solves Ka·x·(dNTP − Mg + x) = Mg − x, a quadratic whose positive root is
    // taken.
    if (mg > 0 && dntp > 0) {
        constexpr double ka = 3e4;
        const double b = ka * dntp - ka * mg + 1.0;
        mg = (-b + std::sqrt(b * b + 4.0 * ka * mg)) / (2.0 * ka);
    }
    const double fgc = gcFraction(s);
    // Example: 50 mM monovalent with 1.5 mM magnesium gives sqrt(0.0015)/0.05 ≈ 0.77. That is
    // above 0.22, so magnesium decides, and it is below 6, so a, d and g are adjusted.
    if (mg <= 0 || (mon > 0 && std::sqrt(mg) / mon < 0.22)) {
        // Monovalent ions decide: the 2004 correction by them alone.
        if (mon <= 0)
            return 0.0;
        const double l = std::log(mon);
        return (4.29 * fgc - 3.95) * 1e-5 * l + 9.40e-6 * l * l;
    }
    double a = 3.92e-5;
    const double b = -9.11e-6;
    const double cc = 6.26e-5;
    double d = 1.42e-5;
    const double e = -4.82e-4;
    const double f = 5.25e-4;
    double g = 8.31e-5;
    if (mon > 0 && std::sqrt(mg) / mon < 6.0) {
        const double lm = std::log(mon);
        a = 3.92e-5 * (0.843 - 0.352 * std::sqrt(mon) * lm);
        d = 1.42e-5 * (1.279 - 4.03e-3 * lm - 8.03e-3 * lm * lm);
        g = 8.31e-5 * (0.486 - 0.258 * lm + 5.25e-3 * lm * lm * lm);
    }
    const double lmg = std::log(mg);
    const double n = static_cast<double>(s.size());
    return a + b * lmg + fgc * (cc + d * lmg) +
           1.0 / (2.0 * (n - 1.0)) * (e + f * lmg + g * lmg * lmg);
}

} // namespace

std::optional<std::string> primerBases(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Upper-cases by the ASCII offset. U becomes T, whitespace and digits are dropped, and any
        // other character, such as N or '-', rejects the whole text; empty text gives an empty
        // string.
        const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        if (u == 'A' || u == 'C' || u == 'G' || u == 'T')
            out += u;
        else if (u == 'U')
            out += 'T';
        else if (u == ' ' || u == '\t' || u == '\r' || u == '\n' || (u >= '0' && u <= '9'))
            continue;
        else
            return std::nullopt;
    }
    return out;
}

double sodiumEquivalentMillimolar(const DuplexConditions& c)
{
    // Example: 50 mM monovalent, 1.5 mM divalent, 0.6 mM dNTP leaves 0.9 free, adding
    // 120·sqrt(0.9) ≈ 113.8 for 163.8 mM.
    const double free = c.divalentMillimolar - c.dntpMillimolar;
    return c.monovalentMillimolar +
           (c.divalentMillimolar > 0 && free > 0 ? 120.0 * std::sqrt(free) : 0.0);
}

double saltEntropyPerStack(const DuplexConditions& c)
{
    const double na = sodiumEquivalentMillimolar(c);
    // Example: 50 mM gives 0.368·ln 0.05 ≈ −1.10 cal/(K mol) per stack; zero salt gives no
    // correction.
    return na > 0 ? 0.368 * std::log(na / 1000.0) : 0.0;
}

std::optional<NearestNeighbour> nearestNeighbour(std::string_view s, const DuplexConditions& c)
{
    // A single base has no stack to sum.
    if (s.size() < 2)
        return std::nullopt;
    for (const char b : s)
        if (b != 'A' && b != 'C' && b != 'G' && b != 'T')
            return std::nullopt;
    double dh = 0.0;
    double ds = 0.0;
    for (std::size_t k = 0; k + 1 < s.size(); ++k) {
        const auto at = static_cast<std::size_t>(4 * code(s[k]) + code(s[k + 1]));
        dh += stackEnthalpy[at];
        ds += stackEntropy[at];
    }
    // Each end adds its own initiation term, so an A-T pair at both ends adds 4.6 and 8.2.
    for (const char end : {s.front(), s.back()}) {
        const bool gc = end == 'G' || end == 'C';
        dh += gc ? 0.1 : 2.3;
        ds += gc ? -2.8 : 4.1;
    }
    NearestNeighbour r;
    r.selfComplementary = selfComplementary(s);
    if (r.selfComplementary)
        ds += -1.4;
    // A self-complementary strand pairs with itself, so its whole concentration counts instead of
    // a quarter.
    const double strands = c.oligoNanomolar * 1e-9 / (r.selfComplementary ? 1.0 : 4.0);
    // One stack per neighbouring pair; the per-stack salt entropy is scaled by this count.
    const double stacks = static_cast<double>(s.size() - 1);
    double tmKelvin = 0.0;
    if (c.saltCorrection == SaltCorrection::SantaLucia1998) {
        // R as Primer3 takes it for this method.
        constexpr double gas = 1.987;
        ds += saltEntropyPerStack(c) * stacks;
        // Enthalpy is in kcal/mol and entropy in cal/(K mol), hence the factor 1000.
        tmKelvin = dh * 1000.0 / (ds + gas * std::log(strands));
    } else {
        constexpr double gas = 1.9872;
        const double tm1M = dh * 1000.0 / (ds + gas * std::log(strands));
        double term = 0.0;
        if (c.saltCorrection == SaltCorrection::Owczarzy2004) {
            const double l = std::log(sodiumEquivalentMillimolar(c) / 1000.0);
            term = (4.29 * gcFraction(s) - 3.95) * 1e-5 * l + 9.40e-6 * l * l;
        } else {
            term = owczarzy2008(s, c);
        }
        // Both Owczarzy corrections add their term to 1/Tm at 1 M salt.
        tmKelvin = 1.0 / (1.0 / tm1M + term);
        // The entropy that gives this Tm with the same enthalpy.
        ds = dh * 1000.0 / tmKelvin - gas * std::log(strands);
    }
    r.enthalpyKcalPerMol = dh;
    r.entropyCalPerKMol = ds;
    r.meltingCelsius = tmKelvin - kelvinOffset;
    // Free energy at the conditions' temperature, using the salt-adjusted entropy.
    r.freeEnergyKcalPerMol = dh - (c.temperatureCelsius + kelvinOffset) * ds / 1000.0;
    return r;
}

double molecularWeight(std::string_view s)
{
    if (s.empty())
        return 0.0;
    // Each base adds its residue weight; any character other than A, C or G counts as T.
    double w = -61.96;
    for (const char b : s) {
        switch (b) {
        case 'A':
            w += 313.21;
            break;
        case 'C':
            w += 289.18;
            break;
        case 'G':
            w += 329.21;
            break;
        default:
            w += 304.2;
            break;
        }
    }
    return w;
}

double extinction260(std::string_view s)
{
    if (s.empty())
        return 0.0;
    if (s.size() == 1)
        return mononucleotideExtinction[static_cast<std::size_t>(code(s[0]))];
    // Sum of the dinucleotides minus the interior mononucleotides. Example: "ACG" gives 21200 +
    // 18000 − 7400 = 31800.
    double e = 0.0;
    for (std::size_t k = 0; k + 1 < s.size(); ++k)
        e += dinucleotideExtinction[static_cast<std::size_t>(4 * code(s[k]) + code(s[k + 1]))];
    for (std::size_t k = 1; k + 1 < s.size(); ++k)
        e -= mononucleotideExtinction[static_cast<std::size_t>(code(s[k]))];
    return e;
}

double nanomolesPerOd(std::string_view s)
{
    const double e = extinction260(s);
    // Example: an extinction of 31800 gives about 31.4; a zero extinction gives 0 instead of
    // dividing.
    return e > 0 ? 1e6 / e : 0.0;
}

double microgramsPerOd(std::string_view s)
{
    // Nanomoles times g/mol gives nanograms; dividing by 1000 gives micrograms.
    return nanomolesPerOd(s) * molecularWeight(s) / 1000.0;
}

} // namespace helixor
