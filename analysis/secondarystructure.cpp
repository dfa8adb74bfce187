#include "analysis/secondarystructure.h"

#include "analysis/thalparameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace helixor {
namespace {

using namespace helixor::thal;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double kelvinOffset = 273.15;
constexpr double gas = 1.9872;
// Duplex initiation (SantaLucia and Hicks 2004).
constexpr double initEnthalpy = 200.0;
constexpr double initEntropy = -5.7;
// Terminal A-T pair.
constexpr double atEnthalpy = 2200.0;
constexpr double atEntropy = 6.9;
// Interior loop asymmetry: 0.3 kcal/mol per base of difference at 37 °C, all entropic.
constexpr double asymmetryEntropy = -300.0 / 310.15;
constexpr std::size_t maxLoop = 30;
constexpr std::size_t minHairpinLoop = 3;

struct Energy {
    double h = inf;
    double s = inf;
    bool valid() const { return std::isfinite(h) && std::isfinite(s); }
};

Energy operator+(Energy a, Energy b)
{
    return {a.h + b.h, a.s + b.s};
}

int baseCode(char b)
{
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

bool pairs(int x, int y)
{
    return x + y == 3;
}

std::size_t at4(int a, int b, int c, int d)
{
    return static_cast<std::size_t>(64 * a + 16 * b + 4 * c + d);
}

Energy stack(int x0, int x1, int y0, int y1)
{
    const std::size_t k = at4(x0, x1, y0, y1);
    return {stackH[k], stackS[k]};
}

Energy atPenalty(int x, int y)
{
    (void)y;
    return x == 0 || x == 3 ? Energy{atEnthalpy, atEntropy} : Energy{0.0, 0.0};
}

Energy dangle3(int x, int y, int d)
{
    const auto k = static_cast<std::size_t>(16 * x + 4 * y + d);
    return {dangleH[k], dangleS[k]};
}

Energy dangle5(int x, int y, int d)
{
    const auto k = static_cast<std::size_t>(64 + 16 * x + 4 * y + d);
    return {dangleH[k], dangleS[k]};
}

// The end of a duplex at pair x.y, seen with x on the strand read 5' to 3' towards the end:
// `d3` is the unpaired base after x (3' dangle), `d5` the unpaired base after y on the other
// strand (5' dangle); -1 where the strand ends. Where both bases are there, the stem of a
// hairpin takes their terminal mismatch when one is known, a duplex of two strands the
// terminal mismatch or the two dangling ends, whichever leaves the higher melting temperature
// with the initiation (`rc` the strands' concentration term); else the dangling ends.
Energy helixEnd(int x, int y, int d3, int d5, bool hairpinStem, double rc)
{
    const Energy at = atPenalty(x, y);
    Energy dangles = at;
    if (d3 >= 0)
        dangles = dangles + dangle3(x, y, d3);
    if (d5 >= 0)
        dangles = dangles + dangle5(x, y, d5);
    if (d3 < 0 || d5 < 0)
        return dangles;
    const std::size_t k = at4(x, d3, y, d5);
    const Energy mismatch = at + Energy{terminalMismatchH[k], terminalMismatchS[k]};
    if (!mismatch.valid())
        return dangles;
    if (hairpinStem)
        return mismatch;
    const double withMismatch = (mismatch.h + initEnthalpy) / (mismatch.s + initEntropy + rc);
    const double withDangles = (dangles.h + initEnthalpy) / (dangles.s + initEntropy + rc);
    return withMismatch > withDangles ? mismatch : dangles;
}

// A bulge or interior loop between the outer pair x0.y0 (x1, y1 the bases inside it) and the
// inner pair xi.yi (xp, yp the bases just outside it, in the loop), l1 and l2 bases unpaired on
// the x and the y strand.
Energy loopOnly(int x0, int x1, int y0, int y1, int xi, int xp, int yi, int yp, std::size_t l1,
                std::size_t l2)
{
    if (l1 == 0 && l2 == 0)
        return stack(x0, x1, y0, y1);
    const std::size_t size = l1 + l2;
    if (l1 == 0 || l2 == 0) {
        const Energy bulge{bulgeLoopH[size - 1], bulgeLoopS[size - 1]};
        if (size == 1)
            return bulge + stack(x0, xi, y0, yi);
        return bulge + atPenalty(x0, y0) + atPenalty(xi, yi);
    }
    if (l1 == 1 && l2 == 1) {
        const std::size_t a = at4(x0, x1, y0, y1);
        const std::size_t b = at4(yi, yp, xi, xp);
        return {stackMismatchH[a] + stackMismatchH[b], stackMismatchS[a] + stackMismatchS[b]};
    }
    const std::size_t a = at4(x0, x1, y0, y1);
    const std::size_t b = at4(yi, yp, xi, xp);
    const double asym = static_cast<double>(l1 > l2 ? l1 - l2 : l2 - l1);
    return {interiorLoopH[size - 1] + loopMismatchH[a] + loopMismatchH[b],
            interiorLoopS[size - 1] + loopMismatchS[a] + loopMismatchS[b] +
                asymmetryEntropy * asym};
}

// The step from one pair to the next with the salt correction of one stack, which the search
// weighs as it chooses.
Energy loop(int x0, int x1, int y0, int y1, int xi, int xp, int yi, int yp, std::size_t l1,
            std::size_t l2, double salt)
{
    Energy e = loopOnly(x0, x1, y0, y1, xi, xp, yi, yp, l1, l2);
    e.s += salt;
    return e;
}

double special(const std::array<SpecialLoop, 77>& table, std::string_view bases, bool enthalpy)
{
    for (const SpecialLoop& l : table)
        if (l.bases == bases)
            return enthalpy ? l.enthalpy : l.entropy;
    return 0.0;
}

double special3(std::string_view bases, bool enthalpy)
{
    for (const SpecialLoop& l : triloops)
        if (l.bases == bases)
            return enthalpy ? l.enthalpy : l.entropy;
    return 0.0;
}

// The two measures the search weighs structures by: the free energy at 37 °C (lower is
// better, so its negative is returned) and the melting temperature in kelvin.
double stability(Energy e)
{
    if (!e.valid())
        return -inf;
    return -(e.h - 310.15 * e.s);
}

// Whether a closed loop, or a stem from it outwards, can be part of a fold. Several tetraloop
// bonuses of the published tables carry entropies far above zero (up to 4190 cal/(K mol)),
// which no folded strand has; weighed at 37 °C such a loop would outweigh any stem, so a part
// whose enthalpy or entropy comes out above zero is not taken, and the loop melts as a plain
// loop of its size would instead.
bool foldable(Energy e)
{
    return e.valid() && e.h <= 0 && e.s <= 0;
}

double meltingOf(Energy e, double rc)
{
    const double s = e.s + rc;
    if (!e.valid() || s >= 0 || e.h >= 0)
        return -inf;
    return e.h / s;
}

bool selfComplementary(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!pairs(baseCode(a[k]), baseCode(b[b.size() - 1 - k])))
            return false;
    return true;
}

// The figures of a structure whose entropy holds the salt correction of `steps` stacks; for a
// fold, nothing when it is not stable at the temperature before the salt correction, as Primer3
// has it.
std::optional<SecondaryStructure> finish(Energy total, double rc, std::size_t steps,
                                         const DuplexConditions& c, bool unimolecular)
{
    SecondaryStructure r;
    const double s = total.s;
    const double kelvin = c.temperatureCelsius + kelvinOffset;
    const double unsalted = s - saltEntropyPerStack(c) * static_cast<double>(steps);
    if (unimolecular && total.h - kelvin * unsalted > 0)
        return std::nullopt;
    r.enthalpyKcalPerMol = total.h / 1000.0;
    r.entropyCalPerKMol = s;
    r.meltingCelsius = total.h / (s + (unimolecular ? 0.0 : rc)) - kelvinOffset;
    r.freeEnergyKcalPerMol = (total.h - kelvin * s) / 1000.0;
    return r;
}

} // namespace

