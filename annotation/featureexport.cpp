/*
 * Writes a record's features as BED12, GFF3 or FASTA text appended to one growing string.
 * appendFeatures walks the features in order, skips those not wanted or with no part on this
 * record, and hands each one to a per-format writer. Each writer sees only the parts from
 * localParts, which drops parts on another entry. Helpers keep fields from breaking the layout:
 * appendField turns tabs and line breaks into spaces, and appendEscaped and appendSeqId
 * percent-encode for GFF3. exportPreamble returns the GFF3 version line separately from any
 * record's output.
 */
#include "annotation/featureexport.h"

#include "annotation/featuresequence.h"

#include <algorithm>
#include <optional>

namespace helixor::annotation {
namespace {

using seqio::Feature;
using seqio::LocationPart;
using seqio::LocationSpan;
using seqio::Strand;

constexpr char hex[] = "0123456789ABCDEF";

// Writes '%' and two upper-case hex digits, high nibble first; a tab (0x09) becomes "%09".
void percent(unsigned char c, std::string& out)
{
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// GFF3 text of a column: tabs, line breaks, '%' and control characters percent-encoded, and
// in the attributes column also the characters that separate its parts.
void appendEscaped(std::string_view text, bool attribute, std::string& out)
{
    for (const char ch : text) {
        // Comparing as unsigned keeps bytes from 0x80 up as they are; as signed chars they would
        // be negative and fall under the control-character test.
        const auto c = static_cast<unsigned char>(ch);
        // Separators are encoded only in the attributes column, so "a=b" there becomes "a%3Db" but
        // stays as it is in the type column.
        const bool separator = c == ';' || c == '=' || c == '&' || c == ',';
        if (c < 0x20 || c == 0x7F || c == '%' || (attribute && separator))
            percent(c, out);
        else
            out += ch;
    }
}

// A GFF3 sequence identifier: anything outside [a-zA-Z0-9.:^*$@!+_?-|] percent-encoded.
void appendSeqId(std::string_view text, std::string& out)
{
    static constexpr std::string_view allowed = ".:^*$@!+_?-|";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || allowed.find(ch) != std::string_view::npos;
        if (plain)
            out += ch;
        else
            percent(c, out);
    }
}

// A field of a tab-separated line: no tab or line break inside it.
void appendField(std::string_view text, std::string& out)
{
    // A replaced character becomes one space, so the field keeps its length; nothing else is
    // changed.
    for (const char ch : text)
        out += ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
}

bool wanted(const Feature& f, const ExportSettings& settings)
{
    // An empty types list takes every key; otherwise the key must match an entry exactly.
    return settings.types.empty() ||
           std::find(settings.types.begin(), settings.types.end(), f.key) != settings.types.end();
}

// The parts on this record in reading order.
std::vector<LocationPart> localParts(const Feature& f)
{
    std::vector<LocationPart> parts = seqio::partsOf(f.location);
    // A part with a non-empty remote names another entry, so its positions do not index this
    // record's sequence.
    std::erase_if(parts, [](const LocationPart& p) { return !p.span.remote.empty(); });
    return parts;
}

// [start, end) of a part; a site between two bases is empty, at the gap between them.
std::pair<std::size_t, std::size_t> extentOf(const LocationSpan& s)
{
    // A site's start and end are the bases on either side. For start 4 and end 5, the gap is 5.
    // When end is below start, the site sits at the origin and the gap is 0.
    if (s.kind == LocationSpan::Kind::Between) {
        const std::size_t gap = s.end < s.start ? 0 : s.start + 1;
        return {gap, gap};
    }
    return {s.start, s.end};
}

void appendNumber(std::size_t n, std::string& out)
{
    out += std::to_string(n);
}

void appendBedLine(const std::string& id, std::string_view name, char strand,
                   const std::vector<LocationPart>& parts, std::string_view br, std::string& out)
{
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (const LocationPart& p : parts)
        blocks.push_back(extentOf(p.span));
    // Blocks are sorted by start and then merged only when the next one starts strictly inside the
    // previous one. [0,5) and [3,8) become [0,8), while the touching blocks [0,5) and [5,8) stay
    // two blocks.
    std::sort(blocks.begin(), blocks.end());
    std::vector<std::pair<std::size_t, std::size_t>> merged;
    for (const auto& b : blocks) {
        if (!merged.empty() && b.first < merged.back().second)
            merged.back().second = std::max(merged.back().second, b.second);
        else
            merged.push_back(b);
    }
    // front() needs at least one part; appendFeatures skips features with no local part, and
    // appendBed never passes an empty side.
    const std::size_t start = merged.front().first;
    std::size_t end = 0;
    for (const auto& b : merged)
        end = std::max(end, b.second);
    appendField(id, out);
    out += '\t';
    appendNumber(start, out);
    out += '\t';
    appendNumber(end, out);
    out += '\t';
    appendField(name, out);
    // Score column, 0.
    out += "\t0\t";
    out += strand;
    out += '\t';
    appendNumber(start, out);
    out += '\t';
    appendNumber(end, out);
    // Colour 0, then the block count.
    out += "\t0\t";
    appendNumber(merged.size(), out);
    out += '\t';
    // Block sizes and then block starts relative to chromStart, each followed by a comma. Blocks
    // [10,20) and [30,35) give "10,5," and "0,20,".
    for (const auto& b : merged) {
        appendNumber(b.second - b.first, out);
        out += ',';
    }
    out += '\t';
    for (const auto& b : merged) {
        appendNumber(b.first - start, out);
        out += ',';
    }
    out += br;
}

char strandOf(const std::vector<LocationPart>& parts)
{
    const bool allForward = std::all_of(parts.begin(), parts.end(), [](const LocationPart& p) {
        return p.strand == Strand::Forward;
    });
    const bool allReverse = std::all_of(parts.begin(), parts.end(), [](const LocationPart& p) {
        return p.strand == Strand::Reverse;
    });
    return allForward ? '+' : allReverse ? '-' : '.';
}

void appendBed(const seqio::FileRecord& record, const Feature& f, std::string_view br,
               std::string& out)
{
    const std::vector<LocationPart> parts = localParts(f);
    const char strand = strandOf(parts);
    const bool circular =
        record.annotation && record.annotation->topology == seqio::Topology::Circular;
    const std::string_view name = featureName(f);
    // Linear records and mixed-strand features make a single line; only a one-strand feature on a
    // circular record is checked for crossing the origin.
    if (!circular || strand == '.') {
        appendBedLine(record.id, name, strand, parts, br, out);
        return;
    }
    // Reading on across the origin, a part starts before the one it follows (after it, on
    // the minus strand): the parts on each side make a line of their own.
    std::vector<LocationPart> side;
    for (const LocationPart& p : parts) {
        if (!side.empty()) {
            const std::size_t prev = extentOf(side.back().span).first;
            const std::size_t here = extentOf(p.span).first;
            // On the plus strand, parts [90,100) then [0,10) break at the second part because 0 <
            // 90. The result is one line for [90,100) and one for [0,10).
            if (strand == '+' ? here < prev : here > prev) {
                appendBedLine(record.id, name, strand, side, br, out);
                side.clear();
            }
        }
        side.push_back(p);
    }
    appendBedLine(record.id, name, strand, side, br, out);
}

std::size_t codonStart(const Feature& f)
{
    const std::string* v = f.qualifier("codon_start");
    // A codon_start of "2" or "3" means 1 or 2 bases to skip in the first part; any other value,
    // or none, means 0.
    if (v != nullptr && (*v == "2" || *v == "3"))
        return static_cast<std::size_t>((*v)[0] - '1');
    return 0;
}

void appendGff3(const seqio::FileRecord& record, const Feature& f, const std::string& id,
                std::string_view br, std::string& out)
{
    // The attributes, the same on each line: ID, Name, then each qualifier name once with its
    // values in file order.
    std::string attributes = "ID=";
    appendEscaped(id, true, attributes);
    attributes += ";Name=";
    appendEscaped(featureName(f), true, attributes);
    // Holds the names already written, so each name appears once, at its first position, followed
    // by all its values.
    std::vector<std::string_view> done;
    for (const seqio::Qualifier& q : f.qualifiers) {
        if (std::find(done.begin(), done.end(), q.name) != done.end())
            continue;
        done.push_back(q.name);
        attributes += ';';
        appendEscaped(q.name, true, attributes);
        attributes += '=';
        bool first = true;
        for (const seqio::Qualifier& r : f.qualifiers) {
            if (r.name != q.name)
                continue;
            if (!first)
                attributes += ',';
            first = false;
            appendEscaped(r.form == seqio::Qualifier::Form::Bare ? "true" : r.value, true,
                          attributes);
        }
    }
    const bool cds = f.key == "CDS";
    const std::size_t phase0 = cds ? codonStart(f) : 0;
    std::size_t before = 0; // letters of the parts before, in reading order
    for (const LocationPart& p : localParts(f)) {
        const LocationSpan& s = p.span;
        const bool site = s.kind == LocationSpan::Kind::Between;
        // GFF3 is 1-based and inclusive, so a span [s,e) becomes s+1..e. A site uses its gap for
        // both ends, which is base a of a^b.
        const std::size_t first = site ? extentOf(s).first : s.start + 1;
        const std::size_t last = site ? first : s.end;
        appendSeqId(record.id, out);
        out += "\thelixor\t";
        appendEscaped(f.key, false, out);
        out += '\t';
        // A site at gap 0 lies at the origin, and since GFF3 has no position 0 it is written at
        // the sequence length.
        appendNumber(site && first == 0 ? record.sequence.size() : first, out);
        out += '\t';
        appendNumber(site && last == 0 ? record.sequence.size() : last, out);
        out += "\t.\t";
        out += p.strand == Strand::Forward ? '+' : '-';
        out += '\t';
        if (cds) {
            // Bases to skip at the start of this part before the next whole codon begins.
            const std::size_t used = before >= phase0 ? before - phase0 : 0;
            // Phase is the number of bases before the next whole codon. With codon_start 2, the
            // first part has phase 1. If that part holds 8 bases, then before is 8, used is 7, and
            // the next part's phase is (3-1)%3 = 2.
            const std::size_t phase = before < phase0 ? phase0 - before : (3 - used % 3) % 3;
            out += static_cast<char>('0' + phase % 3);
        } else {
            out += '.';
        }
        out += '\t';
        out += attributes;
        out += br;
        // A site has no letters, so it leaves the phase of later parts unchanged.
        if (!site)
            before += s.end - s.start;
    }
}

void appendWrapped(std::string_view text, std::size_t width, std::string_view br, std::string& out)
{
    if (width == 0) {
        out += text;
        out += br;
        return;
    }
    // 130 letters at width 60 give lines of 60, 60 and 10.
    for (std::size_t i = 0; i < text.size(); i += width) {
        out += text.substr(i, width);
        out += br;
    }
}

} // namespace

std::string exportPreamble(const ExportSettings& settings)
{
    if (settings.format != FeatureFormat::Gff3)
        return std::string();
    std::string out = "##gff-version 3";
    out += settings.lineBreak;
    return out;
}

void appendFeatures(const seqio::FileRecord& record, const ExportSettings& settings,
                    std::string& out)
{
    // A record without annotation writes nothing, not even its sequence-region line.
    if (!record.annotation)
        return;
    const std::string_view br = settings.lineBreak;
    const std::vector<Feature>& features = record.annotation->features;
    if (settings.format == FeatureFormat::Gff3) {
        out += "##sequence-region ";
        appendSeqId(record.id, out);
        out += " 1 ";
        appendNumber(record.sequence.size(), out);
        out += br;
    }
    for (std::size_t i = 0; i < features.size(); ++i) {
        const Feature& f = features[i];
        if (!wanted(f, settings) || localParts(f).empty())
            continue;
        // The number is i+1 over all features, so a feature keeps the same ID whatever types
        // leaves out.
        const std::string id = record.id + "_" + std::to_string(i + 1);
        switch (settings.format) {
        case FeatureFormat::Bed:
            appendBed(record, f, br, out);
            break;
        case FeatureFormat::Gff3:
            appendGff3(record, f, id, br, out);
            break;
        case FeatureFormat::Fasta:
        case FeatureFormat::Protein: {
            if (settings.format == FeatureFormat::Protein && f.key != "CDS")
                break;
            // Any part on another entry leaves the feature out, because its letters cannot be
            // assembled from this record. Its number goes to leftOut when one is given.
            if (localParts(f).size() != seqio::partsOf(f.location).size()) {
                if (settings.leftOut != nullptr)
                    settings.leftOut->push_back(i + 1);
                break;
            }
            std::string letters;
            if (settings.format == FeatureFormat::Fasta) {
                letters = featureSequence(f.location, record.sequence);
            } else {
                try {
                    letters = translateCds(f, record.sequence);
                } catch (const TranslationError& e) {
                    // Rethrown with the feature's number and key in front of the original message.
                    throw TranslationError("feature " + std::to_string(i + 1) + " (" + f.key +
                                           "): " + e.what());
                }
            }
            // Empty letters skip the whole entry, title line included.
            if (letters.empty())
                break;
            out += '>';
            appendField(id, out);
            out += ' ';
            appendField(featureName(f), out);
            out += ' ';
            out += seqio::formatLocation(f.location);
            out += br;
            appendWrapped(letters, settings.width, br, out);
            break;
        }
        }
    }
}

} // namespace helixor::annotation
