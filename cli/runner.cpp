#include "cli/runner.h"

#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/geneticcode.h"
#include "sequence/header.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"

#include <utility>

namespace helixor::cli {
namespace {

// A record text this large is given back to the system as soon as it is no longer needed, so
// that the results do not sit beside it.
constexpr std::size_t releaseUnits = std::size_t{4} << 20;

void dropText(Record& record)
{
    if (record.text.capacity() >= releaseUnits)
        record.text.release();
}

void dropString(std::u16string& s)
{
    std::u16string().swap(s);
}

} // namespace

Runner::Runner(Settings settings) : settings_(std::move(settings))
{
    if (settings_.command == Command::Find) {
        loweredPattern_ = lowerCase(settings_.pattern);
        const std::u16string& p = loweredPattern_;
        border_.assign(p.size(), 0);
        std::size_t k = 0;
        for (std::size_t i = 1; i < p.size(); ++i) {
            while (k > 0 && p[i] != p[k])
                k = border_[k - 1];
            if (p[i] == p[k])
                ++k;
            border_[i] = k;
        }
    }
}

void Runner::header(const Record& record, Output& out) const
{
    if (!record.hasHeader)
        return;
    out.bytes(">");
    out.bytes(record.header);
    out.lineBreak();
}

void Runner::run(Record& record, Output& out)
{
    if (settings_.command == Command::Find) {
        find(record, out);
        return;
    }
    const std::u16string_view body = splitHeaderView(record.text.view()).body;
    std::u16string (*keepBreaks)(std::u16string_view) = nullptr;
    switch (settings_.command) {
    case Command::Complement:
        keepBreaks = Complement;
        break;
    case Command::Reverse:
        keepBreaks = reverseText;
        break;
    case Command::TToU:
        keepBreaks = replaceTWithU;
        break;
    case Command::UToT:
        keepBreaks = replaceUWithT;
        break;
    case Command::Upper:
        keepBreaks = upperCase;
        break;
    case Command::Lower:
        keepBreaks = lowerCase;
        break;
    case Command::InvertCase:
        keepBreaks = invertCase;
        break;
    default:
        break;
    }
    if (settings_.command != Command::Translate)
        header(record, out);
    if (keepBreaks != nullptr) {
        if (body.empty())
            return;
        std::u16string result = keepBreaks(body);
        dropText(record);
        out.text(result);
        out.lineBreak();
        return;
    }
    switch (settings_.command) {
    case Command::CleanDna:
    case Command::CleanProtein: {
        std::u16string result =
            settings_.command == Command::CleanDna ? CleanDNA(body) : CleanProtein(body);
        dropText(record);
        out.wrapped(result, settings_.width);
        return;
    }
    case Command::Revcomp: {
        std::u16string dna = CleanDNA(body);
        dropText(record);
        std::u16string reversed = reverseText(dna);
        dropString(dna);
        std::u16string result = Complement(reversed);
        dropString(reversed);
        out.wrapped(result, settings_.width);
        return;
    }
    case Command::Translate: {
        std::u16string dna = CleanDNA(body);
        dropText(record);
        const int first = settings_.frame == 0 ? 1 : settings_.frame;
        const int last = settings_.frame == 0 ? 3 : settings_.frame;
        for (int f = first; f <= last; ++f) {
            // The header line of the record, or nothing, then the frame, as the view names it.
            out.bytes(">");
            if (record.hasHeader) {
                out.bytes(record.header);
                out.bytes(" ");
            }
            out.bytes("frame");
            out.number(static_cast<unsigned long long>(f));
            out.lineBreak();
            out.wrapped(TranslateFrame(dna, f, false), settings_.width);
        }
        return;
    }
    case Command::View: {
        std::u16string dna = CleanDNA(body);
        dropText(record);
        if (dna.empty())
            return;
        std::u16string laidOut = BuildTranslationText(dna, settings_.display, settings_.frame);
        dropString(dna);
        out.text(laidOut); // every line of it ends in its own line break
        return;
    }
    case Command::Primer: {
        const PrimerStats stats = primerStats(body);
        if (stats.length == 0)
            return; // nothing to report, as in the program
        out.text(primerReport(stats, settings_.decimalSeparator));
        out.lineBreak();
        return;
    }
    default:
        return;
    }
}

void Runner::find(Record& record, Output& out)
{
    ++findRecord_;
    const std::u16string& p = loweredPattern_;
    const std::size_t m = p.size();
    if (m == 0)
        return; // an empty search text is never found
    // Every start the editor's Find Next would select in turn: all matches, overlapping ones
    // included, found in one pass (Knuth-Morris-Pratt) over the lower-cased text.
    std::u16string haystack = lowerCase(record.text.view());
    dropText(record);
    const char16_t* t = haystack.data();
    const std::size_t n = haystack.size();
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = t[i];
        while (k > 0 && u != p[k])
            k = border_[k - 1];
        if (u == p[k])
            ++k;
        if (k == m) {
            out.number(findRecord_);
            out.bytes("\t");
            out.bytes(record.header);
            out.bytes("\t");
            out.number(static_cast<unsigned long long>(i + 1 - m));
            out.bytes("\t");
            out.number(static_cast<unsigned long long>(m));
            out.lineBreak();
            k = border_[k - 1];
        }
    }
}

} // namespace helixor::cli
