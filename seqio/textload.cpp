/*
 * Loads a text file that holds a single record (an optional '>' header line, then sequence lines)
 * into a TextStore as UTF-16 with CR LF breaks, and saves a TextStore back as UTF-8 text.
 * loadTextFile reads the file in pieces from ByteSource and feeds each to OneRecordText, which
 * writes units straight into a builder's room and records a reason the moment the file stops
 * looking like one such record; a refused or cancelled load returns early without touching the
 * store. The file's stamp is taken before reading and compared after, and the bytes read are
 * compared with the stored size, so a file changing underneath is reported instead of loaded.
 * saveTextFile copies the store out piece by piece and converts it through fileBytes, never
 * splitting a CR LF or a surrogate pair between pieces.
 */
#include "seqio/textload.h"

#include "seqio/bytesource.h"
#include "seqio/filewriter.h"
#include "sequence/utf16.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace helixor::seqio {

namespace {

namespace fs = std::filesystem;

// Compared member by member through the defaulted ==, so a change in either size or time makes two
// stamps differ.
struct FileStamp {
    std::uintmax_t size = 0;
    fs::file_time_type time;
    bool operator==(const FileStamp&) const = default;
};

// A failed size query gives 0, and a failed time query leaves the value last_write_time returns on
// error, file_time_type::min().
FileStamp stampOf(const fs::path& path)
{
    std::error_code error;
    FileStamp stamp;
    stamp.size = fs::file_size(path, error);
    if (error)
        stamp.size = 0;
    stamp.time = fs::last_write_time(path, error);
    return stamp;
}

bool cancelled(const StreamControl& control)
{
    // A null cancel pointer means never cancelled; the flag is only polled, with a relaxed load.
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
}

// The size a gzip file's last member says it holds (modulo 4 GiB), or 0.
std::uint64_t gzipSizeHint(const fs::path& path)
{
    // A gzip member ends with its uncompressed size modulo 2^32 in four little-endian bytes;
    // example E8 03 00 00 gives 1000. A file under four bytes or one that cannot be opened gives
    // 0.
    std::ifstream in(path, std::ios::binary);
    unsigned char tail[4] = {};
    if (!in.seekg(-4, std::ios::end) || !in.read(reinterpret_cast<char*>(tail), 4))
        return 0;
    return std::uint64_t{tail[0]} | std::uint64_t{tail[1]} << 8 | std::uint64_t{tail[2]} << 16 |
           std::uint64_t{tail[3]} << 24;
}

// Turns the bytes of a file of one record into its editor text, piece by piece, and decides on
// the way whether the file is such a file.
class OneRecordText {
public:
    // The builder must outlive this object; each feed() asks it for fresh room and commits what it
    // wrote there.
    explicit OneRecordText(TextStore::Builder& builder) : builder_(builder) {}

    // Takes bytes of the file in order; returns how many were used: all but the start of a
    // character cut by the end of the piece, to be given again in front of the next piece.
    std::size_t feed(const unsigned char* p, std::size_t n);
    // The end of the file, with `leftover` bytes never used.
    void finish(std::size_t leftover);

    // True until the first refusal; later refusals keep the first reason.
    bool regular() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    bool hasHeader() const { return header_; }
    const std::string& firstBreak() const { return firstBreak_; }
    const std::string& tail() const { return tail_; }

private:
    void refuse(const char* why)
    {
        if (why_.empty())
            why_ = why;
    }
    bool startContent(unsigned char first);
    void lineBreak();
    std::size_t headerBytes(const unsigned char* p, std::size_t n);
    std::size_t sequenceBytes(const unsigned char* p, std::size_t n);

