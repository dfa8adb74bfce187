/*
 * Computes the figures shown for one primer: the counts and GC percent always, and the
 * thermodynamic figures only when the text reads as at least two bases. Hairpin and dimer
 * structures are searched only for primers up to maxStructureBases, and each structure found is
 * stored together with its drawing.
 */
#include "analysis/primeranalysis.h"

namespace helixor {

PrimerFigures analysePrimer(std::u16string_view primer, const DuplexConditions& conditions)
{
    PrimerFigures f;
    f.stats = primerStats(primer);
    f.gcPercent = helixor::gcPercent(f.stats);
    std::string narrow;
    narrow.reserve(primer.size());
    // A non-ASCII unit becomes '?', so the narrow text keeps one char per UTF-16 unit.
    for (const char16_t u : primer)
        narrow += u < 0x80 ? static_cast<char>(u) : '?';
    const std::optional<std::string> bases = primerBases(narrow);
    // With no bases, or only one, just the stats and GC percent are set, and thermodynamic() is
    // false.
    if (!bases || bases->size() < 2)
        return f;
    f.bases = *bases;
    f.nearestNeighbour = nearestNeighbour(f.bases, conditions);
    f.molecularWeight = molecularWeight(f.bases);
    f.extinction260 = extinction260(f.bases);
    f.nanomolesPerOd = nanomolesPerOd(f.bases);
    f.microgramsPerOd = microgramsPerOd(f.bases);
    if (f.bases.size() > maxStructureBases) {
        f.structuresSkipped = true;
        return f;
    }
    if (auto h = hairpin(f.bases, conditions))
        f.hairpin = DrawnStructure{*h, hairpinDrawing(f.bases, *h)};
    // A self-dimer pairs the primer with itself, so the same bases are passed as both strands.
    if (auto d = dimer(f.bases, f.bases, conditions))
        f.selfDimer = DrawnStructure{*d, dimerDrawing(f.bases, f.bases, *d)};
    if (auto e = dimer(f.bases, f.bases, conditions, DimerAlignment::ThreePrime))
        f.endDimer = DrawnStructure{*e, dimerDrawing(f.bases, f.bases, *e)};
    return f;
}

} // namespace helixor
