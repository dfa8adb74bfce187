/*
 * Registers the `orfs` subcommand, turns its option strings into OrfSettings, and runs the search
 * over each input. settleOrfOptions must run between addOrfsCommand and runOrfs, because it fills
 * in the codon table, start mode, format and minimum length that runOrfs and writeRecord read.
 * runOrfs reads records one at a time, cleans each sequence in place, finds its ORFs with findOrfs
 * and writes them to one shared Output. That output is BED lines, or FASTA records of bases or
 * protein. A read error or a record too large for memory takes back what was written and returns
 * 1.
 */
#include "cli/orfscommand.h"

#include "cli/bytefunctions.h"
#include "cli/output.h"
#include "cli/records.h"
#include "seqio/bytesource.h"
#include "seqio/feature.h"
#include "seqio/recordreader.h"
#include "seqio/sequencefile.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace helixor::cli {
namespace {

// The message is built whole first so that it reaches standard error in one fwrite call.
void complain(const std::string& text)
{
    std::string line = "helixor-cli: " + text + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// An empty string counts as ASCII.
bool ascii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The DNA clean-up of a record's sequence, as `translate` reads it: in place, so that the
// sequence keeps its room for the next record.
void cleanDna(std::string& sequence)
{
    // Only an all-ASCII sequence takes the in-place path, which shrinks the string to the length
    // cleanInPlace returns; any other text is replaced by what cleanText returns.
    if (!ascii(sequence))
        sequence = cleanText(true, sequence);
    else
        sequence.resize(cleanInPlace(true, sequence.data(), sequence.size()));
}

// ORFs are numbered from 1 in the order findOrfs gave them, so the third ORF of record "chr1" is
// named "chr1_ORF3". BED gives one line per ORF. FASTA and protein give a header with coordinates,
// strand, frame and " partial" for an ORF with no stop, then the text in lines of 60.
void writeRecord(Output& out, const std::string& id, std::string_view dna,
                 const std::vector<Orf>& orfs, const OrfOptions& options, const CodonTable& table)
{
    std::size_t n = 0;
    std::size_t column = 0;
    for (const Orf& orf : orfs) {
        ++n;
        const std::string name = id + "_ORF" + std::to_string(n);
        const char strand = orf.minusStrand() ? '-' : '+';
        // Columns: identifier, start, end, name, score 0, strand, frame, codon count.
        if (options.format == OrfFormat::Bed) {
            out.bytes(id);
            out.bytes("\t");
            out.number(orf.start);
            out.bytes("\t");
            out.number(orf.end);
            out.bytes("\t");
            out.bytes(name);
            out.bytes("\t0\t");
            out.bytes(std::string_view(&strand, 1));
            out.bytes("\t");
            out.bytes(std::to_string(orf.frame));
            out.bytes("\t");
            out.number(orf.codons());
            out.lineBreak();
            continue;
        }
        out.bytes(">");
        out.bytes(name);
        out.bytes(" ");
        out.bytes(id);
        out.bytes(":");
        out.number(orf.start);
        out.bytes("-");
        out.number(orf.end);
        out.bytes("(");
        out.bytes(std::string_view(&strand, 1));
        out.bytes(") frame ");
        out.bytes(std::to_string(orf.frame));
        if (!orf.hasStop)
            out.bytes(" partial");
        out.lineBreak();
        // Only Fasta and Protein reach this point; Protein translates with the codon table of the
        // settings.
        const std::string text =
            options.format == OrfFormat::Fasta ? orfBases(dna, orf) : orfProtein(dna, orf, table);
        // Each ORF starts a fresh block, and endWrapped closes a last short line, so a
        // 130-character text gives lines of 60, 60 and 10.
        column = 0;
        out.wrapped(text, 60, column, true);
        out.endWrapped(column);
    }
}

} // namespace

// The only check here is that --start and --format are among fixed words; numbers stay strings
// until settleOrfOptions reads them.
CLI::App* addOrfsCommand(CLI::App& app, OrfOptions& o)
{
    CLI::App* sub = app.add_subcommand(
        "orfs", "Open reading frames of each record in all six frames, as BED, FASTA or protein");
    sub->add_option("--start", o.start,
                    "Start codons: atg (default), alternative (the genetic code's own) or any "
                    "(stop to stop)")
        ->check(CLI::IsMember({"atg", "alternative", "any"}));
    sub->add_flag("--nested", o.settings.nested,
                  "Report an ORF for every start codon, not only the first after a stop");
    sub->add_option("--min-length", o.minLength,
                    "Shortest ORF in nucleotides, stop codon included (default 75)");
    sub->add_flag("--partial", o.settings.partial,
                  "Also report ORFs that run into an end of a linear sequence without a stop");
    sub->add_flag("--circular", o.circularGiven,
                  "Read each record as a circle: ORFs may cross the origin");
    sub->add_flag("--linear", o.linearGiven,
                  "Read each record as a line (the default, unless the record itself is circular)");
    sub->add_option("--table", o.table, "NCBI genetic code number (default 1)");
    sub->add_option("--format", o.formatName,
                    "bed (default): identifier, start, end, name, 0, strand, frame, codons; "
                    "fasta: the ORFs' bases; protein: their translations")
        ->check(CLI::IsMember({"bed", "fasta", "protein"}));
    return sub;
}

std::string settleOrfOptions(OrfOptions& o)
{
    // Both flags given is the one conflict found before any other option is read.
    if (o.circularGiven && o.linearGiven)
        return "--circular and --linear exclude each other";
    // The IsMember checks leave only the listed words, so the last branch means "atg" (or "bed"
    // below).
    o.settings.starts = o.start == "alternative" ? StartCodonMode::Alternative
                        : o.start == "any"       ? StartCodonMode::Any
                                                 : StartCodonMode::Atg;
    o.format = o.formatName == "fasta"     ? OrfFormat::Fasta
               : o.formatName == "protein" ? OrfFormat::Protein
                                           : OrfFormat::Bed;
    // At most 9 digits keeps std::stoi and std::stoul from overflowing, since 999999999 fits in a
    // 32-bit int; an empty string fails.
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 9 &&
               s.find_first_not_of("0123456789") == std::string::npos;
    };
    // The digit test comes first so that std::stoi never sees a string it would throw on; a null
    // codonTable means the number names no known code.
    if (!digits(o.table) || codonTable(std::stoi(o.table)) == nullptr)
        return "--table takes the number of an NCBI genetic code (1 to 6, 9 to 16, 21 to 33), "
               "not '" +
               o.table + "'";
    o.settings.table = codonTable(std::stoi(o.table));
    if (!digits(o.minLength))
        return "--min-length takes a number of nucleotides in decimal digits, not '" + o.minLength +
               "'";
    // "0" is accepted and means no minimum length.
    o.settings.minLengthNucleotides = static_cast<std::size_t>(std::stoul(o.minLength));
    return {};
}

