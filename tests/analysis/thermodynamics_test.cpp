// The primer figures against worked values: melting temperatures from Primer3's oligotm 2.6.1
// (SantaLucia 1998, and Owczarzy 2004 with monovalent ions alone), from Biopython 1.80's Tm_NN
// with saltcorr=7 (Owczarzy 2008), hairpins and dimers from Primer3's ntthal 2.6.1
// (-mv 50 -dv 1.5 -n 0.6 -d 50; -a HAIRPIN, ANY and END1), each computed once and written in.

#include "analysis/secondarystructure.h"
#include "analysis/thermodynamics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace helixor;

// Checks the nearest-neighbour melting figures, oligo weight and extinction, and the hairpin and
// dimer searches against fixed expected values. Table-driven tests turn each row into a
// DuplexConditions, call nearestNeighbour, hairpin or dimer, and compare the result within a
// tolerance. Smaller tests work single figures out by hand from stack sums and salt terms. The
// drawing test fixes the exact text of a dimer and the pair marks of a hairpin. The last tests
// check that bad letters, strands that cannot pair and empty strands give no result rather than a
// zero.
struct TmCase {
    const char* primer;
    // Copied into monovalentMillimolar, so it is in millimolar; divalent and dntp are millimolar
    // too, and oligo goes into oligoNanomolar.
    double monovalent;
    double divalent;
    double dntp;
    double oligo;
    SaltCorrection salt;
    // Expected melting temperature in degrees Celsius, compared within 0.01.
    double tm;
};