    TextStore::Builder& builder_;
    // out_ is the room asked for by the current feed(), and o_ counts the units written into it
    // since that feed began.
    char16_t* out_ = nullptr;
    std::int64_t o_ = 0;
    std::string why_;
    bool header_ = false;
    bool inHeader_ = false;
    int headerState_ = 0; // 0 in the identifier, 1 just after its blank, 2 in the description
    bool started_ = false;
    // The last byte was a CR, so an LF right after it finishes the same break.
    bool prevCr_ = false;
    // A nonempty line ended but its CR LF is not written yet; it is written only when more content
    // follows, so trailing breaks never enter the text and end up in tail_ instead.
    bool pendingBreak_ = false;
    // An empty line was seen; it is refused as soon as content follows it, so blank lines are
    // allowed only at the end.
    bool blankSeen_ = false;
    std::uint64_t lineLength_ = 0; // bytes of the current line so far
    std::uint64_t sequenceLines_ = 0;
    // firstLength_ is the first sequence line's length in bytes; once shortSeen_ records a shorter
    // line, no further line may end.
    std::uint64_t firstLength_ = 0;
    bool shortSeen_ = false;
    std::string firstBreak_;
    std::string tail_; // the line breaks since the last content
    // The first break was a CR and the next byte may still make it a CR LF.
    bool firstBreakOpen_ = false;
};

// Called at the first byte of each line. It writes the held CR LF, refusing if a blank line came
// in between; on the very first line '>' opens a header, '@' is refused, and anything else starts
// sequence with no header. A '>' on any later line means a second record.
bool OneRecordText::startContent(unsigned char first)
{
    tail_.clear();
    firstBreakOpen_ = false;
    if (pendingBreak_) {
        if (blankSeen_) {
            refuse("a blank line");
            return false;
        }
        // Always CR LF in the text, whichever break the file used; the file's own break is kept in
        // firstBreak_ for saving.
        out_[o_++] = u'\r';
        out_[o_++] = u'\n';
        pendingBreak_ = false;
    }
    if (!started_) {
        started_ = true;
        if (first == '>') {
            header_ = inHeader_ = true;
            headerState_ = 0;
        } else if (first == '@') {
            refuse("FASTQ");
            return false;
        }
    } else if (first == '>') {
        refuse("a second record");
        return false;
    }
    return true;
}

// Ends one line. Example for sequence lines: lengths 60, 60, 12 pass; 60, 12, 60 are refused when
// the third ends; 60, 70 are refused. An empty line before any content is refused, other empty
// lines are only noted.
void OneRecordText::lineBreak()
{
    if (lineLength_ == 0) {
        if (!started_)
            refuse("a blank line first");
        blankSeen_ = true;
        return;
    }
    if (inHeader_) {
        inHeader_ = false;
        // The header line ended right after the blank that follows the identifier, as in ">id ".
        if (headerState_ == 1)
            refuse("a blank at the header's end");
    } else if (++sequenceLines_ == 1) {
        firstLength_ = lineLength_;
    } else if (shortSeen_ || lineLength_ > firstLength_) {
        refuse("sequence lines of uneven length");
    } else if (lineLength_ < firstLength_) {
        shortSeen_ = true;
    }
    pendingBreak_ = true;
    lineLength_ = 0;
}

// Copies a header line's bytes up to a CR or the end of what it is given (the caller stops at the
// next LF), decoding UTF-8 into UTF-16 and following the identifier/description split. It returns
// the bytes used, stopping early before a character cut by the piece's end or at a refusal.
std::size_t OneRecordText::headerBytes(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && regular()) {
        const unsigned char c = p[i];
        if (c == '\r')
            break;
        // i + lineLength_ is zero only at the line's first byte, which is the '>'.
        if (i + lineLength_ > 0 || c != '>') { // the '>' itself is no part of the split
            // The first blank after the identifier moves the state to 1 if it is a space and is
            // refused if it is a tab; in state 1 another blank is refused and anything else moves
            // to 2. Example: ">id desc" goes 0, 1, 2, while ">id  desc" is refused.
            if (headerState_ == 0 && (c == ' ' || c == '\t'))
                headerState_ = c == ' ' ? 1 : (refuse("a tab after the identifier"), 1);
            else if (headerState_ == 1)
                headerState_ =
                    c == ' ' || c == '\t' ? (refuse("two blanks after the identifier"), 2) : 2;
        }
        if (c < 0x80) {
            out_[o_++] = c;
            ++i;
            continue;
        }
        // The lead byte gives the length: F0 and above 4, E0 and above 3, C0 and above 2. A
        // continuation byte 80 to BF as lead gives 0 and is refused, and so are F5 and above and
        // the overlong leads C0 and C1.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0 || c > 0xF4 || c == 0xC0 || c == 0xC1) {
            refuse("text that is not UTF-8");
            break;
        }
        // Too few bytes remain, so the character is left unused, to be fed again at the front of
        // the next piece.
        if (i + length > n)
            break; // cut by the piece's end
        // The mask keeps the lead byte's value bits: 0x1F for two-byte, 0x0F for three-byte and
        // 0x07 for four-byte characters.
        char32_t cp = c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                refuse("text that is not UTF-8");
                return i;
            }
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // Overlong forms, values past U+10FFFF and surrogates are refused; for example E0 80 80
        // decodes to 0, below the 0x800 a three-byte form needs.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            refuse("text that is not UTF-8");
            break;
        }
        // Example: U+1F600 minus 0x10000 is 0xF600, so the high unit is D800+0x3D = D83D and the
        // low one DC00+0x200 = DE00.
        if (cp >= 0x10000) {
            out_[o_++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out_[o_++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out_[o_++] = static_cast<char16_t>(cp);
        }
        i += length;
    }
    // Counts bytes, not units, so line lengths are compared in file bytes.
    lineLength_ += i;
    return i;
}