std::optional<SecondaryStructure> dimer(std::string_view first, std::string_view second,
                                        const DuplexConditions& c, DimerAlignment alignment)
{
    const std::size_t n = first.size();
    const std::size_t m = second.size();
    if (n == 0 || m == 0)
        return std::nullopt;
    std::vector<int> a(n);
    std::vector<int> b(m); // the second strand 3' to 5', facing the first
    for (std::size_t i = 0; i < n; ++i)
        a[i] = baseCode(first[i]);
    for (std::size_t j = 0; j < m; ++j)
        b[j] = baseCode(second[m - 1 - j]);
    const double rc =
        gas *
        std::log(
            c.oligoNanomolar * 1e-9 /
            (selfComplementary(first, first) && selfComplementary(second, second) ? 1.0 : 4.0));
    const Energy init{initEnthalpy, initEntropy};
    const double salt = saltEntropyPerStack(c);

    std::vector<Energy> best(n * m);
    std::vector<std::size_t> from(n * m, std::numeric_limits<std::size_t>::max());
    const auto cell = [m](std::size_t i, std::size_t j) { return i * m + j; };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            if (!pairs(a[i], b[j]))
                continue;
            // Seen from the left end the pair is b[j].a[i] on the second strand read 5' to 3'.
            Energy e =
                helixEnd(b[j], a[i], j > 0 ? b[j - 1] : -1, i > 0 ? a[i - 1] : -1, false, rc);
            double score = stability(e + init);
            std::size_t source = std::numeric_limits<std::size_t>::max();
            const std::size_t pFrom = i > maxLoop + 1 ? i - maxLoop - 1 : 0;
            for (std::size_t p = i; p-- > pFrom;) {
                const std::size_t l1 = i - p - 1;
                const std::size_t qFrom = j > maxLoop + 1 - l1 ? j - (maxLoop + 1 - l1) : 0;
                for (std::size_t q = j; q-- > qFrom;) {
                    const Energy& prev = best[cell(p, q)];
                    if (!prev.valid())
                        continue;
                    const std::size_t l2 = j - q - 1;
                    const Energy step = loop(a[p], a[p + 1], b[q], b[q + 1], a[i], a[i - 1], b[j],
                                             b[j - 1], l1, l2, salt);
                    if (!step.valid())
                        continue;
                    const Energy cand = prev + step;
                    const double t = stability(cand + init);
                    if (t > score) {
                        score = t;
                        e = cand;
                        source = cell(p, q);
                    }
                }
            }
            if (score > -inf) {
                best[cell(i, j)] = e;
                from[cell(i, j)] = source;
            }
        }
    }

    // Each pair keeps the most stable way to it at 37 °C; of the whole duplexes the most stable
    // one wins.
    double bestScore = -inf;
    Energy bestTotal;
    std::size_t bestCell = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (alignment == DimerAlignment::ThreePrime && i + 1 != n)
            continue;
        for (std::size_t j = 0; j < m; ++j) {
            const Energy& e = best[cell(i, j)];
            if (!e.valid())
                continue;
            const Energy total = e +
                                 helixEnd(a[i], b[j], i + 1 < n ? a[i + 1] : -1,
                                          j + 1 < m ? b[j + 1] : -1, false, rc) +
                                 init;
            const double t = stability(total);
            if (t > bestScore) {
                bestScore = t;
                bestTotal = total;
                bestCell = cell(i, j);
            }
        }
    }
    if (bestScore == -inf)
        return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t k = bestCell;; k = from[k]) {
        found.emplace_back(k / m, m - 1 - k % m);
        if (from[k] == std::numeric_limits<std::size_t>::max())
            break;
    }
    std::reverse(found.begin(), found.end());
    std::optional<SecondaryStructure> r = finish(bestTotal, rc, found.size() - 1, c, false);
    if (r)
        r->pairs = std::move(found);
    return r;
}

