#pragma once

#include "platform/hugebuffer.h"
#include "sequence/textsource.h"
#include "textmodel/positionindex.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helixor {

// The editor's text: the exact UTF-16 code units in a gap buffer, an index of line starts and
// an index of the units that are not plain printable ASCII (blanks, tabs, control units,
// everything above U+007E). With a fixed-pitch font a stretch between two such units wraps by
// arithmetic, which is what keeps a one-line genome fast.
//
// Only long lines need that index: a line of at most scanLimit() units (its break included) is
// scanned when it is laid out, which costs no more than the line's length. So the index holds
// every such unit of each line longer than scanLimit(), and may hold some of shorter lines
// (left there when a line shrinks or splits); it never holds a unit that is not one of them.
// A text of short lines full of blanks, as the translation views are, then costs no index.
//
// A line starts at 0 and after each LF, after each CR that no LF follows, and so after each
// CR LF pair as a whole.
//
// The store may instead show a TextSource, a read-only text computed on demand: then nothing is
// held but a small window of the units read last, and lines and units are asked of the source.
// An edit of such a store first makes the whole text (nothing edits one; the editor locks it).
class TextStore {
public:
    static constexpr std::int64_t defaultScanLimit = 4096;

    explicit TextStore(std::int64_t scanLimit = defaultScanLimit);

    void assign(std::u16string_view text);
    // Shows `source` in place of a held text (an empty text when null).
    void assignSource(std::shared_ptr<const TextSource> source);
    bool hasSource() const { return source_ != nullptr; }
    void replace(std::int64_t pos, std::int64_t removeLength, std::u16string_view insert);
    // Maps the units from `from` to the end in place, as f does over a stretch of them: one
    // unit for one, each by itself (a complement or a case mapping), so the store writes no
    // copy of the text. mapWouldChange tells first whether any unit would change.
    bool mapWouldChange(std::int64_t from, void (*f)(char16_t*, std::size_t)) const;
    void mapInPlace(std::int64_t from, void (*f)(char16_t*, std::size_t));
    // The text becomes its units from `from` on that f keeps, f moving the units it keeps of a
    // stretch to the stretch's front and returning their number (a clean-up), in place.
    // filterWouldChange tells first whether the text would change.
    using Filter = std::size_t (*)(char16_t*, std::size_t);
    bool filterWouldChange(std::int64_t from, Filter f) const;
    void filterInPlace(std::int64_t from, Filter f);
    // The units from `from` to the end reversed in place, as helixor::reverseInPlace reverses
    // them (line breaks and surrogate pairs kept in order).
    void reverseFrom(std::int64_t from);

    std::int64_t size() const { return size_; }
    // How many units an edit at `pos` would move first, to bring the gap there.
    std::int64_t gapDistance(std::int64_t pos) const
    {
        if (source_)
            return 0;
        const std::int64_t p = std::clamp<std::int64_t>(pos, 0, size_);
        return p > gapStart_ ? p - gapStart_ : gapStart_ - p;
    }
    // Brings the gap, and those of the indexes, to `pos` ahead of an edit there; the text
    // stays as it is.
    void prepareEditAt(std::int64_t pos);
    // Moves the gap to the nearer end of the text, so that wholeView() holds all of it.
    void makeContiguous();
    char16_t at(std::int64_t i) const
    {
        if (source_)
            return sourceAt(i);
        return buf_[static_cast<std::size_t>(i < gapStart_ ? i : i + (gapEnd_ - gapStart_))];
    }
    void copyOut(std::int64_t pos, std::int64_t length, char16_t* out) const;
    std::u16string substr(std::int64_t pos, std::int64_t length) const;
    // The whole text as it lies in the buffer, when it lies there in one piece (after a whole
    // text was set, and until an edit inside it); nothing otherwise or for a source. Valid
    // until the next change of the store.
    std::optional<std::u16string_view> wholeView() const
    {
        if (source_)
            return std::nullopt;
        if (gapStart_ == 0)
            return std::u16string_view(buf_.data() + gapEnd_, static_cast<std::size_t>(size_));
        if (gapEnd_ == capacity_)
            return std::u16string_view(buf_.data(), static_cast<std::size_t>(size_));
        return std::nullopt;
    }
    bool equals(std::u16string_view text) const;

