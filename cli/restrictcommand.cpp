/*
 * Implements the `restrict` and `digest` subcommands. The constructor registers their shared and
 * separate options on the parser, and `run` turns those option values into a checked enzyme list,
 * a cut-count filter and a topology. It then builds one `RestrictionSearch` and feeds it every
 * record of every input, converted to site letters. Results go out as BED or TSV cut lists for
 * `restrict`, or as TSV or FASTA fragments for `digest`. The output is marked before each input
 * file and taken back when that file fails, and it is committed only after every file has been
 * read.
 */
#include "cli/restrictcommand.h"

#include "analysis/digest.h"
#include "analysis/enzymes.h"
#include "analysis/restrictionsearch.h"
#include "analysis/restrictiontext.h"
#include "cli/output.h"
#include "cli/records.h"
#include "platform/memory.h"
#include "seqio/bytesource.h"
#include "seqio/feature.h"
#include "seqio/recordreader.h"
#include "seqio/sequencefile.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace helixor::cli {

namespace {

using analysis::Topology;

// Parses a plain decimal count with no sign, spaces or other characters; empty text or any
// non-digit gives nullopt, so "007" gives 7 and "12a" gives nothing.
std::optional<std::uint64_t> count(const std::string& text)
{
    // At most 18 digits keeps v below 10^18, so `v * 10 + digit` can never overflow a 64-bit
    // unsigned value.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// The topology a record is searched with. The options decide when given; otherwise the
// record's own, which GenBank, EMBL and SnapGene records carry; any other record is linear.
Topology recordTopology(const seqio::FileRecord& record, std::optional<Topology> asked)
{
    if (asked)
        return *asked;
    if (record.annotation && record.annotation->topology == seqio::Topology::Circular)
        return Topology::Circular;
    return Topology::Linear;
}

// Offsets in the UTF-8 sequence of each UTF-16 unit that siteLetters() counts, for a
// sequence with characters of several bytes; empty for an ASCII one.
std::vector<std::size_t> unitOffsets(const std::string& seq)
{
    std::vector<std::size_t> offsets;
    bool ascii = true;
    for (const char c : seq)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return offsets;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const auto u = static_cast<unsigned char>(seq[i]);
        // Continuation bytes (10xxxxxx) begin no UTF-16 unit, so they get no offset.
        if ((u & 0xC0) == 0x80)
            continue;
        offsets.push_back(i);
        // A lead byte of 0xF0 or above starts a four-byte character, which is two UTF-16 units, so
        // its offset is pushed twice. For example, "A" + 4-byte char + "C" gives offsets
        // 0,1,1,5,6.
        if (u >= 0xF0)
            offsets.push_back(i); // the second unit of a pair starts no character of its own
    }
    // The closing offset lets offsets[units] name the end of the text, which unitsText needs when
    // a span reaches the last unit.
    offsets.push_back(seq.size());
    return offsets;
}

// The sequence text of units [from, from + n) of a record, going round a circular one.
std::string unitsText(const std::string& seq, const std::vector<std::size_t>& offsets,
                      std::uint64_t units, std::uint64_t from, std::uint64_t n)
{
    std::string out;
    // Each pass copies at most up to the end of the sequence and then wraps to unit 0. For
    // example, units 10, from 8, n 5 copies units 8–9 and then 0–2. `units` must be nonzero
    // whenever n is.
    while (n > 0) {
        const std::uint64_t start = from % units;
        const std::uint64_t take = std::min(n, units - start);
        // With no offsets the sequence is ASCII, so a unit index is also a byte index.
        const std::size_t a = offsets.empty() ? start : offsets[start];
        const std::size_t b = offsets.empty() ? start + take : offsets[start + take];
        out.append(seq, a, b - a);
        n -= take;
        from += take;
    }
    return out;
}

} // namespace

