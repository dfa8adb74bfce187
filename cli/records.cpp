/*
 * Reads each input whole and then writes it, changed by a sequence command, as FASTA, FASTQ,
 * GenBank or EMBL, or as a feature listing. readWholeInput looks at the first 64 KiB to choose the
 * reader: annotated formats are read to the end and parsed in one go, while plain FASTA and FASTQ
 * go through seqio::RecordReader, which is given the bytes already read. runOnWholeRecords works
 * through the records in order, numbering them after the `records` of earlier inputs. GenBank,
 * EMBL and feature text is collected in a string and written early only when it passes 1 MiB and
 * the output can take bytes back.
 */
#include "cli/records.h"

#include "annotation/commandtraits.h"
#include "annotation/featureexport.h"
#include "annotation/featuresequence.h"
#include "cli/bytefunctions.h"
#include "cli/output.h"
#include "cli/runner.h"
#include "platform/memory.h"
#include "seqio/annotatedreader.h"
#include "seqio/annotatedwriter.h"
#include "seqio/feature.h"
#include "seqio/recordreader.h"
#include "seqio/utf8check.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace helixor::cli {
namespace {

using annotation::SequenceCommand;

// Bytes read before the format is decided: far more than any format needs to tell itself.
constexpr std::size_t sniffBytes = std::size_t{64} << 10;

// Revcomp maps to CleanReverseComplement; Features and any other command without a sequence form
// give nullopt.
std::optional<SequenceCommand> sequenceCommandOf(Command command)
{
    switch (command) {
    case Command::CleanDna:
        return SequenceCommand::CleanDna;
    case Command::CleanProtein:
        return SequenceCommand::CleanProtein;
    case Command::Complement:
        return SequenceCommand::Complement;
    case Command::Reverse:
        return SequenceCommand::Reverse;
    case Command::Revcomp:
        return SequenceCommand::CleanReverseComplement;
    case Command::TToU:
        return SequenceCommand::TToU;
    case Command::UToT:
        return SequenceCommand::UToT;
    case Command::Upper:
        return SequenceCommand::Upper;
    case Command::Lower:
        return SequenceCommand::Lower;
    case Command::InvertCase:
        return SequenceCommand::InvertCase;
    case Command::Convert:
        return SequenceCommand::Convert;
    default:
        return std::nullopt;
    }
}

std::string headerOf(const seqio::FileRecord& r)
{
    // Example: id "seq1" with description "first strand" gives "seq1 first strand"; with no
    // description, the id alone.
    return r.description.empty() ? r.id : r.id + " " + r.description;
}

// Passes the record number, with the id in brackets when there is one, and the message to
// input.fail.
[[noreturn]] void failAt(const seqio::ByteSource& input, std::size_t number,
                         const seqio::FileRecord& r, const std::string& what)
{
    std::string where = "record " + std::to_string(number);
    if (!r.id.empty())
        where += " (" + r.id + ")";
    input.fail(where + ": " + what);
}

// A line on standard error about a record that is still written.
void note(const seqio::ByteSource& input, std::size_t number, const seqio::FileRecord& r,
          const std::string& what)
{
    std::string line = "helixor-cli: " + input.name() + ": record " + std::to_string(number);
    if (!r.id.empty())
        line += " (" + r.id + ")";
    line += ": " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

void roomForLongestRecord(const seqio::ByteSource& input, std::string& sequence)
{
    // The size is left alone for a compressed input, where the stored size is not the data's size;
    // for a stored size of 0 or less; and for 4 GiB or more.
    if (input.compressed() || input.storedSize() <= 0 || input.storedSize() >= (1ll << 32))
        return;
    sequence.reserve(static_cast<std::size_t>(input.storedSize()));
    platform::preferHugePages(sequence.data(), sequence.capacity());
}

WholeInput readWholeInput(seqio::ByteSource& input)
{
    WholeInput in;
    std::string bytes(sniffBytes, '\0');
    // read may return fewer bytes than asked for, so the loop goes on until 64 KiB are in or the
    // input ends.
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = input.read(bytes.data() + got, bytes.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    const seqio::FileFormat annotated = seqio::annotatedFormatOf(bytes);
    if (annotated != seqio::FileFormat::Plain) {
        // Held whole once, in a buffer of the file's size where it is known: the entries are
        // checked whole before any record is handed out.
        if (got == sniffBytes) {
            const long long stored = input.storedSize();
            if (stored > 0 && !input.compressed())
                bytes.reserve(static_cast<std::size_t>(stored) + 1);
            std::size_t size = got;
            for (;;) {
                if (size == bytes.size())
                    bytes.resize(std::max(bytes.capacity(), bytes.size() * 2));
                const std::size_t n = input.read(bytes.data() + size, bytes.size() - size);
                if (n == 0)
                    break;
                size += n;
            }
            bytes.resize(size);
        }
        in.format = annotated;
        in.records = seqio::readAnnotatedRecords(bytes, annotated, input.name(),
                                                 seqio::recordStem(input.name()));
        // Annotated records get empty headers, one per record, so the two vectors keep the same
        // indexes.
        in.headers.resize(in.records.size());
        return in;
    }
    seqio::RecordReader reader(input);
    // The sniffed bytes are handed over, so they are not read a second time.
    reader.resume(std::move(bytes), 0, 0);
    seqio::RecordStretch r;
    while (reader.next(r)) {
        in.headers.push_back(std::move(r.header));
        in.records.push_back(std::move(static_cast<seqio::FileRecord&>(r)));
        // r was moved from and starts afresh for the next record.
        r = seqio::RecordStretch();
    }
    in.format = reader.format();
    return in;
}

bool runsOnWholeRecords(const Settings& settings)
{
    return settings.command == Command::Convert || settings.command == Command::Features ||
           settings.outputFormat == OutputFormat::GenBank ||
           settings.outputFormat == OutputFormat::Embl;
}

std::string wholeRecordPreamble(const Settings& settings)
{
    // Only the feature listing has a preamble.
    if (settings.command != Command::Features)
        return std::string();
    annotation::ExportSettings e;
    e.format = settings.featureFormat;
    e.lineBreak = settings.crlf ? "\r\n" : "\n";
    return annotation::exportPreamble(e);
}

void runOnWholeRecords(const Settings& settings, seqio::ByteSource& input, Output& out,
                       std::size_t& records)
{
    WholeInput in = readWholeInput(input);
    const std::string_view br = out.lineBreakText();
    // The whole input's output is made before any of it is written, so a record that cannot
    // be written leaves nothing of this input behind.
    std::string text;
    if (settings.command == Command::Features) {
        annotation::ExportSettings e;
        e.format = settings.featureFormat;
        e.types = settings.featureTypes;
        e.lineBreak = br;
        e.width = settings.width.value_or(60);
        std::vector<std::size_t> leftOut;
        e.leftOut = &leftOut;
        for (std::size_t i = 0; i < in.records.size(); ++i) {
            // Cleared for each record, so each note names only that record's left-out features.
            leftOut.clear();
            try {
                annotation::appendFeatures(in.records[i], e, text);
            } catch (const annotation::TranslationError& err) {
                failAt(input, records + i + 1, in.records[i], err.what());
            }
            for (const std::size_t feature : leftOut)
                note(input, records + i + 1, in.records[i],
                     "feature " + std::to_string(feature) +
                         " has parts on another entry, whose bases this file does not hold: "
                         "it is left out");
            // Text goes out early only when the output says it can take bytes back, which keeps
            // the rule that a failing record leaves nothing of this input.
            if (text.size() >= (std::size_t{1} << 20) && out.canTakeBack()) {
                out.bytes(text);
                text.clear();
            }
        }
        records += in.records.size();
        out.bytes(text);
        return;
    }

    const SequenceCommand command = *sequenceCommandOf(settings.command);
    const bool sameLength = settings.command == Command::Convert || keepsLength(settings.command);
    const bool fastqIn = in.format == seqio::FileFormat::Fastq;
    OutputFormat format = settings.outputFormat;
    // AsRead stays only for FASTQ input; any other input read this way is written as FASTA.
    if (format == OutputFormat::AsRead && !fastqIn)
        format = OutputFormat::Fasta;
    for (std::size_t i = 0; i < in.records.size(); ++i) {
        seqio::FileRecord& r = in.records[i];
        const std::size_t number = records + i + 1;
        // Features are carried through the command only when the output can hold them; a copy of
        // the annotation is changed, so the annotation r shared is left as it was.
        if (r.annotation && format != OutputFormat::Fasta && format != OutputFormat::AsRead) {
            auto changed = std::make_shared<seqio::Annotation>(*r.annotation);
            changed->features = annotation::featuresAfter(command, r.annotation->features,
                                                          r.sequence, r.annotation->topology);
            r.annotation = std::move(changed);
        }
        // Convert leaves the bases and qualities as read.
        if (settings.command != Command::Convert)
            workOnRecord(settings.command, r.sequence, r.quality);
        switch (format) {
        case OutputFormat::AsRead: // FASTQ, which cannot fail once read
            out.bytes("@");
            out.bytes(in.headers[i]);
            out.lineBreak();
            out.bytes(r.sequence);
            out.lineBreak();
            out.bytes("+");
            out.lineBreak();
            out.bytes(r.quality);
            out.lineBreak();
            break;
        case OutputFormat::Fasta: {
            // A plain record without a header gets no '>' line.
            if (r.annotation || r.hasHeader) {
                out.bytes(">");
                out.bytes(r.annotation ? headerOf(r) : in.headers[i]);
                out.lineBreak();
            }
            // Annotated records in lines of 60, as the databases write FASTA; others keep the
            // input's line length where the command keeps the length.
            const std::size_t width = settings.width.value_or(r.annotation ? 60
                                                              : sameLength ? r.lineLength
                                                                           : 60);
            std::size_t column = 0;
            out.wrapped(r.sequence, width, column, seqio::isAsciiBytes(r.sequence));
            out.endWrapped(column);
            break;
        }
        case OutputFormat::GenBank:
        case OutputFormat::Embl:
            try {
                // GenBank and EMBL go into text and not straight to out, so a record that fails
                // here leaves nothing of this input written.
                if (format == OutputFormat::GenBank)
                    seqio::appendGenBank(r, text, br);
                else
                    seqio::appendEmbl(r, text, br);
            } catch (const seqio::SequenceFileError& err) {
                failAt(input, number, r, err.what());
            }
            break;
        }
        if (text.size() >= (std::size_t{1} << 20) && out.canTakeBack()) {
            out.bytes(text);
            text.clear();
        }
    }
    // Moves the count on past this input's records, so the next input numbers its records after
    // them.
    records += in.records.size();
    out.bytes(text);
}

} // namespace helixor::cli
