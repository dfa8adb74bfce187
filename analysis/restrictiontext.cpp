/*
 * Turns restriction search results into text, appending each line to the caller's string. Enzymes
 * are first filtered by site length and cut count. Cuts are then written in BED column order,
 * enzymes as tab-separated lines with their 1-based cut positions, and digest fragments as
 * tab-separated lines naming the enzymes at each end. The cut and enzyme writers index `passing`
 * by enzyme, so it must come from passingEnzymes for the same search.
 */
#include "analysis/restrictiontext.h"

#include <algorithm>
#include <charconv>

namespace helixor::analysis {

namespace {

void appendNumber(std::string& out, std::uint64_t v)
{
    // Twenty-four chars hold any 64-bit value, at most twenty digits, so to_chars cannot run out
    // of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

} // namespace

std::vector<bool> passingEnzymes(const RestrictionSearch& search, const RestrictionResult& result,
                                 const EnzymeFilter& filter)
{
    std::vector<bool> pass(search.enzymes().size(), false);
    for (std::size_t e = 0; e < pass.size(); ++e) {
        // Every bound is inclusive, and an enzyme with no entry in counts is taken to have no
        // cuts.
        const std::uint64_t n = e < result.counts.size() ? result.counts[e] : 0;
        const std::size_t site = search.enzymes()[e]->site.size();
        pass[e] = site >= filter.minSite && site <= filter.maxSite && n >= filter.minCuts &&
                  n <= filter.maxCuts;
    }
    return pass;
}

void appendRestrictBed(std::string& out, std::string_view id, const RestrictionSearch& search,
                       const RestrictionResult& result, const std::vector<bool>& passing,
                       std::size_t first, std::size_t last)
{
    // Writes the cuts in [first, last), clamped to the cuts there are; a first at or past last
    // writes nothing.
    last = std::min(last, result.cuts.size());
    for (std::size_t i = first; i < last; ++i) {
        const Cut& c = result.cuts[i];
        if (!passing[c.enzyme])
            continue;
        // Columns: id, site start, site end, name, score 0, strand (- for a bottom-strand
        // reading), then the top and bottom cuts as counts of bases before them. A site across the
        // origin ends above the sequence length.
        const CutPlace p = search.place(c, result.length, result.topology);
        out.append(id);
        out += '\t';
        appendNumber(out, p.siteStart);
        out += '\t';
        appendNumber(out, p.siteEnd);
        out += '\t';
        out.append(search.enzymes()[c.enzyme]->name);
        out += c.reverse ? "\t0\t-\t" : "\t0\t+\t";
        appendNumber(out, p.top);
        out += '\t';
        appendNumber(out, p.bottom);
        out += '\n';
    }
}

std::vector<std::vector<std::uint64_t>> cutPositions(const RestrictionSearch& search,
                                                     const RestrictionResult& result)
{
    std::vector<std::vector<std::uint64_t>> positions(search.enzymes().size());
    for (const Cut& c : result.cuts)
        positions[c.enzyme].push_back(c.top + 1);
    return positions;
}

void appendRestrictTsv(std::string& out, std::string_view id, const RestrictionSearch& search,
                       const RestrictionResult& result, const std::vector<bool>& passing)
{
    const std::vector<std::vector<std::uint64_t>> positions = cutPositions(search, result);
    for (std::size_t e = 0; e < passing.size(); ++e) {
        if (!passing[e])
            continue;
        out.append(id);
        out += '\t';
        out.append(search.enzymes()[e]->name);
        out += '\t';
        out.append(markedSite(*search.enzymes()[e]));
        out += '\t';
        // The count can exceed the positions listed: with a keep limit, an enzyme over it keeps
        // its count but loses its cuts.
        appendNumber(out, result.counts[e]);
        out += '\t';
        for (std::size_t i = 0; i < positions[e].size(); ++i) {
            if (i > 0)
                out += ',';
            appendNumber(out, positions[e][i]);
        }
        out += '\n';
    }
}

std::string endEnzymes(const RestrictionSearch& search, const std::vector<std::uint32_t>& ids)
{
    // "-" stands for an end without an enzyme.
    if (ids.empty())
        return "-";
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += ',';
        out.append(search.enzymes()[ids[i]]->name);
    }
    return out;
}

void appendDigestTsv(std::string& out, std::string_view id, const RestrictionSearch& search,
                     const std::vector<Fragment>& fragments, std::uint64_t sequenceLength)
{
    for (const Fragment& f : fragments) {
        out.append(id);
        out += '\t';
        appendNumber(out, fragmentFirst(f));
        out += '\t';
        appendNumber(out, fragmentLast(f, sequenceLength));
        out += '\t';
        appendNumber(out, f.length);
        out += '\t';
        out.append(endEnzymes(search, f.leftEnzymes));
        out += '\t';
        out.append(endEnzymes(search, f.rightEnzymes));
        out += '\n';
    }
}

} // namespace helixor::analysis