std::optional<SecondaryStructure> hairpin(std::string_view bases, const DuplexConditions& c)
{
    const std::size_t n = bases.size();
    if (n < minHairpinLoop + 2)
        return std::nullopt;
    std::vector<int> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = baseCode(bases[i]);
    const double salt = saltEntropyPerStack(c);
    std::vector<Energy> best(n * n);
    std::vector<std::size_t> from(n * n, std::numeric_limits<std::size_t>::max());
    const auto cell = [n](std::size_t i, std::size_t j) { return i * n + j; };
    for (std::size_t span = minHairpinLoop + 1; span < n; ++span) {
        for (std::size_t i = 0; i + span < n; ++i) {
            const std::size_t j = i + span;
            if (!pairs(s[i], s[j]))
                continue;
            Energy e;
            double score = -inf;
            std::size_t source = std::numeric_limits<std::size_t>::max();
            const std::size_t size = span - 1;
            if (size <= maxLoop) {
                Energy closed{hairpinLoopH[size - 1], hairpinLoopS[size - 1]};
                if (size == 3) {
                    const std::string_view loopBases = bases.substr(i, 5);
                    closed = closed + atPenalty(s[i], s[j]) +
                             Energy{special3(loopBases, true), special3(loopBases, false)};
                } else {
                    const std::size_t k = at4(s[i], s[i + 1], s[j], s[j - 1]);
                    closed = closed + Energy{loopMismatchH[k], loopMismatchS[k]};
                    if (size == 4) {
                        const std::string_view loopBases = bases.substr(i, 6);
                        closed = closed + Energy{special(tetraloops, loopBases, true),
                                                 special(tetraloops, loopBases, false)};
                    }
                }
                if (foldable(closed)) {
                    e = closed;
                    score = stability(closed);
                }
            }
            for (std::size_t p = i + 1; p < j && p <= i + maxLoop + 1; ++p) {
                const std::size_t l1 = p - i - 1;
                for (std::size_t q = j - 1; q > p + minHairpinLoop && l1 + (j - q - 1) <= maxLoop;
                     --q) {
                    const Energy& inner = best[cell(p, q)];
                    if (!inner.valid())
                        continue;
                    const std::size_t l2 = j - q - 1;
                    const Energy step = loop(s[i], s[i + 1], s[j], s[j - 1], s[p], s[p - 1], s[q],
                                             s[q + 1], l1, l2, salt);
                    if (!step.valid())
                        continue;
                    const Energy cand = inner + step;
                    if (!foldable(cand))
                        continue;
                    const double t = stability(cand);
                    if (t > score) {
                        score = t;
                        e = cand;
                        source = cell(p, q);
                    }
                }
            }
            if (e.valid()) {
                best[cell(i, j)] = e;
                from[cell(i, j)] = source;
            }
        }
    }
    // Each pair keeps the most stable way inwards at 37 °C; of the whole stems the one with
    // the highest melting temperature wins.
    double bestTm = -inf;
    Energy bestTotal;
    std::size_t bestCell = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + minHairpinLoop + 1; j < n; ++j) {
            const Energy& e = best[cell(i, j)];
            if (!e.valid())
                continue;
            // The salt term counts one stack fewer when the stem reaches the strand's 3' end,
            // as Primer3 counts them.
            Energy total = e + helixEnd(s[j], s[i], j + 1 < n ? s[j + 1] : -1,
                                        i > 0 ? s[i - 1] : -1, true, 0.0);
            if (j + 1 == n)
                total.s -= salt;
            const double t = meltingOf(total, 0.0);
            if (t > bestTm) {
                bestTm = t;
                bestTotal = total;
                bestCell = cell(i, j);
            }
        }
    if (bestTm == -inf)
        return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t k = bestCell;; k = from[k]) {
        found.emplace_back(k / n, k % n);
        if (from[k] == std::numeric_limits<std::size_t>::max())
            break;
    }
    const std::size_t steps = found.size() - (found.front().second + 1 == n ? 2 : 1);
    std::optional<SecondaryStructure> r = finish(bestTotal, 0.0, steps, c, true);
    if (r)
        r->pairs = std::move(found);
    return r;
}