RestrictCommands::RestrictCommands(CLI::App& app)
{
    restrict_ = app.add_subcommand(
        "restrict", "The cuts of restriction enzymes (REBASE) in each record, as BED or TSV");
    digest_ = app.add_subcommand(
        "digest", "The fragments of a digest of each record with all the named enzymes together");
    // Both subcommands get the same loop; `isDigest` decides which options and help texts each one
    // gets.
    for (CLI::App* sub : {restrict_, digest_}) {
        const bool isDigest = sub == digest_;
        CLI::Option* names = sub->add_option(
            "--enzymes", enzymes_,
            isDigest ? "Enzymes to cut with, comma-separated, names in any case"
                     : "Enzymes to look for, comma-separated, names in any case (default: "
                       "every enzyme sold by at least one supplier)");
        if (isDigest) {
            names->required();
        } else {
            // `--all` only widens the default set, so it cannot be combined with an explicit
            // `--enzymes`.
            sub->add_flag("--all", all_, "Every enzyme of REBASE, sold or not")->excludes(names);
            // The numeric options are kept as text and checked in run with count(), so bad input
            // gets this tool's own message.
            sub->add_option("--min-site", minSite_,
                            "Only enzymes whose site has at least N bases (N counted)");
            sub->add_option("--min-cuts", minCuts_,
                            "Only enzymes that cut at least N times (default 1; 0 lists those "
                            "that do not cut in tsv)");
            sub->add_option("--max-cuts", maxCuts_, "Only enzymes that cut at most N times");
            sub->add_option("--format", restrictFormat_,
                            "bed (default): one line per cut; tsv: one line per enzyme")
                ->check(CLI::IsMember({"bed", "tsv"}));
        }
        if (isDigest)
            sub->add_option("--format", digestFormat_,
                            "tsv (default): one line per fragment; fasta: each fragment's "
                            "sequence")
                ->check(CLI::IsMember({"tsv", "fasta"}));
        CLI::Option* circular =
            sub->add_flag("--circular", circular_, "Read every record as a circular sequence");
        sub->add_flag("--linear", linear_, "Read every record as a linear sequence (default)")
            ->excludes(circular);
        sub->add_option(
            "-o,--output", outputPath_,
            "Write to FILE (put in place when the run succeeds; .gz compresses; '-' for "
            "standard output)");
        sub->add_option("FILE", files_, "Input files ('-' for standard input)");
    }
}

bool RestrictCommands::isName(std::string_view command)
{
    return command == "restrict" || command == "digest";
}