// Given the bytes up to the next LF or the piece's end.
std::size_t OneRecordText::sequenceBytes(const unsigned char* p, std::size_t n)
{
    // Sequence lines are nearly always letters alone: widen them all, and look at each byte
    // only when some byte is not.
    char16_t* out = out_ + o_;
    unsigned bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = p[i];
        // Subtracting in unsigned char wraps bytes below 0x21 to large values, so one comparison
        // catches both ends: a space, 0x20, becomes 0xFF, above 0x5D.
        bad |= static_cast<unsigned char>(p[i] - 0x21) > 0x7E - 0x21 ? 1u : 0u;
    }
    // Clean input uses all n bytes. On the slow path only bytes before a CR or a refused byte
    // count; units copied past i are overwritten later, since o_ grows by i only.
    std::size_t i = n;
    if (bad) {
        for (i = 0; i < n; ++i) {
            if (p[i] == '\r')
                break;
            if (p[i] >= 0x80) {
                refuse("a sequence line that is not ASCII");
                break;
            }
        }
    }
    o_ += static_cast<std::int64_t>(i);
    lineLength_ += i;
    return i;
}

// Splits each piece at its breaks: CR and LF bytes go to tail_, firstBreak_ and lineBreak (once
// per CR LF pair), and the bytes up to the next LF go to headerBytes or sequenceBytes. It stops at
// a refusal or at a character cut by the piece's end and returns the bytes used; the units written
// are committed either way.
std::size_t OneRecordText::feed(const unsigned char* p, std::size_t n)
{
    // At most two units for each byte: an LF becomes CR LF, one held back adds two more.
    out_ = builder_.room(static_cast<std::int64_t>(2 * n + 2));
    o_ = 0;
    std::size_t i = 0;
    while (i < n && regular()) {
        const unsigned char c = p[i];
        if (c == '\n' || c == '\r') {
            tail_ += static_cast<char>(c);
            // The first break becomes "\n" or "\r", and "\r\n" if an LF directly follows that
            // first CR.
            if (firstBreak_.empty()) {
                firstBreak_.assign(1, static_cast<char>(c));
                firstBreakOpen_ = c == '\r'; // a CR LF when an LF comes next
            } else if (firstBreakOpen_) {
                if (c == '\n' && prevCr_)
                    firstBreak_ = "\r\n";
                firstBreakOpen_ = false;
            }
            // The LF of a CR LF pair ends no second line.
            if (c == '\n' && prevCr_) {
                prevCr_ = false;
            } else {
                lineBreak();
                prevCr_ = c == '\r';
            }
            ++i;
            continue;
        }
        prevCr_ = false;
        // Every line's first byte passes through startContent, whose refusal ends this feed.
        if (lineLength_ == 0 && !startContent(c))
            break;
        const auto* lf = static_cast<const unsigned char*>(std::memchr(p + i, '\n', n - i));
        const std::size_t end = lf ? static_cast<std::size_t>(lf - p) : n;
        const std::size_t used =
            inHeader_ ? headerBytes(p + i, end - i) : sequenceBytes(p + i, end - i);
        i += used;
        // Stopped before the line's end without reaching a CR. If an LF follows within this piece,
        // the cut character can never be completed and is refused; otherwise the remaining bytes
        // are left for the next piece.
        if (i < end && p[i] != '\r' && regular()) {
            if (end < n) {
                refuse("text that is not UTF-8");
            } else {
                break; // a character cut by the piece's end
            }
        }
    }
    builder_.commit(o_);
    return i;
}

