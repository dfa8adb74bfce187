#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace helixor::seqio {
class ByteSource;
}

namespace helixor::cli {

enum class Command;
struct Settings;
class Output;
class Finder;

// Where the record reader takes an input over from the chunk pipeline: the bytes read but not
// worked on, from a record's first byte on, the input offset of that byte, and how many of the
// input's records came before it.
struct ChunkHandover {
    std::string pending;
    unsigned long long offset = 0;
    std::size_t records = 0;
};

// Whether the command works on each record alone and writes it as a record again.
bool writesRecords(Command command);
// Whether the command can go through the chunk pipeline: it works on each record alone.
bool worksInChunks(Command command);

// Runs the command over the input in chunks of a few megabytes cut at record starts, on up to
// `settings.threads` threads, writing the results in input order. Works while the input is
// FASTA or FASTQ in ASCII with LF or CR LF line breaks and records shorter than a chunk, FASTQ
// in records of four lines; at the first chunk that is not (or at once, for other input) it
// stops and hands the input over. Returns nothing when it has worked through the whole input;
// `records` counts the records worked on. `finder` is find's; `numberBase` counts the records
// of earlier inputs.
std::optional<ChunkHandover> runInChunks(const Settings& settings, const Finder* finder,
                                         Output& out, seqio::ByteSource& input,
                                         std::size_t numberBase, std::size_t& records);

// Reads the input as runInChunks would, writing nothing: checks what it can; hands over what
// the record reader must check.
std::optional<ChunkHandover> checkInChunks(seqio::ByteSource& input);

} // namespace helixor::cli
