#include "seqio/recordreader.h"

#include "seqio/annotatedreader.h"
#include "seqio/fastqtext.h"
#include "seqio/utf8check.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace helixor::seqio {
namespace {

constexpr std::size_t bufferSize = std::size_t{4} << 20;

bool isBreak(int c)
{
    return c == '\r' || c == '\n';
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void splitHeader(const std::string& line, FileRecord& r)
{
    const auto [id, description] = headerParts(line);
    r.id = id;
    r.description = description;
}

} // namespace

std::pair<std::string_view, std::string_view> headerParts(std::string_view line)
{
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos)
        return {line, {}};
    const std::size_t rest = line.find_first_not_of(" \t", blank);
    return {line.substr(0, blank),
            rest == std::string_view::npos ? std::string_view() : line.substr(rest)};
}

RecordReader::RecordReader(ByteSource& input) : input_(input), buffer_(new char[bufferSize]) {}

void RecordReader::resume(std::string pending, unsigned long long offset, std::size_t recordsBefore)
{
    pending_ = std::move(pending);
    pendingPos_ = 0;
    base_ = offset;
    number_ = recordsBefore;
}

void RecordReader::fail(const std::string& reason) const
{
    input_.fail(reason);
}

bool RecordReader::fill()
{
    if (eof_)
        return false;
    if (pos_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
        base_ += pos_;
        end_ -= pos_;
        pos_ = 0;
    }
    crKnown_ = false;
    lfKnown_ = false;
    nonAsciiKnown_ = false;
    std::size_t got = 0;
    if (pendingPos_ < pending_.size()) {
        got = std::min(pending_.size() - pendingPos_, bufferSize - end_);
        std::memcpy(buffer_.get() + end_, pending_.data() + pendingPos_, got);
        pendingPos_ += got;
        if (pendingPos_ == pending_.size()) {
            pending_ = std::string();
            pendingPos_ = 0;
        }
    } else {
        got = input_.read(buffer_.get() + end_, bufferSize - end_);
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += got;
    return true;
}

int RecordReader::peek()
{
    if (pos_ == end_ && !fill())
        return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

bool RecordReader::atEnd()
{
    return peek() < 0;
}

void RecordReader::skipLineBreak()
{
    const int c = peek();
    if (c == '\r') {
        ++pos_;
        if (peek() == '\n')
            ++pos_;
    } else if (c == '\n') {
        ++pos_;
    }
}

void RecordReader::skipBlankLines()
{
    while (isBreak(peek()))
        skipLineBreak();
}

std::size_t RecordReader::lineEnd()
{
    // Each break character is searched for once per buffer, so a file with only the other
    // kind of line break is not scanned again for every line.
    const char* b = buffer_.get();
    if (!crKnown_ || (nextCr_ < pos_ && nextCr_ != end_)) {
        const void* p = std::memchr(b + pos_, '\r', end_ - pos_);
        nextCr_ = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - b) : end_;
        crKnown_ = true;
    }
    if (!lfKnown_ || (nextLf_ < pos_ && nextLf_ != end_)) {
        const void* p = std::memchr(b + pos_, '\n', end_ - pos_);
        nextLf_ = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - b) : end_;
        lfKnown_ = true;
    }
    return std::min(nextCr_, nextLf_);
}