int RestrictCommands::run(
    const CLI::App* chosen,
    const std::function<void(const std::string&, const std::string&)>& complain) const
{
    const bool isDigest = chosen == digest_;
    // Reports a usage error and yields exit status 2; the message names the subcommand so the user
    // can find its help.
    const auto usage = [&](const std::string& reason) {
        complain("", reason + " (see helixor-cli " + chosen->get_name() + " --help)");
        return 2;
    };

    const std::vector<analysis::Enzyme>& table = analysis::rebaseEnzymes();
    std::vector<const analysis::Enzyme*> chosenEnzymes;
    // Digest always takes this branch, since its `--enzymes` is required.
    if (!enzymes_.empty() || isDigest) {
        std::size_t start = 0;
        // `<=` lets the piece after the last comma be read; the loop ends once start passes the
        // end. "EcoRI, ,BamHI" yields EcoRI, an empty piece that is skipped, then BamHI.
        while (start <= enzymes_.size()) {
            std::size_t comma = enzymes_.find(',', start);
            if (comma == std::string::npos)
                comma = enzymes_.size();
            std::string name = enzymes_.substr(start, comma - start);
            while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
                name.erase(name.begin());
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            start = comma + 1;
            if (name.empty())
                continue;
            const analysis::Enzyme* e = analysis::findEnzyme(table, name);
            if (e == nullptr)
                return usage("no enzyme named '" + name + "' in REBASE's table");
            // An enzyme whose binding site is known but whose cut positions are not could produce
            // no cuts, so it is refused rather than silently ignored.
            if (e->cuts.empty())
                return usage("REBASE knows where " + e->name + " binds (" + e->site +
                             ") but not where it cuts");
            // Duplicates are compared by table entry, so an enzyme named twice is searched once.
            bool seen = false;
            for (const analysis::Enzyme* c : chosenEnzymes)
                seen = seen || c == e;
            if (!seen)
                chosenEnzymes.push_back(e);
        }
        // Reached when the text holds only commas and blanks, such as ",,".
        if (chosenEnzymes.empty())
            return usage("--enzymes names no enzyme");
    } else {
        // With no `--enzymes`, the default is every enzyme sold by a supplier, or every entry of
        // the table with `--all`.
        for (const analysis::Enzyme& e : table) {
            if (all_ || e.sold())
                chosenEnzymes.push_back(&e);
        }
    }

    analysis::EnzymeFilter filter;
    if (!isDigest) {
        const auto number = [&](const std::string& option, const std::string& text,
                                std::uint64_t& into) {
            // An option left empty keeps the filter's own default.
            if (text.empty())
                return true;
            const auto v = count(text);
            if (!v) {
                // Only reports the problem; the caller returns 2 when this yields false.
                usage(option + " takes a whole number in decimal digits, not '" + text + "'");
                return false;
            }
            into = *v;
            return true;
        };
        std::uint64_t minSite = 0;
        if (!number("--min-site", minSite_, minSite) ||
            !number("--min-cuts", minCuts_, filter.minCuts) ||
            !number("--max-cuts", maxCuts_, filter.maxCuts))
            return 2;
        // The site length is capped at a million before it is narrowed to size_t, so a huge count
        // cannot wrap on a narrower size_t.
        filter.minSite = static_cast<std::size_t>(std::min<std::uint64_t>(minSite, 1000000));
        if (filter.maxCuts < filter.minCuts)
            return usage("--max-cuts is below --min-cuts, so no enzyme could be written");
    }
    // Without either flag, nullopt lets each record's own annotation decide its topology.
    const std::optional<Topology> asked = circular_ ? std::optional(Topology::Circular)
                                          : linear_ ? std::optional(Topology::Linear)
                                                    : std::nullopt;

    // The table's order (names), so that cuts at one place come in enzyme-name order.
    std::sort(chosenEnzymes.begin(), chosenEnzymes.end());
    // One search over the chosen enzymes serves every record of every file.
    const analysis::RestrictionSearch search(chosenEnzymes);

    std::vector<std::string> inputs = files_;
    // With no FILE arguments, standard input is read.
    if (inputs.empty())
        inputs.push_back("-");
    const std::string outputPath = outputPathOf(outputPath_);
    // Writing over an input that is still being read would corrupt it, so the run stops before
    // opening the output.
    if (const auto same = inputThatIsOutput(inputs, outputPath)) {
        complain(*same, "is also the output; write the output to another file");
        return 1;
    }
    std::unique_ptr<Output> out;
    try {
        // An empty path means standard output.
        out = outputPath.empty() ? std::make_unique<Output>(false)
                                 : std::make_unique<Output>(outputPath, false);
    } catch (const seqio::SequenceFileError& e) {
        complain("", e.what());
        return 1;
    }
    // Cuts of enzymes past --max-cuts are only counted; the BED of every cut keeps all.
    const std::uint64_t keep = filter.maxCuts;
    const enum {
        Bed,
        Tsv,
        Fasta
    } format = isDigest                   ? (digestFormat_ == "fasta" ? Fasta : Tsv)
               : restrictFormat_ == "tsv" ? Tsv
                                          : Bed;
    // Counted across all files, so records without a header keep distinct numeric ids from file to
    // file.
    std::size_t recordNumber = 0;
    std::string text;
    for (const std::string& path : inputs) {
        const std::string name = path == "-" ? std::string("standard input") : path;
        try {
            // Everything written for this file after the mark is withdrawn by takeBack if the file
            // fails.
            out->mark();
            seqio::ByteSource input(path);
            seqio::RecordReader reader(input);
            seqio::RecordStretch record;
            roomForLongestRecord(input, record.sequence);
            std::vector<std::uint8_t> letters;
            // The site-letter buffer is sized from the longest record plus 64 bytes of slack, and
            // only when such a size is known.
            if (record.sequence.capacity() > 0) {
                letters.reserve(record.sequence.capacity() + 64);
                platform::preferHugePages(letters.data(), letters.capacity());
            }
            while (reader.next(record)) {
                ++recordNumber;
                const std::string id = record.hasHeader ? record.id : std::to_string(recordNumber);
                const Topology topology = recordTopology(record, asked);
                if (letters.capacity() < record.sequence.size() + 64)
                    letters.reserve(record.sequence.size() + 64);
                // siteLetters fills `letters` from the record's sequence.
                analysis::siteLetters(record.sequence, letters);
                const analysis::RestrictionResult result =
                    search.run(std::move(letters), topology, isDigest ? ~std::uint64_t{0} : keep);
                // The buffer was moved into the search, so it is reset to a known empty state; the
                // reserve above sizes it again for the next record.
                letters = {};
                text.clear();
                if (!isDigest) {
                    // Decides from the filter which enzymes appear in this record's output.
                    const std::vector<bool> passing =
                        analysis::passingEnzymes(search, result, filter);
                    if (format == Tsv) {
                        analysis::appendRestrictTsv(text, id, search, result, passing);
                        out->bytes(text);
                        continue;
                    }
                    // A genome's cuts are millions of lines: written a piece at a time.
                    constexpr std::size_t piece = 1 << 14;
                    // Pieces of 16384 cuts each keep `text` small however many cuts a record has.
                    for (std::size_t i = 0; i < result.cuts.size(); i += piece) {
                        text.clear();
                        analysis::appendRestrictBed(text, id, search, result, passing, i,
                                                    i + piece);
                        out->bytes(text);
                    }
                    continue;
                }
                const std::vector<analysis::Fragment> fragments = analysis::digest(result);
                if (format == Tsv) {
                    analysis::appendDigestTsv(text, id, search, fragments, result.length);
                    out->bytes(text);
                    continue;
                }
                // Needed only for FASTA, to turn fragment positions in units back into byte ranges
                // of the sequence.
                const std::vector<std::size_t> offsets = unitOffsets(record.sequence);
                for (const analysis::Fragment& f : fragments) {
                    text = ">" + id + ":" + std::to_string(analysis::fragmentFirst(f)) + "-" +
                           std::to_string(analysis::fragmentLast(f, result.length)) +
                           " length=" + std::to_string(f.length) +
                           " ends=" + analysis::endEnzymes(search, f.leftEnzymes) + "/" +
                           analysis::endEnzymes(search, f.rightEnzymes) + "\n";
                    out->bytes(text);
                    std::size_t column = 0;
                    // Wraps at 60 letters, with `column` carried between calls; an empty offset
                    // table tells `wrapped` the text is ASCII.
                    out->wrapped(
                        unitsText(record.sequence, offsets, result.length, f.start, f.length), 60,
                        column, offsets.empty());
                    out->endWrapped(column);
                }
            }
        } catch (const seqio::SequenceFileError& e) {
            // Withdraws this file's partial output and stops; any later files are not read.
            out->takeBack();
            complain("", e.what());
            return 1;
        } catch (const std::bad_alloc&) {
            out->takeBack();
            complain(name, "a record is too large for the memory of this machine");
            return 1;
        } catch (const std::length_error&) {
            out->takeBack();
            complain(name, "a record is too large for the memory of this machine");
            return 1;
        }
    }
    try {
        // Commit can fail as well, such as when the output cannot be put in place, and that
        // failure is reported with status 1.
        out->commit();
    } catch (const seqio::SequenceFileError& e) {
        complain("", e.what());
        return 1;
    }
    return 0;
}

} // namespace helixor::cli
