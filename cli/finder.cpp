/*
 * Formats the hits of a pattern in one stretch of a record's sequence as BED or TSV lines appended
 * to a caller's string. The constructor builds a matcher for the pattern and, with both strands, a
 * second one for its reverse complement. appendHits runs the matchers over the stretch and puts
 * the hits in order of start. It drops those the previous stretch already reported. It turns byte
 * positions into positions in the record by adding `offset` and, for text that is not ASCII, by
 * counting with seqio::utf16Length.
 */
#include "cli/finder.h"

#include "seqio/utf8check.h"

#include <algorithm>
#include <utility>

namespace helixor::cli {

Finder::Finder(const std::string& pattern, bool bothStrands, bool degenerate, FindFormat format)
    : pattern_(pattern), format_(format), forward_(pattern, degenerate)
{
    if (bothStrands)
        reverse_.emplace(reverseComplementPattern(pattern), degenerate);
}

void Finder::appendHits(const Record& rec, std::string_view seq, std::size_t offset,
                        std::size_t context, std::string_view br, std::string& out,
                        std::vector<NumberMark>* marks) const
{
    const std::size_t m = forward_.length();
    // For an ASCII stretch a byte position already is the character position, so the counting
    // below is skipped.
    const bool ascii = seqio::isAsciiBytes(seq);
    // Hits come in order of their start: the units before one are counted on from the last.
    std::size_t countedBytes = 0;
    std::size_t countedUnits = 0;
    // Counts only the bytes since the previous call, which needs the calls to come in
    // non-decreasing order of `at`.
    const auto unitsBefore = [&](std::size_t at) {
        countedUnits += seqio::utf16Length(seq.substr(countedBytes, at - countedBytes));
        countedBytes = at;
        return countedUnits;
    };
    const auto number = [&] {
        if (marks != nullptr)
            marks->push_back({out.size(), static_cast<std::size_t>(rec.number)});
        else
            out += std::to_string(rec.number);
    };
    const auto report = [&](std::size_t at, char strand) {
        // E.g. with m 3 and context 4, a hit at 1 ends at byte 4 and is skipped, while a hit at 2
        // is reported.
        if (at + m <= context)
            return; // found with the previous stretch
        const unsigned long long start = offset + (ascii ? at : unitsBefore(at));
        const unsigned long long end = start + (ascii ? m : seqio::utf16Length(seq.substr(at, m)));
        if (format_ == FindFormat::Bed) {
            if (rec.hasHeader)
                out += rec.id;
            else
                number();
            out += '\t';
            out += std::to_string(start);
            out += '\t';
            out += std::to_string(end);
            out += '\t';
            out += pattern_;
            out += "\t0\t";
            out += strand;
        } else {
            number();
            out += '\t';
            out += rec.id;
            out += '\t';
            // TSV writes a 1-based start and an inclusive end: a hit at character 10 of length 3
            // is 11 to 13 here, but 10 to 13 in BED.
            out += std::to_string(start + 1);
            out += '\t';
            out += std::to_string(end);
            out += '\t';
            out += strand;
            out += '\t';
            out.append(seq.substr(at, m));
        }
        out += br;
    };
    if (!reverse_) {
        forward_.forEachMatch(seq, [&](std::size_t at) { report(at, '+'); });
        return;
    }
    // Both strands: hits in order of their start, the plus strand first at the same start.
    std::vector<std::pair<std::size_t, char>> hits;
    forward_.forEachMatch(seq, [&](std::size_t at) { hits.emplace_back(at, '+'); });
    reverse_->forEachMatch(seq, [&](std::size_t at) { hits.emplace_back(at, '-'); });
    // Stable, so a plus hit, added before the minus hits, stays first at an equal start.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, strand] : hits)
        report(at, strand);
}

} // namespace helixor::cli