int runOrfs(const std::vector<std::string>& files, const OrfOptions& options,
            const std::string& outputPath, bool crlf)
{
    // With no files named, standard input ("-") is read.
    std::vector<std::string> inputs = files;
    if (inputs.empty())
        inputs.push_back("-");
    // Checked before the output is opened, so a clash writes nothing at all.
    if (const auto same = inputThatIsOutput(inputs, outputPath)) {
        complain(*same + ": is also the output; write the output to another file");
        return 1;
    }
    // Declared outside the try so the catch can take back output that was already opened.
    std::unique_ptr<Output> out;
    unsigned long long count = 0; // records over all inputs, to name those without a header
    try {
        out = outputPath.empty() ? std::make_unique<Output>(crlf)
                                 : std::make_unique<Output>(outputPath, crlf);
        for (const std::string& path : inputs) {
            // Each input gets its own mark, so taking back on seekable standard output cuts only
            // from where this input began and keeps earlier inputs' results.
            out->mark();
            seqio::ByteSource input(path);
            seqio::RecordReader reader(input);
            seqio::RecordStretch record;
            // Capacity is reserved once for the longest record; cleanDna works in place to keep
            // it.
            roomForLongestRecord(input, record.sequence);
            try {
                while (reader.next(record)) {
                    ++count;
                    // A copy per record, since `circular` is decided record by record.
                    OrfSettings settings = options.settings;
                    // The record's own topology (a GenBank LOCUS line's "circular"), unless
                    // --circular or --linear says otherwise.
                    settings.circular = options.circularGiven ||
                                        (!options.linearGiven && record.annotation &&
                                         record.annotation->topology == seqio::Topology::Circular);
                    cleanDna(record.sequence);
                    const std::vector<Orf> orfs = findOrfs(record.sequence, settings);
                    // The count runs over all inputs: if the first file held 3 records, a
                    // headerless second record of the next file is named "5".
                    const std::string id = record.hasHeader ? record.id : std::to_string(count);
                    writeRecord(*out, id, record.sequence, orfs, options, *settings.table);
                }
            } catch (const std::bad_alloc&) {
                out->takeBack();
                complain(input.name() + ": a record is too large for the memory of this machine");
                return 1;
            }
        }
        // Reached only when every input was read without error, so a named file is put in place
        // only then.
        out->commit();
    } catch (const seqio::SequenceFileError& e) {
        // `out` is null when opening the output itself threw.
        if (out)
            out->takeBack();
        complain(e.what());
        return 1;
    }
    return 0;
}

} // namespace helixor::cli
