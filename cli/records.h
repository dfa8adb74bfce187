#pragma once

// The tool's path for whole records: the sequence commands when they write GenBank or EMBL
// (the features follow the command), convert, and the feature listings. Each input is read
// whole, with the annotation of GenBank, EMBL and SnapGene records, before anything of it is
// written.

#include "seqio/bytesource.h"
#include "seqio/sequencefile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace helixor::cli {

class Output;
struct Settings;

struct WholeInput {
    seqio::FileFormat format = seqio::FileFormat::Plain;
    std::vector<seqio::FileRecord> records;
    std::vector<std::string> headers; // FASTA and FASTQ: each record's header line as read
};

// Every record of the input, whole. Throws seqio::SequenceFileError for a bad input.
WholeInput readWholeInput(seqio::ByteSource& input);

// Room in `sequence` for the longest record a plain file can hold (its size), asked for in huge
// pages: a genome-sized record is then read without being copied as it grows, and without a
// page fault per 4 KiB. Nothing for a compressed input, standard input or a file of 4 GiB or
// more, where the string grows as it is read.
void roomForLongestRecord(const seqio::ByteSource& input, std::string& sequence);

// Whether the settings send the command down this path.
bool runsOnWholeRecords(const Settings& settings);

// Text that goes before the first input's output (the GFF3 version line).
std::string wholeRecordPreamble(const Settings& settings);

// Works through one input. `records` counts the records of the inputs before it and is moved
// on past this one's. Throws seqio::SequenceFileError, naming the input and the record, for a
// bad input or a record the output format cannot hold; nothing of this input is written then.
void runOnWholeRecords(const Settings& settings, seqio::ByteSource& input, Output& out,
                       std::size_t& records);

} // namespace helixor::cli