// There are seven primers at three conditions under SantaLucia1998 (21 rows), the same seven at
// two monovalent-only conditions under Owczarzy2004 (14 rows), and six of them at four conditions
// under Owczarzy2008 (24 rows), including a magnesium-heavy 20/10 mix. The 2008 rows with no
// magnesium land within about 0.005 of the 2004 ones, e.g. 50.3121 against 50.309784.
const std::vector<TmCase> tmCases = {
    {"CGATCGATCGAATTCGATCG", 50, 1.5, 0.6, 50, SaltCorrection::SantaLucia1998, 56.805503},
    {"CGATCGATCGAATTCGATCG", 50, 0, 0, 50, SaltCorrection::SantaLucia1998, 51.354252},
    {"CGATCGATCGAATTCGATCG", 100, 3, 0.8, 250, SaltCorrection::SantaLucia1998, 61.475622},
    {"GAATTCGAATTCGAATTC", 50, 1.5, 0.6, 50, SaltCorrection::SantaLucia1998, 47.794298},
    {"GAATTCGAATTCGAATTC", 50, 0, 0, 50, SaltCorrection::SantaLucia1998, 42.392337},
    {"GAATTCGAATTCGAATTC", 100, 3, 0.8, 250, SaltCorrection::SantaLucia1998, 52.681440},
    {"TTATCTTCGGATACTGTAT", 50, 1.5, 0.6, 50, SaltCorrection::SantaLucia1998, 46.977332},
    {"TTATCTTCGGATACTGTAT", 50, 0, 0, 50, SaltCorrection::SantaLucia1998, 41.263840},
    {"TTATCTTCGGATACTGTAT", 100, 3, 0.8, 250, SaltCorrection::SantaLucia1998, 52.012840},
    {"GTCCCACCTGG", 50, 1.5, 0.6, 50, SaltCorrection::SantaLucia1998, 38.997251},
    {"GTCCCACCTGG", 50, 0, 0, 50, SaltCorrection::SantaLucia1998, 33.867609},
    {"GTCCCACCTGG", 100, 3, 0.8, 250, SaltCorrection::SantaLucia1998, 45.262190},
    {"GATCCTATGCTTGTGAGTACCCAG", 50, 1.5, 0.6, 50, SaltCorrection::SantaLucia1998, 60.502259},
    {"GATCCTATGCTTGTGAGTACCCAG", 50, 0, 0, 50, SaltCorrection::SantaLucia1998, 54.574241},
    {"GATCCTATGCTTGTGAGTACCCAG", 100, 3, 0.8, 250, SaltCorrection::SantaLucia1998, 65.176401},
    {"ACGTACGTTTTTACGTACGT", 50, 1.5, 0.6, 50, SaltCorrection::SantaLucia1998, 55.539022},
    {"ACGTACGTTTTTACGTACGT", 50, 0, 0, 50, SaltCorrection::SantaLucia1998, 49.967835},
    {"ACGTACGTTTTTACGTACGT", 100, 3, 0.8, 250, SaltCorrection::SantaLucia1998, 60.315754},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 50, 1.5, 0.6, 50, SaltCorrection::SantaLucia1998, 69.270857},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 50, 0, 0, 50, SaltCorrection::SantaLucia1998, 63.106767},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 100, 3, 0.8, 250, SaltCorrection::SantaLucia1998, 73.708480},
    {"CGATCGATCGAATTCGATCG", 50, 0, 0, 50, SaltCorrection::Owczarzy2004, 50.309784},
    {"CGATCGATCGAATTCGATCG", 200, 0, 0, 100, SaltCorrection::Owczarzy2004, 60.395619},
    {"GAATTCGAATTCGAATTC", 50, 0, 0, 50, SaltCorrection::Owczarzy2004, 39.899094},
    {"GAATTCGAATTCGAATTC", 200, 0, 0, 100, SaltCorrection::Owczarzy2004, 50.522098},
    {"TTATCTTCGGATACTGTAT", 50, 0, 0, 50, SaltCorrection::Owczarzy2004, 39.410713},
    {"TTATCTTCGGATACTGTAT", 200, 0, 0, 100, SaltCorrection::Owczarzy2004, 50.114255},
    {"GTCCCACCTGG", 50, 0, 0, 50, SaltCorrection::Owczarzy2004, 36.322089},
    {"GTCCCACCTGG", 200, 0, 0, 100, SaltCorrection::Owczarzy2004, 45.026263},
    {"GATCCTATGCTTGTGAGTACCCAG", 50, 0, 0, 50, SaltCorrection::Owczarzy2004, 54.400858},
    {"GATCCTATGCTTGTGAGTACCCAG", 200, 0, 0, 100, SaltCorrection::Owczarzy2004, 64.631443},
    {"ACGTACGTTTTTACGTACGT", 50, 0, 0, 50, SaltCorrection::Owczarzy2004, 48.006133},
    {"ACGTACGTTTTTACGTACGT", 200, 0, 0, 100, SaltCorrection::Owczarzy2004, 58.628081},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 50, 0, 0, 50, SaltCorrection::Owczarzy2004, 62.731423},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 200, 0, 0, 100, SaltCorrection::Owczarzy2004, 73.303999},
    {"CGATCGATCGAATTCGATCG", 50, 1.5, 0.6, 50, SaltCorrection::Owczarzy2008, 55.7903},
    {"CGATCGATCGAATTCGATCG", 20, 10, 0, 50, SaltCorrection::Owczarzy2008, 59.3854},
    {"CGATCGATCGAATTCGATCG", 100, 3, 0.8, 250, SaltCorrection::Owczarzy2008, 60.6937},
    {"CGATCGATCGAATTCGATCG", 50, 0, 0, 50, SaltCorrection::Owczarzy2008, 50.3121},
    {"TTATCTTCGGATACTGTAT", 50, 1.5, 0.6, 50, SaltCorrection::Owczarzy2008, 45.7769},
    {"TTATCTTCGGATACTGTAT", 20, 10, 0, 50, SaltCorrection::Owczarzy2008, 50.1907},
    {"TTATCTTCGGATACTGTAT", 100, 3, 0.8, 250, SaltCorrection::Owczarzy2008, 51.1383},
    {"TTATCTTCGGATACTGTAT", 50, 0, 0, 50, SaltCorrection::Owczarzy2008, 39.4133},
    {"GTCCCACCTGG", 50, 1.5, 0.6, 50, SaltCorrection::Owczarzy2008, 38.8748},
    {"GTCCCACCTGG", 20, 10, 0, 50, SaltCorrection::Owczarzy2008, 43.9532},
    {"GTCCCACCTGG", 100, 3, 0.8, 250, SaltCorrection::Owczarzy2008, 47.1864},
    {"GTCCCACCTGG", 50, 0, 0, 50, SaltCorrection::Owczarzy2008, 36.3264},
    {"GATCCTATGCTTGTGAGTACCCAG", 50, 1.5, 0.6, 50, SaltCorrection::Owczarzy2008, 60.2183},
    {"GATCCTATGCTTGTGAGTACCCAG", 20, 10, 0, 50, SaltCorrection::Owczarzy2008, 63.2860},
    {"GATCCTATGCTTGTGAGTACCCAG", 100, 3, 0.8, 250, SaltCorrection::Owczarzy2008, 64.5034},
    {"GATCCTATGCTTGTGAGTACCCAG", 50, 0, 0, 50, SaltCorrection::Owczarzy2008, 54.4030},
    {"ACGTACGTTTTTACGTACGT", 50, 1.5, 0.6, 50, SaltCorrection::Owczarzy2008, 54.1577},
    {"ACGTACGTTTTTACGTACGT", 20, 10, 0, 50, SaltCorrection::Owczarzy2008, 58.2034},
    {"ACGTACGTTTTTACGTACGT", 100, 3, 0.8, 250, SaltCorrection::Owczarzy2008, 59.2198},
    {"ACGTACGTTTTTACGTACGT", 50, 0, 0, 50, SaltCorrection::Owczarzy2008, 48.0085},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 50, 1.5, 0.6, 50, SaltCorrection::Owczarzy2008, 69.0544},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 20, 10, 0, 50, SaltCorrection::Owczarzy2008, 71.6420},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 100, 3, 0.8, 250, SaltCorrection::Owczarzy2008, 72.6251},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 50, 0, 0, 50, SaltCorrection::Owczarzy2008, 62.7332},
};