// Leftover bytes are a character the file ended in the middle of. An unterminated last line is
// still checked by lineBreak, with pendingBreak_ restored so that no break seems to follow it, and
// a header without any sequence line is refused.
void OneRecordText::finish(std::size_t leftover)
{
    if (leftover > 0)
        refuse("text that is not UTF-8");
    if (lineLength_ > 0) {
        const bool held = pendingBreak_;
        lineBreak();
        pendingBreak_ = held;
    }
    if (header_ && sequenceLines_ == 0)
        refuse("a header without a sequence");
}

} // namespace

// Returns Cancelled or NotOneRecord early without touching `into`, since the builder is taken only
// on success; the compression, identity and encoding reported come from ByteSource.
TextLoad loadTextFile(const fs::path& path, TextStore& into, const StreamControl& control)
{
    const std::string name = path.string();
    TextLoad result;
    const FileStamp before = stampOf(path);
    try {
        // A file named "-" is opened through the path "./-".
        ByteSource source(name == "-" ? "./-" : name, control.read);
        result.compressed = source.compressed();
        result.identity = source.identity();
        result.encoding = source.encoding();
        const long long stored = source.storedSize();
        // Room for the most units the file can make, asked for but not touched: two for each
        // byte (an LF becomes CR LF); for gzip, the size its trailer tells, or a guess.
        std::uint64_t expected = stored > 0 ? static_cast<std::uint64_t>(stored) : 0;
        if (result.compressed)
            expected = std::max(gzipSizeHint(path), expected * 8);
        std::unique_ptr<TextStore::Builder> builder;
        // If the full room cannot be had, the builder is made again with room for just expected
        // units.
        try {
            builder =
                std::make_unique<TextStore::Builder>(static_cast<std::int64_t>(2 * expected + 16));
        } catch (const std::bad_alloc&) {
            builder = std::make_unique<TextStore::Builder>(static_cast<std::int64_t>(expected));
        }
        OneRecordText text(*builder);
        // Pieces are at least 4 bytes; the 4 spare bytes of the buffer hold the bytes of a cut
        // character carried from the last piece, which sit at its front before the next read.
        const std::size_t piece = std::max<std::size_t>(control.pieceBytes, 4);
        std::vector<unsigned char> buffer(piece + 4);
        std::size_t carried = 0;
        std::uint64_t content = 0;
        for (;;) {
            if (cancelled(control)) {
                result.outcome = LoadOutcome::Cancelled;
                return result;
            }
            const std::size_t got =
                source.read(reinterpret_cast<char*>(buffer.data()) + carried, piece);
            if (got == 0)
                break;
            content += got;
            // Only for uncompressed UTF-8 with a known size are the bytes read compared with the
            // stored size; reading more means the file grew.
            if (!result.compressed && result.encoding == TextEncoding::Utf8 && stored >= 0 &&
                content > static_cast<std::uint64_t>(stored))
                source.fail("grew while it was being read; nothing was opened. Open it again "
                            "once it has been written");
            const std::size_t n = carried + got;
            const std::size_t used = text.feed(buffer.data(), n);
            // A refusal ends the reading, so the rest of the file is never read.
            if (!text.regular())
                break;
            // Unused bytes move to the buffer's front and the next read appends after them.
            carried = n - used;
            std::memmove(buffer.data(), buffer.data() + used, carried);
            if (control.progress)
                control.progress(source.storedRead(),
                                 stored > 0 ? static_cast<std::uint64_t>(stored) : 0);
        }
        // Called only while still regular; otherwise a refusal reason already exists.
        if (text.regular())
            text.finish(carried);
        if (!text.regular()) {
            result.outcome = LoadOutcome::NotOneRecord;
            result.why = text.why();
            return result;
        }
        // Fewer bytes than the stored size means the file shrank while it was read.
        if (!result.compressed && result.encoding == TextEncoding::Utf8 && stored >= 0 &&
            content < static_cast<std::uint64_t>(stored))
            source.fail("became shorter while it was being read; nothing was opened. Open it "
                        "again once it has been written");
        // The stamp is compared only when the stored size is known.
        if (stored >= 0 && !(stampOf(path) == before))
            source.fail("changed while it was being read; nothing was opened. Open it again "
                        "once it has been written");
        result.hasHeader = text.hasHeader();
        result.contentLength = content;
        // A file without any break keeps the default break of the LineStyle.
        if (!text.firstBreak().empty())
            result.style.lineBreak = text.firstBreak();
        result.style.tail = text.tail();
        // The only place `into` is replaced.
        into = builder->take();
        return result;
    } catch (const SequenceFileError&) {
        // A file rewritten while it is read shows as anything, gzip data that ends early or
        // goes on after its end among them: say what happened.
        if (!(stampOf(path) == before))
            throw SequenceFileError(name + " changed while it was being read; nothing was "
                                           "opened. Open it again once it has been written");
        throw;
    } catch (const std::bad_alloc&) {
        // Running out of memory and length_error both reach the user as a file too large to open.
        throw SequenceFileError(name + " is too large to open: not enough memory");
    } catch (const std::length_error&) {
        throw SequenceFileError(name + " is too large to open: not enough memory");
    }
}

