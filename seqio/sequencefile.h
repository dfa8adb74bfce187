#pragma once

#include "seqio/fileidentity.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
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

// How the text of a file is stored: UTF-8 (a byte-order mark or none), or UTF-16 after its
// byte-order mark. Readers hand out UTF-8 in every case.
enum class TextEncoding { Utf8, Utf16Le, Utf16Be };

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

// Where a record lies in its file's content (after decompression, counted in UTF-8 bytes):
// from its header line, or its first line, up to the next record's header line or the end,
// blank lines after it included.
struct ByteExtent {
    unsigned long long offset = 0;
    unsigned long long length = 0;
};

struct SequenceFileContents {
    FileFormat format = FileFormat::Plain;
    bool compressed = false;
    TextEncoding encoding = TextEncoding::Utf8;
    std::vector<FileRecord> records;
    std::vector<ByteExtent> extents;      // one for each record
    std::optional<FileIdentity> identity; // the file as it was read
};

// How an input may be read. A program that opens files for a person at a window refuses what is
// not a regular file (a named pipe or a device could block it or never end), stops at a file
// that grows while it is read and at content past a limit its memory cannot hold. A tool reads
// pipes and standard input as tools do.
struct ReadOptions {
    bool regularFileOnly = false;
    unsigned long long contentLimit = 0; // bytes of content at most; 0 for no limit
    // Text only: NUL bytes refused, UTF-16 after its byte-order mark handed out as UTF-8. Off,
    // the content comes as stored (decompressed), for checks of the bytes themselves.
    bool textOnly = true;
};

// Reads a whole file: FASTA, FASTQ or plain sequence text, plain or gzip-compressed
// (concatenated members and BGZF too), UTF-8 or UTF-16 with a byte-order mark. Throws
// SequenceFileError for a file that cannot be read, is not text, is compressed with bzip2, xz
// or zstd, or is too large for memory.
SequenceFileContents readSequenceFile(const std::filesystem::path& path,
                                      const ReadOptions& options = {});

// The bytes of one stretch of a file's content, as readSequenceFile() counted them. Throws
// SequenceFileError when the file is no longer the one `identity` names.
std::string readContentRange(const std::filesystem::path& path, const ByteExtent& extent,
                             const FileIdentity& identity, const ReadOptions& options = {});

// Writes the file at path again with the bytes of `extent` in its content replaced by
// `bytes` and everything else kept byte for byte, compressed and encoded as it was, through
// the same safe writer as every save. Throws SequenceFileError, writing nothing, when the file
// is no longer the one `identity` names.
void replaceContentRange(const std::filesystem::path& path, const ByteExtent& extent,
                         std::string_view bytes, const FileIdentity& identity);

// Writes bytes to path through a temporary file in the same folder that is renamed over it
// once everything is written, so a failure leaves an existing file whole and no partial file
// behind. gzip-compressed when `gzip` is true. Throws SequenceFileError naming the cause.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool gzip,
                         TextEncoding encoding = TextEncoding::Utf8);

} // namespace helixor::seqio
