#pragma once

#include "seqio/fileidentity.h"
#include "seqio/sequencefile.h"
#include "seqio/textload.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::seqio {

// The records of a file as one scan finds them: where each begins, its identifier and
// description, its length in the editor's units. The index holds no sequence, so its memory
// follows the number of records and their headers, not the file; a record is read alone by
// its offset when it is picked. For a gzip file the content is decompressed again from the
// start up to the record (gzip has no places to start from in between).
class RecordIndex {
public:
    struct Entry {
        std::uint64_t offset = 0; // of its first byte in the file's content
        std::uint64_t length = 0; // of its sequence, in UTF-16 units
        std::string_view id;
        std::string_view description;
    };

    // Reads the whole file once. Empty when cancelled. Throws SequenceFileError as the record
    // reader does, and for a file that changes while it is read.
    static std::optional<RecordIndex> scan(const std::filesystem::path& path,
                                           const StreamControl& control = {});

    std::size_t size() const { return offsets_.size(); }
    Entry entry(std::size_t i) const;
    FileFormat format() const { return format_; }
    bool compressed() const { return compressed_; }
    TextEncoding encoding() const { return encoding_; }
    // The file as the scan found it.
    const std::optional<FileIdentity>& identity() const { return identity_; }
    // Where record i lies in the content: from its start up to the next record's, the last
    // up to the end (as the record reader gives a record's extent).
    ByteExtent extent(std::size_t i) const;
    const std::filesystem::path& path() const { return path_; }

    // The first record from `from` on (going round to the start) whose identifier holds
    // `text`, ASCII letters in either case; size() when none does.
    std::size_t find(std::string_view text, std::size_t from = 0) const;

    // Record i as reading the whole file would give it. Throws SequenceFileError when the
    // file has changed since the scan.
    FileRecord read(std::size_t i) const;

    // Bytes the index holds.
    std::size_t memoryBytes() const;

private:
    RecordIndex() = default;

    enum class FastScan { Done, Cancelled, OtherForm };
    // The scan of a plain (uncompressed, UTF-8) FASTQ file in the four-line form nearly every
    // FASTQ file has: a header, one sequence line, a bare '+' line (or one that repeats the
    // header) and one quality line, LF line breaks, ASCII. It looks only for the line breaks
    // and checks the lines as the record reader would; at the first record in any other form it
    // gives up (OtherForm), and the file is scanned again by the record reader, which reads
    // every form and words every fault.
    FastScan scanFourLineFastq(class ByteSource& source, const StreamControl& control);

    std::filesystem::path path_;
    ReadOptions options_;
    FileFormat format_ = FileFormat::Plain;
    bool compressed_ = false;
    TextEncoding encoding_ = TextEncoding::Utf8;
    std::optional<FileIdentity> identity_;
    std::uint64_t contentLength_ = 0;
    std::uintmax_t fileSize_ = 0;
    std::filesystem::file_time_type fileTime_;
    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint64_t> lengths_;
    // Record i's identifier then description, at texts_[textStarts_[i]...]; idLengths_[i] of
    // its bytes are the identifier. A header holds a description only after a blank.
    std::string texts_;
    std::vector<std::uint64_t> textStarts_;
    std::vector<std::uint32_t> idLengths_;
};

} // namespace helixor::seqio