namespace {

// Throws UnwritableText naming the unit in hex and its offset within the whole text, e.g. a lone
// D800 at offset 17 gives "U+D800" and "offset 17".
[[noreturn]] void loneSurrogate(char16_t c, std::int64_t at)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(c));
    throw UnwritableText("The text holds a lone surrogate code unit (U+" + std::string(hex) +
                         ") at offset " + std::to_string(at) +
                         ", which a UTF-8 file cannot hold. Remove it and save again.");
}

// The file bytes of units [0, n) that start at offset `at` of the text. A CR LF pair or a
// surrogate pair is never cut between two calls.
void fileBytes(const char16_t* u, std::size_t n, std::int64_t at, std::string_view lineBreak,
               std::string& bytes)
{
    // A unit makes three bytes at most, a line break of one unit two (CR LF).
    bytes.resize(3 * n);
    // bytes is sized for the worst case and shrunk to the bytes written at the end; lf marks the
    // one break under which an ASCII block's LFs can be copied unchanged.
    const bool lf = lineBreak == "\n";
    char* out = bytes.data();
    std::size_t o = 0;
    std::size_t i = 0;
    while (i < n) {
        // A block of ASCII without a CR is copied as it is.
        constexpr std::size_t block = 32;
        // Fast path: copies 32 units as bytes while checking them. A block with no non-ASCII unit
        // and no CR is kept under an LF break; otherwise the same units are redone one by one,
        // overwriting the copies.
        if (i + block <= n) {
            unsigned bad = 0;
            for (std::size_t k = 0; k < block; ++k) {
                out[o + k] = static_cast<char>(u[i + k]);
                bad |= ((u[i + k] >= 0x80) || (u[i + k] == u'\r')) ? 1u : 0u;
            }
            if (!bad && lf) {
                o += block;
                i += block;
                continue;
            }
        }
        // The slow path covers at most one block, then the fast path is tried again.
        const std::size_t stop = std::min(n, i + block);
        for (; i < stop; ++i) {
            const char16_t c = u[i];
            if (c < 0x80) {
                // CR LF, a lone CR and a lone LF each become one lineBreak. A CR as the last unit
                // writes a break alone, which saveTextFile allows only at the text's end.
                if (c == u'\r' || c == u'\n') {
                    if (c == u'\r' && i + 1 < n && u[i + 1] == u'\n')
                        ++i;
                    for (const char b : lineBreak)
                        out[o++] = b;
                } else {
                    out[o++] = static_cast<char>(c);
                }
            } else if (c < 0x800) {
                out[o++] = static_cast<char>(0xC0 | (c >> 6));
                out[o++] = static_cast<char>(0x80 | (c & 0x3F));
            } else if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(u[i + 1])) {
                const char32_t cp = codePointOf(c, u[i + 1]);
                ++i;
                out[o++] = static_cast<char>(0xF0 | (cp >> 18));
                out[o++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out[o++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out[o++] = static_cast<char>(0x80 | (cp & 0x3F));
            } else if (isSurrogate(c)) {
                loneSurrogate(c, at + static_cast<std::int64_t>(i));
            } else {
                out[o++] = static_cast<char>(0xE0 | (c >> 12));
                out[o++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out[o++] = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    bytes.resize(o);
}

} // namespace

// Writes lead, then the text through fileBytes with style's break, then style.tail when the text
// does not end in a break. It returns false on cancellation without calling commit, and true once
// the writer has committed.
bool saveTextFile(const TextStore& text, const fs::path& path, bool gzip,
                  const StreamControl& control, const LineStyle& style, TextEncoding encoding,
                  std::string_view lead)
{
    FileWriter writer(path, gzip, encoding);
    if (!lead.empty())
        writer.write(lead);
    const std::int64_t n = text.size();
    // At least 2 units, so dropping a trailing CR or high surrogate still leaves one unit to write
    // and pos always advances.
    const auto piece = static_cast<std::int64_t>(std::max<std::size_t>(control.pieceBytes / 2, 2));
    std::vector<char16_t> units(static_cast<std::size_t>(piece));
    std::string bytes;
    char16_t last = u'\n';
    for (std::int64_t pos = 0; pos < n;) {
        if (cancelled(control))
            return false;
        std::int64_t length = std::min(piece, n - pos);
        text.copyOut(pos, length, units.data());
        const char16_t end = units[static_cast<std::size_t>(length - 1)];
        // Only when more text follows; at the text's end the last unit is written as it is.
        if (pos + length < n && (end == u'\r' || isHighSurrogate(end)))
            --length; // its partner comes with the next piece
        fileBytes(units.data(), static_cast<std::size_t>(length), pos, style.lineBreak, bytes);
        writer.write(bytes);
        last = units[static_cast<std::size_t>(length - 1)];
        pos += length;
        if (control.progress)
            control.progress(static_cast<std::uint64_t>(pos), static_cast<std::uint64_t>(n));
    }
    // Example: loading "ACGT\n\n" gives text "ACGT" and tail "\n\n", so saving writes "ACGT" then
    // "\n\n" again. An empty text leaves last at '\n' and writes no tail.
    if (last != u'\n' && last != u'\r')
        writer.write(style.tail);
    // Checked once more after the last piece, so a cancel arriving late still skips commit.
    if (cancelled(control))
        return false;
    writer.commit();
    return true;
}

} // namespace helixor::seqio