TEST(NearestNeighbour, MeltingTemperatureAgreesWithTheReferenceUnderEachSaltCorrection)
{
    // A failed ASSERT_TRUE ends the whole test at the first primer without figures, while
    // EXPECT_NEAR keeps going, so one run reports every row that is off.
    for (const TmCase& t : tmCases) {
        DuplexConditions c;
        c.monovalentMillimolar = t.monovalent;
        c.divalentMillimolar = t.divalent;
        c.dntpMillimolar = t.dntp;
        c.oligoNanomolar = t.oligo;
        c.saltCorrection = t.salt;
        const auto r = nearestNeighbour(t.primer, c);
        ASSERT_TRUE(r.has_value()) << t.primer;
        // The method is printed as an integer because a scoped enum has no implicit conversion for
        // streaming.
        EXPECT_NEAR(r->meltingCelsius, t.tm, 0.01)
            << t.primer << " " << t.monovalent << "/" << t.divalent << "/" << t.dntp << " method "
            << static_cast<int>(t.salt);
    }
}

// Primer3's oligotm 2.6.1 -sc 2 with magnesium (-tp 1 -n 0 -d 50), where magnesium outweighs
// the monovalent ions (sqrt[Mg2+]/[Mon+] of 6 or more): it takes the 2008 magnesium equation
// without its length term 1/(2(N-1)) (e + f ln[Mg2+] + g ln^2[Mg2+]), and without that term
// ours gives its figures. We keep the term, as the equation is published; the manual page says
// so. (With dNTP, oligotm also takes free magnesium as [Mg2+] - [dNTP], not bound by them.)
TEST(NearestNeighbour, Owczarzy2008IsPrimer3sMagnesiumFormulaWithItsLengthTermKept)
{
    // Each row holds a primer with little monovalent salt and more magnesium, plus the expected
    // figure with the length term left out.
    struct Case {
        const char* primer;
        double monovalent;
        double divalent;
        double oligotm;
    };
    // In molar units the ratio is high in every row: for 1 mM and 0.5 mM, sqrt(0.0005)/0.001 ≈
    // 22.4; for 2 mM and 10 mM, sqrt(0.01)/0.002 = 50.
    const Case cases[] = {
        {"CGATCGATCGAATTCGATCG", 1, 0.5, 55.914293},
        {"CGATCGATCGAATTCGATCG", 1, 1.5, 56.153579},
        {"CGATCGATCGAATTCGATCG", 2, 10, 56.567607},
        {"TTATCTTCGGATACTGTAT", 1, 0.5, 46.195938},
        {"TTATCTTCGGATACTGTAT", 1, 1.5, 46.715047},
        {"TTATCTTCGGATACTGTAT", 2, 10, 47.615446},
        {"GATCCTATGCTTGTGAGTACCCAG", 1, 0.5, 60.149293},
        {"GATCCTATGCTTGTGAGTACCCAG", 1, 1.5, 60.394780},
        {"GATCCTATGCTTGTGAGTACCCAG", 2, 10, 60.819548},
        {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 1, 0.5, 68.778674},
        {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 1, 1.5, 69.037043},
        {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", 2, 10, 69.484122},
    };
    for (const Case& t : cases) {
        DuplexConditions c;
        c.monovalentMillimolar = t.monovalent;
        c.divalentMillimolar = t.divalent;
        // With no dNTP all the magnesium counts as free, so the free-magnesium step of the
        // reference changes nothing here; the oligo concentration stays at its default.
        c.dntpMillimolar = 0;
        c.saltCorrection = SaltCorrection::Owczarzy2008;
        const auto r = nearestNeighbour(t.primer, c);
        ASSERT_TRUE(r.has_value());
        // The logarithm is taken in molar, e.g. 1.5 mM gives ln(0.0015) ≈ -6.502.
        const double lnMg = std::log(t.divalent / 1000.0);
        const double n = static_cast<double>(std::string_view(t.primer).size());
        // For 20 bases the divisor is 38. At 1.5 mM the numerator is about -3.8e-4, giving about
        // -1.0e-5 per kelvin. At 0.5 mM it turns positive, about 3.3e-4, so the sign of the shift
        // changes between these rows.
        const double lengthTerm =
            (-4.82e-4 + 5.25e-4 * lnMg + 8.31e-5 * lnMg * lnMg) / (2.0 * (n - 1.0));
        // The term adds to 1/Tm, so subtracting it from the reciprocal kelvin of our result
        // recovers the term-free figure. For the 20-base primer at 1.5 mM, 56.15 °C without the
        // term corresponds to about 57.2 °C with it.
        const double withoutIt = 1.0 / (1.0 / (r->meltingCelsius + 273.15) - lengthTerm) - 273.15;
        EXPECT_NEAR(withoutIt, t.oligotm, 0.01) << t.primer << " " << t.divalent;
        // The term itself moves a primer's Tm by up to about a degree, either way.
        EXPECT_GT(std::abs(r->meltingCelsius - t.oligotm), 0.3) << t.primer << " " << t.divalent;
    }
}

// Checks one short primer against sums written out by hand under the default conditions (50 mM,
// 1.5 mM Mg, 0.6 mM dNTP).
TEST(NearestNeighbour, FiguresOfOnePrimerWorkedByHand)
{
    // CGATCG: stacks CG GA AT TC CG, terminal G.C twice; self-complementary.
    const auto r = nearestNeighbour("CGATCG", DuplexConditions{});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->selfComplementary);
    // The stacks and end terms sum to -44.6 kcal/mol.
    EXPECT_NEAR(r->enthalpyKcalPerMol, -10.6 - 8.2 - 7.2 - 8.2 - 10.6 + 0.2, 1e-9);
    // Five stacks for six bases. The sodium equivalent is 50 + 120·sqrt(0.9) ≈ 163.84 mM, so the
    // salt term is 1.84·ln(0.16384) ≈ -3.33 cal/K/mol.
    const double salt = 0.368 * 5 * std::log((50 + 120 * std::sqrt(1.5 - 0.6)) / 1000);
    // Before salt the entropy sums to -126.2, and about -129.5 with it.
    EXPECT_NEAR(r->entropyCalPerKMol, -27.2 - 22.2 - 20.4 - 22.2 - 27.2 - 5.6 - 1.4 + salt, 1e-9);
    // The free energy is taken at 37 °C, i.e. 310.15 K. The entropy is divided by 1000 to go from
    // cal to kcal, giving about -44.6 + 40.2 ≈ -4.4 kcal/mol.
    EXPECT_NEAR(r->freeEnergyKcalPerMol,
                r->enthalpyKcalPerMol - 310.15 * r->entropyCalPerKMol / 1000, 1e-9);
}

