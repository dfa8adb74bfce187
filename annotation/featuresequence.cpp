/*
 * Reads a feature's letters off its record and translates a CDS the way /translation gives it.
 * featureSequence joins the letters of the parts on this record in reading order. translateCds
 * reads /codon_start and /transl_table, refuses parts on another entry, translates those letters
 * and writes M for a start codon. It then applies each /transl_except through applyException,
 * which turns the exception's first base into an offset in the feature's letters and from there
 * into a codon index.
 */
#include "annotation/featuresequence.h"

#include "sequence/bytes.h"
#include "sequence/geneticcodes.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace helixor::annotation {
namespace {

using seqio::Feature;
using seqio::Location;
using seqio::LocationPart;
using seqio::LocationSpan;
using seqio::Strand;

// Indexes bases in T, C, A, G order, the order isStartCodon's 16a+4b+c lookup assumes; any other
// letter, IUPAC codes included, gives -1.
int baseIndex(char c)
{
    switch (c) {
    case 'T':
    case 't':
    case 'U':
    case 'u':
        return 0;
    case 'C':
    case 'c':
        return 1;
    case 'A':
    case 'a':
        return 2;
    case 'G':
    case 'g':
        return 3;
    default:
        return -1;
    }
}

// A whole number of at most nine decimal digits, nothing else.
std::optional<int> smallNumber(std::string_view text)
{
    // Nine digits at most keeps v no larger than 999999999, so it cannot overflow a 32-bit int.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The one-letter code of a /transl_except amino acid (three-letter code, or TERM, or OTHER).
std::optional<char> aminoAcidLetter(std::string_view name)
{
    struct Name {
        std::string_view three;
        char one;
    };
    static constexpr Name names[] = {
        {"Ala", 'A'}, {"Arg", 'R'}, {"Asn", 'N'},  {"Asp", 'D'},   {"Cys", 'C'}, {"Gln", 'Q'},
        {"Glu", 'E'}, {"Gly", 'G'}, {"His", 'H'},  {"Ile", 'I'},   {"Leu", 'L'}, {"Lys", 'K'},
        {"Met", 'M'}, {"Phe", 'F'}, {"Pro", 'P'},  {"Ser", 'S'},   {"Thr", 'T'}, {"Trp", 'W'},
        {"Tyr", 'Y'}, {"Val", 'V'}, {"Sec", 'U'},  {"Pyl", 'O'},   {"Asx", 'B'}, {"Glx", 'Z'},
        {"Xle", 'J'}, {"Xaa", 'X'}, {"TERM", '*'}, {"OTHER", 'X'},
    };
    // Exact, case-sensitive match; OTHER and Xaa both give X.
    for (const Name& n : names) {
        if (n.three == name)
            return n.one;
    }
    return std::nullopt;
}

// The offset within the feature's letters of the base at `position` of the record, read on
// `strand`, or nothing when no part of the feature holds it.
std::optional<std::size_t> offsetInFeature(const std::vector<LocationPart>& parts,
                                           std::size_t position, Strand strand)
{
    // Letters of the parts before this one that are on this record and hold bases, in the parts'
    // order.
    std::size_t before = 0;
    for (const LocationPart& p : parts) {
        const LocationSpan& s = p.span;
        if (!s.remote.empty() || s.kind == LocationSpan::Kind::Between)
            continue;
        // A reverse part is read from its end: for start 10, end 20, position 12 gives 2 on the
        // forward strand but 20-1-12 = 7 on the reverse.
        if (p.strand == strand && position >= s.start && position < s.end)
            return before +
                   (p.strand == Strand::Forward ? position - s.start : s.end - 1 - position);
        before += s.end - s.start;
    }
    return std::nullopt;
}

// Applies one /transl_except, "(pos:213..215,aa:Sec)" or "(pos:complement(4..6),aa:TERM)".
void applyException(std::string_view value, const std::vector<LocationPart>& parts,
                    std::size_t frame, std::string& protein)
{
    const auto bad = [value]() {
        return TranslationError("/transl_except \"" + std::string(value) +
                                "\" is not (pos:LOCATION,aa:AMINO_ACID)");
    };
    if (value.size() < 2 || value.front() != '(' || value.back() != ')')
        throw bad();
    value = value.substr(1, value.size() - 2);
    // The last ",aa:" marks where the amino acid begins.
    const std::size_t aa = value.rfind(",aa:");
    if (value.substr(0, 4) != "pos:" || aa == std::string_view::npos)
        throw bad();
    Location where;
    try {
        where = seqio::parseLocation(value.substr(4, aa - 4));
    } catch (const seqio::LocationError&) {
        throw bad();
    }
    const std::optional<char> letter = aminoAcidLetter(value.substr(aa + 4));
    if (!letter)
        throw bad();
    const std::vector<LocationPart> at = seqio::partsOf(where);
    if (at.empty())
        throw bad();
    const LocationPart& first = at.front();
    // The exception's first base in reading order: a forward part's start, or a reverse part's
    // last base.
    const std::size_t position =
        first.strand == Strand::Forward ? first.span.start : first.span.end - 1;
    const std::optional<std::size_t> offset = offsetInFeature(parts, position, first.strand);
    // An offset below frame lies in the bases that /codon_start skips.
    if (!offset || *offset < frame)
        return; // outside the reading frame of the CDS: nothing to change
    // With frame 1 (codon_start 2) and offset 7, (7-1)/3 gives codon 2, the third amino acid;
    // codons past the protein are ignored.
    const std::size_t codon = (*offset - frame) / 3;
    if (codon < protein.size())
        protein[codon] = *letter;
}

} // namespace

std::string featureSequence(const Location& location, std::string_view sequence)
{
    std::string out;
    for (const LocationPart& p : seqio::partsOf(location)) {
        const LocationSpan& s = p.span;
        // Parts on another entry, sites and parts that start at or past the sequence's end add no
        // letters.
        if (!s.remote.empty() || s.kind == LocationSpan::Kind::Between ||
            s.start >= sequence.size())
            continue;
        const std::string_view part =
            sequence.substr(s.start, std::min(s.end, sequence.size()) - s.start);
        if (p.strand == Strand::Reverse)
            out += reverseComplement(part);
        else
            out += part;
    }
    return out;
}

std::string_view featureName(const Feature& feature)
{
    // The first qualifier present wins, even when its value is empty.
    for (const std::string_view name : {"label", "gene", "locus_tag", "product"}) {
        if (const std::string* v = feature.qualifier(name))
            return *v;
    }
    return feature.key;
}

bool isStartCodon(int table, std::string_view codon)
{
    if (codon.size() != 3)
        return false;
    const int a = baseIndex(codon[0]);
    const int b = baseIndex(codon[1]);
    const int c = baseIndex(codon[2]);
    if (a < 0 || b < 0 || c < 0)
        return false;
    // The genetic codes' own 'Starts' lines, which the ORF search reads too.
    const CodonTable* code = codonTable(table);
    if (code == nullptr)
        return false;
    // The 64 codons in TCAG order; an 'M' in the Starts line marks a start codon.
    return startCodons(*code)[static_cast<std::size_t>(16 * a + 4 * b + c)] == 'M';
}

std::string translateCds(const Feature& cds, std::string_view sequence)
{
    int frame = 1;
    if (const std::string* v = cds.qualifier("codon_start")) {
        const std::optional<int> n = smallNumber(*v);
        if (!n || *n < 1 || *n > 3)
            throw TranslationError("/codon_start is \"" + *v + "\"; it takes 1, 2 or 3");
        frame = *n;
    }
    int tableId = 1;
    const CodonTable* table = codonTable(1);
    if (const std::string* v = cds.qualifier("transl_table")) {
        const std::optional<int> n = smallNumber(*v);
        // A value that is not a number and a number with no table both leave table null and throw,
        // so *n is read only when it holds a value.
        table = n ? codonTable(*n) : nullptr;
        if (table == nullptr)
            throw TranslationError("/transl_table is \"" + *v +
                                   "\", which is not the number of an NCBI genetic code");
        tableId = *n;
    }
    for (const LocationPart& p : seqio::partsOf(cds.location)) {
        if (!p.span.remote.empty())
            throw TranslationError("it has parts on another entry (" + p.span.remote +
                                   "), whose bases this record does not hold");
    }
    const std::string dna = featureSequence(cds.location, sequence);
    const auto offset = static_cast<std::size_t>(frame - 1);
    // frame - 1 bases are skipped before the first codon.
    std::string protein = translateFrame(dna, frame - 1, *table, '*', true);
    // Any '?' in the translation is written X.
    std::replace(protein.begin(), protein.end(), '?', 'X');

    const std::vector<LocationPart> parts = seqio::partsOf(cds.location);
    bool fivePrimePartial = false;
    for (const LocationPart& p : parts) {
        if (!p.span.remote.empty())
            continue;
        // The first part on this record holds the 5' end: for a reverse part that is its end,
        // hence partialEnd.
        fivePrimePartial = p.strand == Strand::Forward ? p.span.partialStart : p.span.partialEnd;
        break;
    }
    // The first codon becomes M only when the CDS starts in frame at an unmarked 5' end.
    if (frame == 1 && !fivePrimePartial && !protein.empty() &&
        isStartCodon(tableId, std::string_view(dna).substr(0, 3)))
        protein[0] = 'M';
    // Run after the start-codon M, so an exception on the first codon wins.
    for (const seqio::Qualifier& q : cds.qualifiers) {
        if (q.name == "transl_except")
            applyException(q.value, parts, offset, protein);
    }
    // Only one trailing stop is dropped; stops inside the protein stay '*'.
    if (!protein.empty() && protein.back() == '*')
        protein.pop_back();
    return protein;
}

} // namespace helixor::annotation