// Appends up to `limit` bytes of the current line, never past its end or the buffered data,
// and never cutting a UTF-8 sequence (the rest of one waits for the next fill). Bytes that
// are not ASCII are checked here, where their offset in the input is known.
std::size_t RecordReader::takeRun(std::string& into, std::size_t limit)
{
    const std::size_t e = lineEnd();
    const char* p = buffer_.get() + pos_;
    std::size_t n = std::min(e - pos_, limit);
    if (n < e - pos_) {
        // Cut inside the line: start the next run on a character's first byte.
        std::size_t k = n;
        while (k > 0 && n - k < 4 && isContinuation(p[k]))
            --k;
        if (k == 0) {
            k = 1;
            while (pos_ + k < e && isContinuation(p[k]))
                ++k;
        }
        n = k;
    }
    if (pos_ + n == end_ && !eof_) {
        // The line goes on in the next fill: leave a character cut by the buffer's end (also
        // when a run of one character was to be taken and only part of it is here yet).
        std::size_t j = n;
        while (j > 0 && n - j < 4 && isContinuation(p[j - 1]))
            --j;
        if (j > 0) {
            const auto lead = static_cast<unsigned char>(p[j - 1]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (n - (j - 1) < need)
                n = j - 1;
        }
    }
    const std::string_view run(p, n);
    // The buffer is scanned for non-ASCII bytes once per fill, not once per line.
    if (!nonAsciiKnown_ || (nextNonAscii_ < pos_ && nextNonAscii_ != end_)) {
        const char* b = buffer_.get();
        nextNonAscii_ = pos_ + firstNonAscii(std::string_view(b + pos_, end_ - pos_));
        nonAsciiKnown_ = true;
    }
    if (pos_ + n > nextNonAscii_) {
        const std::size_t bad = firstInvalidUtf8(run);
        if (bad < n)
            fail("invalid UTF-8 in record " + std::to_string(number_) + " at byte offset " +
                 std::to_string(base_ + pos_ + bad));
    }
    into.append(p, n);
    pos_ += n;
    return n;
}

void RecordReader::readLine(std::string& into)
{
    for (;;) {
        if (pos_ == end_ && !fill())
            return; // the last line of the input has no line break
        const std::size_t e = lineEnd();
        takeRun(into, std::numeric_limits<std::size_t>::max());
        if (pos_ == e && e < end_) {
            skipLineBreak();
            return;
        }
        if (pos_ < end_)
            fill(); // a character cut by the buffer's end; at the end of input it is checked
    }
}

void RecordReader::readHeader(RecordStretch& r)
{
    ++pos_; // '>' or '@'
    r.header.clear();
    readLine(r.header);
    r.hasHeader = true;
    splitHeader(r.header, r);
}

bool RecordReader::next(RecordStretch& r)
{
    if (!started_) {
        started_ = true;
        while (end_ - pos_ < 3 && fill()) {
        }
        if (end_ - pos_ >= 3 && std::memcmp(buffer_.get() + pos_, "\xEF\xBB\xBF", 3) == 0)
            pos_ += 3;
        skipBlankLines();
        while (end_ - pos_ < 16 && fill()) {
        }
        const FileFormat annotated =
            annotatedFormatOf(std::string_view(buffer_.get() + pos_, end_ - pos_));
        if (annotated != FileFormat::Plain) {
            format_ = annotated;
            readAnnotated();
        }
        const int c = peek();
        if (annotated == FileFormat::Plain)
            format_ = c == '>'   ? FileFormat::Fasta
                      : c == '@' ? FileFormat::Fastq
                                 : FileFormat::Plain;
    }
    if (annotatedInput_)
        return nextAnnotated(r);
    while (inSequence_)
        more(r); // the rest of a record the caller did not take
    skipBlankLines();
    if (atEnd())
        return false;
    recordStart_ = base_ + pos_;
    ++number_;
    r.number = number_;
    r.hasHeader = false;
    r.header.clear();
    r.id.clear();
    r.description.clear();
    r.quality.clear();
    r.lineLength = 0;
    r.lineLengthKnown = true;
    r.offset = 0;
    if (format_ == FileFormat::Fastq) {
        readFastq(r);
        return true;
    }
    if (peek() == '>')
        readHeader(r);
    sequenceStart_ = base_ + pos_;
    inSequence_ = true;
    atLineStart_ = true;
    lines_ = 0;
    firstLength_ = 0;
    readFastaSequence(r, true);
    return true;
}

void RecordReader::readAnnotated()
{
    // GenBank, EMBL and SnapGene files are read whole: an entry's features may refer to any
    // part of its sequence, and the entries are checked before any of them is handed out.
    std::string bytes;
    do {
        bytes.append(buffer_.get() + pos_, end_ - pos_);
        pos_ = end_;
    } while (fill());
    annotated_ = readAnnotatedRecords(bytes, format_, input_.name(), recordStem(input_.name()));
    nextAnnotated_ = 0;
    annotatedInput_ = true;
}

bool RecordReader::nextAnnotated(RecordStretch& r)
{
    if (nextAnnotated_ >= annotated_.size())
        return false;
    static_cast<FileRecord&>(r) = std::move(annotated_[nextAnnotated_++]);
    r.header = r.id;
    if (!r.description.empty()) {
        r.header += ' ';
        r.header += r.description;
    }
    r.number = ++number_;
    r.offset = 0;
    r.first = true;
    r.last = true;
    r.lineLengthKnown = true;
    return true;
}

void RecordReader::more(RecordStretch& r)
{
    r.offset += r.sequence.size();
    if (!inSequence_) {
        r.sequence.clear();
        r.first = false;
        r.last = true;
        return;
    }
    readFastaSequence(r, false);
}

void RecordReader::readFastaSequence(RecordStretch& r, bool first)
{
    r.sequence.clear();
    r.first = first;
    for (;;) {
        if (atLineStart_) {
            const int c = peek();
            if (c < 0 || c == '>') {
                inSequence_ = false;
                break;
            }
            if (isBreak(c)) {
                skipLineBreak(); // a blank line
                continue;
            }
            atLineStart_ = false;
            ++lines_;
        }
        if (r.sequence.size() >= stretch_)
            break;
        if (pos_ == end_ && !fill()) {
            atLineStart_ = true; // the last line, without a line break
            continue;
        }
        const std::size_t e = lineEnd();
        const std::size_t took = takeRun(r.sequence, stretch_ - r.sequence.size());
        if (lines_ == 1) {
            // In characters, as lines are filled when the sequence is written out again.
            for (std::size_t i = r.sequence.size() - took; i < r.sequence.size(); ++i)
                firstLength_ += isContinuation(r.sequence[i]) ? 0 : 1;
        }
        if (pos_ == e && e < end_) {
            skipLineBreak();
            atLineStart_ = true;
        } else if (took == 0 && pos_ < end_) {
            fill(); // a character cut by the buffer's end; at the end of input it is checked
        }
    }
    if (inSequence_ && !atLineStart_) {
        // Cut where its line ends (the break still unread, maybe in the next fill): take the
        // break now, so the first line's length is known with the stretch that ends it.
        const int c = peek();
        if (c < 0 || isBreak(c)) {
            skipLineBreak();
            atLineStart_ = true;
        }
    }
    if (inSequence_ && atLineStart_) {
        // Say now whether anything follows, so the caller knows this is the last stretch.
        skipBlankLines();
        const int c = peek();
        if (c < 0 || c == '>')
            inSequence_ = false;
    }
    r.last = !inSequence_;
    // While the first line goes on its length is not known: a later stretch tells it.
    r.lineLengthKnown = lines_ != 1 || atLineStart_;
    r.lineLength = r.lineLengthKnown && (lines_ > 1 || (lines_ == 1 && !r.last)) ? firstLength_ : 0;
}

namespace {

// Drops the blanks at the end of s, not before `from`.
void dropTrailingBlanks(std::string& s, std::size_t from)
{
    std::size_t n = s.size();
    while (n > from && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    s.resize(n);
}

std::string_view withoutTrailingBlanks(std::string_view s)
{
    const std::size_t last = s.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// A byte of a quality line as a message names it.
std::string byteName(unsigned char c)
{
    if (c == ' ')
        return "a space";
    if (c == '\t')
        return "a tab";
    static const char digits[] = "0123456789ABCDEF";
    return std::string("the byte 0x") + digits[c >> 4] + digits[c & 0xF];
}

// The 1-based position, in characters, of the byte at `at`.
std::size_t letterAt(std::string_view s, std::size_t at)
{
    std::size_t n = 1;
    for (std::size_t i = 0; i < at; ++i)
        n += isContinuation(s[i]) ? 0 : 1;
    return n;
}

} // namespace

// A record is its header line, sequence lines up to a line that starts with '+' (which may
// repeat the header's title), then quality lines until they hold as many letters as the
// sequence, so a quality line may start with '@' or '+'. Blank lines add nothing, blanks at a
// line's end are dropped; blanks inside a line and quality bytes outside '!'..'~' are refused.
void RecordReader::readFastq(RecordStretch& r)
{
    const auto cut = [this](const std::string& what) {
        fail("FASTQ record " + std::to_string(number_) + " " + what);
    };
    if (peek() != '@')
        cut("does not start with '@'");
    readHeader(r);
    r.sequence.clear();
    r.first = true;
    r.last = true;
    if (atEnd())
        cut("ends after its header line");
    while (peek() != '+') {
        if (atEnd())
            cut("ends before its '+' line");
        const std::size_t from = r.sequence.size();
        readLine(r.sequence);
        dropTrailingBlanks(r.sequence, from);
        const std::string_view line = std::string_view(r.sequence).substr(from);
        if (hasBlank(line)) {
            const std::size_t at = from + line.find_first_of(" \t");
            cut("has " + byteName(static_cast<unsigned char>(r.sequence[at])) +
                " inside its sequence, at letter " + std::to_string(letterAt(r.sequence, at)));
        }
    }
    plusLine_.clear();
    readLine(plusLine_);
    const std::string_view repeated = withoutTrailingBlanks(std::string_view(plusLine_).substr(1));
    if (!repeated.empty() && repeated != withoutTrailingBlanks(r.header))
        cut("repeats on its '+' line a title other than its own");
    const std::size_t want = r.sequence.size();
    while (r.quality.size() < want) {
        if (atEnd()) {
            cut("ends before its quality is whole (" + std::to_string(r.quality.size()) + " of " +
                std::to_string(want) + " letters)");
        }
        // A line starting with '@' that makes the quality too long is most likely the next
        // record's header after a short quality.
        const bool header = peek() == '@';
        const std::size_t from = r.quality.size();
        readLine(r.quality);
        dropTrailingBlanks(r.quality, from);
        if (r.quality.size() > want && header && from > 0) {
            cut("has a quality shorter than its sequence (" + std::to_string(from) +
                " letters for " + std::to_string(want) + ")");
        }
        if (r.quality.size() > want) {
            cut("has a quality longer than its sequence (" + std::to_string(r.quality.size()) +
                " letters or more for " + std::to_string(want) + ")");
        }
        const std::string_view line = std::string_view(r.quality).substr(from);
        if (!isQualityText(line)) {
            const std::size_t at = from + firstOutsideQuality(line);
            cut("has " + byteName(static_cast<unsigned char>(r.quality[at])) +
                " in its quality, at letter " + std::to_string(at + 1) +
                ", where only '!' to '~' may stand");
        }
    }
}

} // namespace helixor::seqio