TEST(NearestNeighbour, OtherLettersGetNoFigures)
{
    // An N anywhere withholds all figures instead of skipping the letter.
    EXPECT_FALSE(nearestNeighbour("ACGTN", DuplexConditions{}).has_value());
    // One base has no neighbour stack, so it gets no figures.
    EXPECT_FALSE(nearestNeighbour("A", DuplexConditions{}).has_value());
    EXPECT_FALSE(primerBases("ACGRT").has_value());
    // Cleaning upper-cases the letters, turns U into T, and drops the space, line break and
    // digits: "acg u\r\n12t" becomes ACGTT.
    EXPECT_EQ(primerBases("acg u\r\n12t"), std::optional<std::string>("ACGTT"));
}

TEST(NearestNeighbour, MagnesiumBelowTheDntpCountsForNothing)
{
    DuplexConditions c;
    c.divalentMillimolar = 0.5;
    c.dntpMillimolar = 0.8;
    // Magnesium of 0.5 mM is below the 0.8 mM dNTP, so no free magnesium remains and only the 50
    // mM monovalent counts.
    EXPECT_DOUBLE_EQ(sodiumEquivalentMillimolar(c), 50.0);
    c.divalentMillimolar = 1.5;
    c.dntpMillimolar = 0.6;
    // Here 1.5 - 0.6 = 0.9 mM is free, giving 50 + 120·0.9487 ≈ 163.84 mM.
    EXPECT_NEAR(sodiumEquivalentMillimolar(c), 50 + 120 * std::sqrt(0.9), 1e-12);
}