    std::int64_t lineCount() const
    {
        if (source_)
            return std::max<std::int64_t>(1, source_->lineCount());
        return static_cast<std::int64_t>(lineStarts_.size()) + 1;
    }
    std::int64_t lineStart(std::int64_t line) const
    {
        if (source_)
            return line <= 0 ? 0 : source_->lineStart(line);
        return line <= 0 ? 0 : lineStarts_.at(static_cast<std::size_t>(line - 1));
    }
    // Where the line's break begins (the line's end when it has none, as the last line).
    std::int64_t lineContentEnd(std::int64_t line) const;
    // The next line's start, or size() for the last line.
    std::int64_t lineEnd(std::int64_t line) const
    {
        return line + 1 < lineCount() ? lineStart(line + 1) : size_;
    }
    // The line that holds the offset; a line's start belongs to it.
    std::int64_t lineOf(std::int64_t pos) const
    {
        if (source_)
            return source_->lineAt(std::clamp<std::int64_t>(pos, 0, size_));
        return static_cast<std::int64_t>(lineStarts_.lowerBound(pos + 1));
    }

    // The first unit in [pos, limit) that is not plain printable ASCII nor a line break; limit
    // when there is none. The stretch lies within one line.
    std::int64_t nextSpecial(std::int64_t pos, std::int64_t limit) const
    {
        if (source_)
            return sourceSpecial(pos, limit);
        if (limit - pos <= scanLimit_)
            return scanSpecial(pos, limit);
        // Longer than scanLimit_, so the line is, and the index holds all of its units.
        const std::size_t i = specials_.lowerBound(pos);
        return i < specials_.size() ? std::min(specials_.at(i), limit) : limit;
    }

    static bool isSimple(char16_t c) { return c > 0x20 && c < 0x7f; }

    // Makes a store a piece at a time, front to back, for a text read from a file: the units
    // are written straight into the store's buffer and the indexes are built as they come, so
    // nothing holds a second copy of the text. take() hands out the finished store.
    class Builder;

private:
    char16_t sourceAt(std::int64_t i) const;
    std::int64_t sourceSpecial(std::int64_t pos, std::int64_t limit) const;
    void moveGap(std::int64_t pos);
    // Builds the line and special-unit indexes of the size_ units at p.
    void indexContent(const char16_t* p);
    void ensureGap(std::int64_t needed);
    bool startsLineAt(std::int64_t s) const;
    std::int64_t lineSpan(std::int64_t line) const { return lineEnd(line) - lineStart(line); }
    std::int64_t scanSpecial(std::int64_t pos, std::int64_t limit) const;
    // Appends the units of [from, to) that are not plain, lines breaks left out.
    void collectSpecials(std::int64_t from, std::int64_t to, std::vector<std::int64_t>& out) const;

    std::int64_t scanLimit_ = defaultScanLimit;

    HugeArray<char16_t> buf_;
    std::int64_t capacity_ = 0;
    std::int64_t gapStart_ = 0;
    std::int64_t gapEnd_ = 0;
    std::int64_t size_ = 0;
    PositionIndex lineStarts_;
    PositionIndex specials_;

    std::shared_ptr<const TextSource> source_;
    // The source's units [windowStart_, windowStart_ + windowLength_), read last.
    static constexpr std::int64_t windowSize = 1024;
    mutable std::int64_t windowStart_ = 0;
    mutable std::int64_t windowLength_ = 0;
    mutable char16_t window_[windowSize] = {};
};

class TextStore::Builder {
public:
    // `expectedUnits` is where the buffer starts: room for that many units is asked of the
    // system but only the units written are touched, so a generous figure costs no memory.
    explicit Builder(std::int64_t expectedUnits, std::int64_t scanLimit = defaultScanLimit);

    // Room for at least n more units at the end, to be written and then handed to commit().
    // The buffer grows when needed; a pointer from an earlier call is then no longer valid.
    char16_t* room(std::int64_t n);
    // The first n units of the room are the text's next units.
    void commit(std::int64_t n);
    std::int64_t size() const { return size_; }

    // The store of the units committed. The builder is empty afterwards.
    TextStore take();

private:
    void lineEnded(std::int64_t nextStart);
    void scanLongLine(std::int64_t upTo);

    std::int64_t scanLimit_;
    HugeArray<char16_t> buf_;
    std::int64_t size_ = 0;
    // The line starts so far, in an array the index takes over as it is: one guess at its
    // size from the expected units, larger only for a text of very short lines.
    HugeArray<std::int64_t> lineStarts_;
    std::size_t lineCount_ = 0;
    std::vector<std::int64_t> specials_;
    std::int64_t lineStart_ = 0;    // where the line being written began
    std::int64_t specialsUpTo_ = 0; // its units before this one are in specials_ when it is long
    bool crLast_ = false;           // the last unit committed is a CR
};

} // namespace helixor
