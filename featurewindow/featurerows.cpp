/*
 * Works out, once for each feature, what the feature list shows and sorts by: key, name, location
 * text, length in bases, strand and first and end base. Each location is split into parts by
 * seqio::partsOf, and the two helpers walk those parts. The public locationLength and
 * locationStrand give the same answers as the rows for a single location.
 */
#include "featurewindow/featurerows.h"

#include "annotation/featuresequence.h"

#include <algorithm>
#include <limits>

namespace helixor {

namespace {

using Parts = std::vector<seqio::LocationPart>;

std::size_t lengthOf(const Parts& parts, std::size_t sequenceLength)
{
    using Kind = seqio::LocationSpan::Kind;
    std::size_t length = 0;
    for (const seqio::LocationPart& part : parts) {
        const seqio::LocationSpan& s = part.span;
        switch (s.kind) {
        case Kind::Between:
            break;
        case Kind::Base:
        case Kind::Within:
            length += 1;
            break;
        case Kind::Range:
            // An end before the start runs over the origin: start 95, end 5 on a 100-base record
            // counts 100 - 95 + 5 = 10. A wrapping span whose start lies past the record's length
            // adds nothing.
            if (s.end >= s.start)
                length += s.end - s.start;
            else if (s.start <= sequenceLength)
                length += sequenceLength - s.start + s.end;
            break;
        }
    }
    return length;
}

char strandOf(const Parts& parts)
{
    char strand = '.';
    for (const seqio::LocationPart& p : parts) {
        // Parts on another record do not decide the strand; when every part is remote the result
        // stays '.'.
        if (!p.span.remote.empty())
            continue;
        const char here = p.strand == seqio::Strand::Forward ? '+' : '-';
        if (strand != '.' && here != strand)
            return '.';
        strand = here;
    }
    return strand;
}

} // namespace

std::size_t locationLength(const seqio::Location& location, std::size_t sequenceLength)
{
    return lengthOf(seqio::partsOf(location), sequenceLength);
}

char locationStrand(const seqio::Location& location)
{
    return strandOf(seqio::partsOf(location));
}

std::vector<FeatureRow> featureRows(const std::vector<seqio::Feature>& features,
                                    std::size_t sequenceLength)
{
    std::vector<FeatureRow> rows;
    rows.reserve(features.size());
    for (std::size_t i = 0; i < features.size(); ++i) {
        const seqio::Feature& f = features[i];
        FeatureRow row;
        row.feature = i;
        row.key = f.key;
        row.name = std::string(annotation::featureName(f));
        row.location = seqio::formatLocation(f.location);
        const Parts parts = seqio::partsOf(f.location);
        row.length = lengthOf(parts, sequenceLength);
        row.strand = strandOf(parts);
        std::size_t first = std::numeric_limits<std::size_t>::max();
        std::size_t end = 0;
        for (const seqio::LocationPart& p : parts) {
            // Only parts on this record set the sort bounds; when every part is remote, first
            // stays at its maximum and the row keeps 0, 0.
            if (!p.span.remote.empty())
                continue;
            first = std::min(first, p.span.start);
            end = std::max(end, p.span.end);
        }
        if (first != std::numeric_limits<std::size_t>::max()) {
            row.firstBase = first;
            // A wrapping span can leave end below first, so endBase is raised to at least
            // firstBase.
            row.endBase = std::max(first, end);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace helixor