TEST(OligoFigures, WeightAndExtinctionWorkedByHand)
{
    // The weight is the sum of the four letters' figures minus one fixed amount: 1235.80 - 61.96 =
    // 1173.84.
    EXPECT_NEAR(molecularWeight("ACGT"), 313.21 + 289.18 + 329.21 + 304.2 - 61.96, 1e-9);
    // AC + CG + GT - C - G.
    EXPECT_DOUBLE_EQ(extinction260("ACGT"), 21200 + 18000 + 20000 - 7400 - 11500);
    // A single base has no pairs to subtract, so it keeps its own value.
    EXPECT_DOUBLE_EQ(extinction260("G"), 11500);
    // The extinction of ACGT is 40300, so one OD is 1e6/40300 ≈ 24.81 nmol.
    EXPECT_NEAR(nanomolesPerOd("ACGT"), 1e6 / 40300, 1e-9);
    // The mass is nanomoles times weight over 1000: 24.81 × 1173.84 / 1000 ≈ 29.13 µg.
    EXPECT_NEAR(microgramsPerOd("ACGT"), 1e6 / 40300 * molecularWeight("ACGT") / 1000, 1e-9);
    // The fixed subtraction is not applied to an empty sequence, so its weight is zero rather than
    // negative.
    EXPECT_DOUBLE_EQ(molecularWeight(""), 0.0);
}

// Chooses the call for a table row: hairpin, dimer in any alignment, or dimer with
// DimerAlignment::ThreePrime.
enum class Kind { Hairpin, Dimer, EndDimer };

// second is empty for hairpins. Rows with found false carry zeros that are never compared.
struct StructureCase {
    const char* first;
    const char* second;
    Kind kind;
    bool found;
    double dg;
    double tm;
};

