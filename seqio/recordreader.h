#pragma once

#include "seqio/bytesource.h"
#include "seqio/sequencefile.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace helixor::seqio {

// A header line (without '>' or '@') split as every record's is: the identifier up to the
// first blank (space or tab), the description from the first letter after the blanks on.
std::pair<std::string_view, std::string_view> headerParts(std::string_view line);

// A record as the reader hands it out: possibly a stretch of a long record's sequence.
struct RecordStretch : FileRecord {
    std::string header;     // the header line as read, without '>' or '@'
    std::size_t number = 0; // 1-based within its input
    std::size_t offset = 0; // position of sequence[0] within the record's whole sequence
    bool first = true;      // the first stretch of its record (the header comes with it)
    bool last = true;       // the record's sequence ends with this stretch
    // False while the record's first sequence line goes on past this stretch: lineLength is
    // then 0 and the length comes with the stretch that ends that line.
    bool lineLengthKnown = true;
};

// Splits one input into records, one stretch at a time, so memory follows the stretch size
// and the longest header line (for FASTQ, the longest record), not the file or its lines.
// The format is decided by the first byte that is not a line break (after a UTF-8 byte-order
// mark): '>' FASTA, '@' FASTQ (lines may wrap), anything else plain sequence text, which is
// one record without a header up to a '>' line. LF, CR LF and lone CR line breaks all end a
// line. Headers and any sequence or quality holding non-ASCII bytes are checked to be UTF-8; a
// failure throws SequenceFileError naming the input, the record and the byte offset.
// GenBank, EMBL and SnapGene files, told by their first bytes, are read whole and their
// records handed out whole, each with its annotation and a header "ID DESCRIPTION".
class RecordReader {
public:
    explicit RecordReader(ByteSource& input);

    // Sequence bytes per stretch at most, and up to three more to end a character, whatever
    // the line lengths (a FASTQ record always comes whole). The default is whole records.
    void setStretchSize(std::size_t bytes) { stretch_ = bytes == 0 ? 1 : bytes; }

    // The first stretch of the next record, into r; false at the end of the input.
    bool next(RecordStretch& r);
    // The next stretch of the record whose last stretch has not yet been handed out.
    void more(RecordStretch& r);

    FileFormat format() const { return format_; }

    // Goes on where another reader of the same input stopped: `pending` holds the bytes that
    // were read from the input but not taken, starting at a record's first byte, which lies at
    // `offset` in the input; `recordsBefore` records came before it. Call before next().
    void resume(std::string pending, unsigned long long offset, std::size_t recordsBefore);
    // Offset in the input's content of the next byte not yet read: after the last stretch of
    // a FASTA or plain record, the end of its sequence (blank lines after it included).
    unsigned long long position() const { return base_ + pos_; }
    // Offset in the input's content where the current FASTA or plain record's sequence starts,
    // just after its header line. With position() after its last stretch this is the extent
    // of the sequence in the input, line breaks included, for reading it again.
    unsigned long long sequenceStart() const { return sequenceStart_; }
    // Offset in the input's content of the current record's first byte: its header line's
    // '>' or '@', or a plain record's first line.
    unsigned long long recordStart() const { return recordStart_; }

private:
    bool fill();
    bool atEnd();
    int peek();
    void skipLineBreak();
    void skipBlankLines();
    std::size_t lineEnd();
    std::size_t takeRun(std::string& into, std::size_t limit);
    void readLine(std::string& into);
    void readHeader(RecordStretch& r);
    void readFastaSequence(RecordStretch& r, bool first);
    void readFastq(RecordStretch& r);
    void readAnnotated();
    bool nextAnnotated(RecordStretch& r);
    [[noreturn]] void fail(const std::string& reason) const;

    ByteSource& input_;
    std::string pending_; // read from the input by someone else, handed out before it
    std::size_t pendingPos_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t nextCr_ = 0; // the next CR at or after pos_, or end_ when there is none yet
    std::size_t nextLf_ = 0;
    bool crKnown_ = false;
    bool lfKnown_ = false;
    std::size_t nextNonAscii_ = 0; // the next byte above 0x7F at or after pos_, or end_
    bool nonAsciiKnown_ = false;
    unsigned long long base_ = 0; // input offset of buffer_[0]
    bool eof_ = false;
    bool started_ = false;
    FileFormat format_ = FileFormat::Plain;
    std::size_t stretch_ = std::numeric_limits<std::size_t>::max();
    std::size_t number_ = 0;
    bool inSequence_ = false; // a FASTA record's sequence continues after the last stretch
    bool atLineStart_ = true;
    std::size_t lines_ = 0;       // sequence lines of the current record begun so far
    std::size_t firstLength_ = 0; // length of its first sequence line
    std::string plusLine_;        // a FASTQ record's '+' line
    unsigned long long sequenceStart_ = 0;
    unsigned long long recordStart_ = 0;
    std::vector<FileRecord> annotated_; // a GenBank, EMBL or SnapGene file's records, read whole
    std::size_t nextAnnotated_ = 0;
    bool annotatedInput_ = false;
};

} // namespace helixor::seqio
