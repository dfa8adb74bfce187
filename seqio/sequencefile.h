#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::seqio {

// A sequence file could not be read or written; what() is a whole message in the program's
// own words, naming the file, ready for a message box or a command-line error line.
class SequenceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FileFormat { Fasta, Fastq, Plain, GenBank, Embl, SnapGene };

struct Annotation; // seqio/feature.h

struct FileRecord {
    bool hasHeader = false;     // a FASTA or FASTQ header line is present
    std::string id;             // the header up to the first blank, without '>' or '@' (UTF-8)
    std::string description;    // the rest of the header after the first run of blanks (UTF-8)
    std::string sequence;       // line breaks removed (UTF-8; ASCII in the usual case)
    std::string quality;        // FASTQ only
    std::size_t lineLength = 0; // characters of the first sequence line if more follow, else 0
    // GenBank, EMBL and SnapGene records: molecule, topology, features and the header lines
    // to write back; none for FASTA, FASTQ and plain records. Shared between copies of the
    // record and never changed: to change it, make a changed copy and point to that.
    std::shared_ptr<const Annotation> annotation;
};

struct SequenceFileContents {
    FileFormat format = FileFormat::Plain;
    bool compressed = false;
    std::vector<FileRecord> records;
};

// Reads a whole file: FASTA, FASTQ or plain sequence text, plain or gzip-compressed
// (concatenated members and BGZF too). Throws SequenceFileError for a file that cannot be
// read, is not UTF-8 text, is compressed with bzip2, xz or zstd, or is too large for memory.
SequenceFileContents readSequenceFile(const std::filesystem::path& path);

// Writes bytes to path through a temporary file in the same folder that is renamed over it
// once everything is written, so a failure leaves an existing file whole and no partial file
// behind. gzip-compressed when `gzip` is true. Throws SequenceFileError naming the cause.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool gzip);

} // namespace helixor::seqio