// Weak structures are still reported, even with melting points far below zero such as -102.27.
// Fully self-complementary primers give the same dimer for both alignments. The last three rows
// pair a primer with its exact reverse complement, which gives the most negative energies.
const std::vector<StructureCase> structureCases = {
    {"CGATCGATCGAATTCGATCG", "", Kind::Hairpin, true, -5.1318, 69.0450},
    {"CGATCGATCGAATTCGATCG", "CGATCGATCGAATTCGATCG", Kind::Dimer, true, -17.3659, 51.6001},
    {"CGATCGATCGAATTCGATCG", "CGATCGATCGAATTCGATCG", Kind::EndDimer, true, -17.3659, 51.6001},
    {"GAATTCGAATTCGAATTC", "GAATTCGAATTCGAATTC", Kind::Dimer, true, -15.4451, 48.7567},
    {"GAATTCGAATTCGAATTC", "GAATTCGAATTCGAATTC", Kind::EndDimer, true, -15.4451, 48.7567},
    {"TTATCTTCGGATACTGTAT", "TTATCTTCGGATACTGTAT", Kind::Dimer, true, -3.7126, -1.3356},
    {"TTATCTTCGGATACTGTAT", "TTATCTTCGGATACTGTAT", Kind::EndDimer, true, -3.7126, -1.3356},
    {"GTCCCACCTGG", "", Kind::Hairpin, false, 0.0, 0.0},
    {"GTCCCACCTGG", "GTCCCACCTGG", Kind::Dimer, true, -3.2609, -16.2236},
    {"GTCCCACCTGG", "GTCCCACCTGG", Kind::EndDimer, true, -3.2609, -16.2236},
    {"GATCCTATGCTTGTGAGTACCCAG", "", Kind::Hairpin, false, 0.0, 0.0},
    {"GATCCTATGCTTGTGAGTACCCAG", "GATCCTATGCTTGTGAGTACCCAG", Kind::Dimer, true, -2.7187, -21.6978},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", "", Kind::Hairpin, true, -4.0362, 68.4816},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", "TCATGTAGCCAGAAGGCTGCAACTCATCGA", Kind::Dimer, true, -8.1388,
     26.5220},
    {"TCATGTAGCCAGAAGGCTGCAACTCATCGA", "TCATGTAGCCAGAAGGCTGCAACTCATCGA", Kind::EndDimer, true,
     -3.1918, 13.6379},
    {"GGGGAAAACCCCTTTTTTTT", "", Kind::Hairpin, true, -1.3123, 55.5955},
    // A stem round a loop whose tetraloop bonus has an entropy far above zero (AGCTTT, inside).
    {"GGGCTAGCTTTTGCTAGCCC", "", Kind::Hairpin, true, -7.9095, 79.969},
    {"GGGGGCTAGCTTTTGCTAGCCCCC", "", Kind::Hairpin, true, -11.1526, 86.522},
    {"GGGGAAAACCCCTTTTTTTT", "GGGGAAAACCCCTTTTTTTT", Kind::Dimer, true, -5.8958, 16.2509},
    {"GGGGAAAACCCCTTTTTTTT", "GGGGAAAACCCCTTTTTTTT", Kind::EndDimer, true, -1.6494, -13.3165},
    {"AGCGGATAACAATTTCACACAGGA", "", Kind::Hairpin, false, 0.0, 0.0},
    {"AGCGGATAACAATTTCACACAGGA", "AGCGGATAACAATTTCACACAGGA", Kind::Dimer, true, -2.3580, -36.7351},
    {"GTAAAACGACGGCCAGT", "", Kind::Hairpin, false, 0.0, 0.0},
    {"GTAAAACGACGGCCAGT", "GTAAAACGACGGCCAGT", Kind::Dimer, true, -5.4846, 2.2367},
    {"GTAAAACGACGGCCAGT", "GTAAAACGACGGCCAGT", Kind::EndDimer, true, -4.1425, 0.7236},
    {"TAATACGACTCACTATAGGG", "", Kind::Hairpin, false, 0.0, 0.0},
    {"TAATACGACTCACTATAGGG", "TAATACGACTCACTATAGGG", Kind::Dimer, true, -4.4796, 4.4257},
    {"TAATACGACTCACTATAGGG", "TAATACGACTCACTATAGGG", Kind::EndDimer, true, -3.9489, -1.4167},
    {"ATTAACCCTCACTAAAGGGA", "ATTAACCCTCACTAAAGGGA", Kind::Dimer, true, -6.1062, 15.7885},
    {"ATTAACCCTCACTAAAGGGA", "ATTAACCCTCACTAAAGGGA", Kind::EndDimer, true, -1.5824, -9.0127},
    {"CAGGAAACAGCTATGAC", "", Kind::Hairpin, false, 0.0, 0.0},
    {"CAGGAAACAGCTATGAC", "CAGGAAACAGCTATGAC", Kind::EndDimer, true, -0.5389, -102.2700},
    {"TAATACGACTCACTATAGGG", "ATTAACCCTCACTAAAGGGA", Kind::Dimer, true, -4.2104, -21.3976},
    {"CGATCGATCGAATTCGATCG", "GTCCCACCTGG", Kind::Dimer, true, -0.5331, -93.0184},
    {"GATCCTATGCTTGTGAGTACCCAG", "CTGGGTACTCACAAGCATAGGATC", Kind::Dimer, true, -24.2360, 60.4400},
    {"CAGGAAACAGCTATGAC", "GTCATAGCTGTTTCCTG", Kind::Dimer, true, -16.0593, 49.0125},
};