namespace {

// Columns of an alignment of two strands, the second written 3' to 5'.
std::vector<std::string> drawAligned(std::string_view top, std::string_view bottom,
                                     const std::vector<std::pair<std::size_t, std::size_t>>& at)
{
    std::string t, mid, b;
    const auto put = [&](std::string_view x, std::string_view y, bool right) {
        const std::size_t w = std::max(x.size(), y.size());
        std::string xs(x), ys(y);
        if (right) {
            xs.insert(0, w - xs.size(), ' ');
            ys.insert(0, w - ys.size(), ' ');
        } else {
            xs.append(w - xs.size(), ' ');
            ys.append(w - ys.size(), ' ');
        }
        t += xs;
        b += ys;
        mid.append(w, ' ');
    };
    std::size_t ti = 0;
    std::size_t bi = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
        const auto [x, y] = at[k];
        put(top.substr(ti, x - ti), bottom.substr(bi, y - bi), k == 0);
        t += top[x];
        b += bottom[y];
        mid += '|';
        ti = x + 1;
        bi = y + 1;
    }
    put(top.substr(ti), bottom.substr(bi), false);
    while (!t.empty() && t.back() == ' ' && b.back() == ' ') {
        t.pop_back();
        b.pop_back();
        mid.pop_back();
    }
    return {"5' " + t + " 3'", "   " + mid, "3' " + b + " 5'"};
}

} // namespace

std::vector<std::string> dimerDrawing(std::string_view first, std::string_view second,
                                      const SecondaryStructure& structure)
{
    const std::string reversed(second.rbegin(), second.rend());
    std::vector<std::pair<std::size_t, std::size_t>> at;
    for (const auto& [x, y] : structure.pairs)
        at.emplace_back(x, second.size() - 1 - y);
    return drawAligned(first, reversed, at);
}

std::vector<std::string> hairpinDrawing(std::string_view bases, const SecondaryStructure& structure)
{
    if (structure.pairs.empty())
        return {};
    const std::size_t inner5 = structure.pairs.back().first;
    const std::size_t inner3 = structure.pairs.back().second;
    const std::size_t loopSize = inner3 - inner5 - 1;
    const std::size_t half = (loopSize + 1) / 2;
    // The 5' arm with the first half of the loop, over the 3' arm read back with the rest.
    const std::string top(bases.substr(0, inner5 + 1 + half));
    std::string bottom(bases.substr(inner5 + 1 + half));
    std::reverse(bottom.begin(), bottom.end());
    std::vector<std::pair<std::size_t, std::size_t>> at;
    for (const auto& [x, y] : structure.pairs)
        at.emplace_back(x, bases.size() - 1 - y);
    std::vector<std::string> lines = drawAligned(top, bottom, at);
    lines.front().replace(lines.front().size() - 3, 3, ")");
    lines.back().replace(lines.back().size() - 3, 3, ")");
    return lines;
}

} // namespace helixor