TEST(SecondaryStructure, HairpinsAndDimersAgreeWithThermodynamicAlignment)
{
    const DuplexConditions c; // 50 mM, 1.5 mM Mg, 0.6 mM dNTP, 50 nM
    for (const StructureCase& t : structureCases) {
        // The conditional expression picks the call by kind, so one loop covers all three
        // searches.
        const std::optional<SecondaryStructure> r =
            t.kind == Kind::Hairpin ? hairpin(t.first, c)
            : t.kind == Kind::Dimer ? dimer(t.first, t.second, c)
                                    : dimer(t.first, t.second, c, DimerAlignment::ThreePrime);
        // The assertion stops before the result is dereferenced, and rows expected to be absent go
        // no further than this check.
        ASSERT_EQ(r.has_value(), t.found) << t.first << " " << t.second;
        if (!r)
            continue;
        // The tolerance is 0.1 here, looser than the 0.01 used for melting points.
        EXPECT_NEAR(r->freeEnergyKcalPerMol, t.dg, 0.1) << t.first << " " << t.second;
        EXPECT_NEAR(r->meltingCelsius, t.tm, 0.1) << t.first << " " << t.second;
    }
}

TEST(SecondaryStructure, ThreePrimeDimerEndsWithTheFirstStrandsLastBasePaired)
{
    const std::string p = "GGGGAAAACCCCTTTTTTTT";
    const auto any = dimer(p, p, DuplexConditions{});
    const auto end = dimer(p, p, DuplexConditions{}, DimerAlignment::ThreePrime);
    ASSERT_TRUE(any && end);
    // The last pair's first index is that strand's final base, 19 for this 20-base primer.
    EXPECT_EQ(end->pairs.back().first, p.size() - 1);
    // The three-prime search is held to one end, so the free search can only do as well or better;
    // the table gives -5.90 against -1.65.
    EXPECT_LE(any->freeEnergyKcalPerMol, end->freeEnergyKcalPerMol);
}

TEST(SecondaryStructure, DrawingsShowBothStrandsWithTheirPairs)
{
    const std::string p = "CGATCGATCGAATTCGATCG";
    const auto d = dimer(p, p, DuplexConditions{});
    ASSERT_TRUE(d.has_value());
    const std::vector<std::string> lines = dimerDrawing(p, p, *d);
    ASSERT_EQ(lines.size(), 3u);
    // The second strand is written 3' to 5' beneath the first, starting four columns further
    // right, so that each pair sits in one column.
    EXPECT_EQ(lines[0], "5' CGATCGATCGAATTCGATCG     3'");
    // The marks run over columns 7 to 22: top bases 5 to 20 pair with the first 16 letters shown
    // on the bottom strand.
    EXPECT_EQ(lines[1], "       ||||||||||||||||    ");
    EXPECT_EQ(lines[2], "3'     GCTAGCTTAAGCTAGCTAGC 5'");
    const auto h = hairpin(p, DuplexConditions{});
    ASSERT_TRUE(h.has_value());
    const std::vector<std::string> folded = hairpinDrawing(p, *h);
    ASSERT_EQ(folded.size(), 3u);
    // The hairpin drawing keeps three lines; its pair row starts at column 7 and holds six marks.
    EXPECT_EQ(folded[1].find('|'), 7u);
    EXPECT_EQ(std::count(folded[1].begin(), folded[1].end(), '|'), 6);
}

TEST(SecondaryStructure, NothingFormsWithoutPairs)
{
    // A run of A alone has no base that can pair, so no hairpin is returned, not even a
    // zero-energy one.
    EXPECT_FALSE(hairpin("AAAAAAAAAAAA", DuplexConditions{}).has_value());
    EXPECT_FALSE(dimer("AAAAAAAA", "AAAAAAAA", DuplexConditions{}).has_value());
    // An empty strand gives no dimer rather than an error.
    EXPECT_FALSE(dimer("", "ACGT", DuplexConditions{}).has_value());
}

} // namespace
