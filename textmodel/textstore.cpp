#include "textmodel/textstore.h"

#include "sequence/transforms.h"
#include "sequence/vectorize.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace helixor {

namespace {

constexpr std::int64_t minGap = 4096;

using detail::Units16;

// Index of the first unit in [from, n) that is not plain printable ASCII, or n. Sequence text
// is almost all plain, so this is the loop that setText spends its time in.
HELIXOR_VECTORIZED std::size_t firstNonPlain(const char16_t* p, std::size_t from, std::size_t n)
{
    std::size_t i = from;
    for (; i + detail::vectorUnits <= n; i += detail::vectorUnits) {
        // c - 0x21 wraps below 0x21, so one unsigned comparison finds both ends of the range.
        const Units16 v = detail::loadUnits(p + i);
        if (detail::anyLane((v - 0x21) > 0x7e - 0x21))
            break;
    }
    for (; i < n; ++i)
        if (!TextStore::isSimple(p[i]))
            return i;
    return n;
}

// Index of the first CR or LF in [from, n), or n.
HELIXOR_VECTORIZED std::size_t firstBreak(const char16_t* p, std::size_t from, std::size_t n)
{
    std::size_t i = from;
    for (; i + detail::vectorUnits <= n; i += detail::vectorUnits) {
        const Units16 v = detail::loadUnits(p + i);
        if (detail::anyLane((v == '\n') | (v == '\r')))
            break;
    }
    for (; i < n; ++i)
        if (p[i] == u'\n' || p[i] == u'\r')
            return i;
    return n;
}

// Index of the first unit in [from, n) that is neither plain nor a line break, or n.
std::size_t firstSpecial(const char16_t* p, std::size_t from, std::size_t n)
{
    for (std::size_t i = firstNonPlain(p, from, n); i < n; i = firstNonPlain(p, i + 1, n))
        if (p[i] != u'\n' && p[i] != u'\r')
            return i;
    return n;
}

} // namespace

TextStore::TextStore(std::int64_t scanLimit) : scanLimit_(std::max<std::int64_t>(1, scanLimit))
{
    assign(std::u16string_view());
}

std::int64_t TextStore::scanSpecial(std::int64_t pos, std::int64_t limit) const
{
    if (pos >= limit)
        return limit;
    const char16_t* b = buf_.data();
    if (pos < gapStart_) {
        const std::int64_t e = std::min(limit, gapStart_);
        const auto i = static_cast<std::int64_t>(
            firstSpecial(b, static_cast<std::size_t>(pos), static_cast<std::size_t>(e)));
        if (i < e || e == limit)
            return i;
        pos = e;
    }
    const std::int64_t gap = gapEnd_ - gapStart_;
    return static_cast<std::int64_t>(firstSpecial(b, static_cast<std::size_t>(pos + gap),
                                                  static_cast<std::size_t>(limit + gap))) -
           gap;
}

void TextStore::collectSpecials(std::int64_t from, std::int64_t to,
                                std::vector<std::int64_t>& out) const
{
    for (std::int64_t i = scanSpecial(from, to); i < to; i = scanSpecial(i + 1, to))
        out.push_back(i);
}

void TextStore::assignSource(std::shared_ptr<const TextSource> source)
{
    if (!source) {
        assign(std::u16string_view());
        return;
    }
    buf_ = HugeArray<char16_t>();
    capacity_ = gapStart_ = gapEnd_ = 0;
    size_ = std::max<std::int64_t>(0, source->length());
    lineStarts_.prepare(0, size_);
    specials_.prepare(0, size_);
    source_ = std::move(source);
    windowStart_ = windowLength_ = 0;
}

char16_t TextStore::sourceAt(std::int64_t i) const
{
    if (i < windowStart_ || i >= windowStart_ + windowLength_) {
        windowStart_ = i / windowSize * windowSize;
        windowLength_ = std::min(windowSize, size_ - windowStart_);
        source_->read(windowStart_, windowLength_, window_);
    }
    return window_[i - windowStart_];
}

std::int64_t TextStore::sourceSpecial(std::int64_t pos, std::int64_t limit) const
{
    // Through the window: a painted row reads what the next scan of it needs.
    for (; pos < limit; ++pos) {
        const char16_t c = sourceAt(pos);
        if (!isSimple(c) && c != u'\n' && c != u'\r')
            return pos;
    }
    return limit;
}

void TextStore::assign(std::u16string_view text)
{
    source_.reset();
    windowStart_ = windowLength_ = 0;
    const auto n = static_cast<std::int64_t>(text.size());
    std::int64_t gap = std::max(minGap, n / 64);
    // The buffer held is used again when the text fits it with a gap and would not leave most
    // of it unused: a whole-text command on a chromosome then writes into pages it already
    // has instead of a fault per fresh page. Not when the text lies in the buffer itself,
    // which is then let go only once the text has been copied out of it.
    const auto held = static_cast<std::int64_t>(buf_.size());
    const char16_t* from = text.data();
    const bool inside = from != nullptr && buf_.data() != nullptr && from >= buf_.data() &&
                        from < buf_.data() + buf_.size();
    if (!inside && held >= n + minGap && held <= 2 * (n + gap)) {
        gap = held - n;
        if (n > 0)
            std::memmove(buf_.data() + gap, from, static_cast<std::size_t>(n) * sizeof(char16_t));
    } else {
        if (!inside)
            buf_ = HugeArray<char16_t>();
        HugeArray<char16_t> fresh(static_cast<std::size_t>(n + gap));
        if (n > 0)
            std::memcpy(fresh.data() + gap, from, static_cast<std::size_t>(n) * sizeof(char16_t));
        buf_ = std::move(fresh);
    }
    capacity_ = n + gap;
    gapStart_ = 0;
    gapEnd_ = gap;
    size_ = n;
    indexContent(buf_.data() + gap);
}

bool TextStore::mapWouldChange(std::int64_t from, void (*f)(char16_t*, std::size_t)) const
{
    // A block at a time through a copy, up to the first block that changes.
    constexpr std::size_t block = 1 << 16;
    std::unique_ptr<char16_t[]> scratch(new char16_t[2 * block]);
    char16_t* const before = scratch.get();
    char16_t* const after = before + block;
    for (std::int64_t pos = std::max<std::int64_t>(0, from); pos < size_;
         pos += static_cast<std::int64_t>(block)) {
        const auto n =
            static_cast<std::size_t>(std::min(static_cast<std::int64_t>(block), size_ - pos));
        copyOut(pos, static_cast<std::int64_t>(n), before);
        std::memcpy(after, before, n * sizeof(char16_t));
        f(after, n);
        if (std::memcmp(before, after, n * sizeof(char16_t)) != 0)
            return true;
    }
    return false;
}

void TextStore::mapInPlace(std::int64_t from, void (*f)(char16_t*, std::size_t))
{
    if (source_) {
        // A shown source is read only: the mapped text is held instead.
        std::u16string text = substr(0, size_);
        const auto start = static_cast<std::size_t>(std::clamp<std::int64_t>(from, 0, size_));
        f(text.data() + start, text.size() - start);
        assign(text);
        return;
    }
    from = std::clamp<std::int64_t>(from, 0, size_);
    moveGap(size_); // the text in one piece at the buffer's start
    f(buf_.data() + from, static_cast<std::size_t>(size_ - from));
    indexContent(buf_.data());
}

bool TextStore::filterWouldChange(std::int64_t from, Filter f) const
{
    if (from > 0 && size_ > 0)
        return true; // units before `from` go
    constexpr std::size_t block = 1 << 16;
    std::unique_ptr<char16_t[]> scratch(new char16_t[block]);
    for (std::int64_t pos = 0; pos < size_; pos += static_cast<std::int64_t>(block)) {
        const auto n =
            static_cast<std::size_t>(std::min(static_cast<std::int64_t>(block), size_ - pos));
        copyOut(pos, static_cast<std::int64_t>(n), scratch.get());
        if (f(scratch.get(), n) != n)
            return true; // a filter that keeps every unit leaves them as they are
    }
    return false;
}

void TextStore::filterInPlace(std::int64_t from, Filter f)
{
    from = std::clamp<std::int64_t>(from, 0, size_);
    if (source_) {
        std::u16string text = substr(from, size_ - from);
        text.resize(f(text.data(), text.size()));
        assign(text);
        return;
    }
    moveGap(size_); // the text in one piece at the buffer's start
    char16_t* p = buf_.data();
    const auto kept =
        static_cast<std::int64_t>(f(p + from, static_cast<std::size_t>(size_ - from)));
    if (from > 0)
        std::memmove(p, p + from, static_cast<std::size_t>(kept) * sizeof(char16_t));
    size_ = kept;
    gapStart_ = size_;
    gapEnd_ = capacity_;
    indexContent(p);
}

void TextStore::reverseFrom(std::int64_t from)
{
    from = std::clamp<std::int64_t>(from, 0, size_);
    if (source_) {
        std::u16string text = substr(0, size_);
        helixor::reverseInPlace(text.data() + from, text.size() - static_cast<std::size_t>(from));
        assign(text);
        return;
    }
    moveGap(size_); // the text in one piece at the buffer's start
    helixor::reverseInPlace(buf_.data() + from, static_cast<std::size_t>(size_ - from));
    indexContent(buf_.data());
}

// Two passes each: counting first lets each index be allocated once at its final size, which
// matters where every fresh page costs a fault. Line breaks are found without stopping at
// blanks; only the lines longer than scanLimit_ are searched for the rest.
void TextStore::indexContent(const char16_t* p)
{
    const std::int64_t n = size_;
    const auto un = static_cast<std::size_t>(n);
    auto scanBreaks = [&](auto&& onStart) {
        for (std::size_t i = firstBreak(p, 0, un); i < un; i = firstBreak(p, i + 1, un))
            if (p[i] == u'\n' || i + 1 >= un || p[i + 1] != u'\n')
                onStart(static_cast<std::int64_t>(i + 1));
    };
    std::size_t startCount = 0;
    scanBreaks([&](std::int64_t) { ++startCount; });
    std::int64_t* const starts = lineStarts_.prepare(startCount, n);
    std::int64_t* fill = starts;
    scanBreaks([&](std::int64_t s) { *fill++ = s; });

    auto scanSpecials = [&](auto&& onSpecial) {
        std::int64_t ls = 0;
        for (std::size_t line = 0; line <= startCount; ++line) {
            const std::int64_t le = line < startCount ? starts[line] : n;
            if (le - ls > scanLimit_)
                for (std::size_t i = firstSpecial(p, static_cast<std::size_t>(ls),
                                                  static_cast<std::size_t>(le));
                     i < static_cast<std::size_t>(le);
                     i = firstSpecial(p, i + 1, static_cast<std::size_t>(le)))
                    onSpecial(static_cast<std::int64_t>(i));
            ls = le;
        }
    };
    std::size_t specialCount = 0;
    scanSpecials([&](std::int64_t) { ++specialCount; });
    std::int64_t* specials = specials_.prepare(specialCount, n);
    scanSpecials([&](std::int64_t s) { *specials++ = s; });
}

void TextStore::moveGap(std::int64_t pos)
{
    const std::int64_t gap = gapEnd_ - gapStart_;
    if (pos < gapStart_) {
        const std::int64_t count = gapStart_ - pos;
        std::memmove(buf_.data() + pos + gap, buf_.data() + pos,
                     static_cast<std::size_t>(count) * sizeof(char16_t));
    } else if (pos > gapStart_) {
        const std::int64_t count = pos - gapStart_;
        std::memmove(buf_.data() + gapStart_, buf_.data() + gapEnd_,
                     static_cast<std::size_t>(count) * sizeof(char16_t));
    }
    gapStart_ = pos;
    gapEnd_ = pos + gap;
}

void TextStore::prepareEditAt(std::int64_t pos)
{
    if (source_)
        return;
    pos = std::clamp<std::int64_t>(pos, 0, size_);
    moveGap(pos);
    lineStarts_.prepareEditAt(pos);
    specials_.prepareEditAt(pos);
}

void TextStore::makeContiguous()
{
    if (!source_)
        moveGap(gapStart_ <= size_ - gapStart_ ? 0 : size_);
}

void TextStore::ensureGap(std::int64_t needed)
{
    if (gapEnd_ - gapStart_ >= needed)
        return;
    const std::int64_t gap = needed + std::max(minGap, size_ / 32);
    const std::int64_t cap = size_ + gap;
    HugeArray<char16_t> grown(static_cast<std::size_t>(cap));
    std::memcpy(grown.data(), buf_.data(), static_cast<std::size_t>(gapStart_) * sizeof(char16_t));
    const std::int64_t tail = capacity_ - gapEnd_;
    std::memcpy(grown.data() + cap - tail, buf_.data() + gapEnd_,
                static_cast<std::size_t>(tail) * sizeof(char16_t));
    buf_ = std::move(grown);
    capacity_ = cap;
    gapEnd_ = cap - tail;
}

bool TextStore::startsLineAt(std::int64_t s) const
{
    if (s <= 0 || s > size_)
        return false;
    const char16_t prev = at(s - 1);
    if (prev == u'\n')
        return true;
    return prev == u'\r' && (s == size_ || at(s) != u'\n');
}

void TextStore::replace(std::int64_t pos, std::int64_t removeLength, std::u16string_view insert)
{
    if (source_) {
        const std::u16string whole = substr(0, size_);
        assign(whole);
    }
    const auto n = static_cast<std::int64_t>(insert.size());
    // The units in front of the edit and those behind it each lie in one line of the old text;
    // where that line was long, the index already holds their entries.
    const bool headIndexed = pos == 0 || lineSpan(lineOf(pos - 1)) > scanLimit_;
    const bool tailIndexed =
        pos + removeLength >= size_ || lineSpan(lineOf(pos + removeLength)) > scanLimit_;

    moveGap(pos);
    gapEnd_ += removeLength;
    size_ -= removeLength;
    ensureGap(n);
    if (n > 0)
        std::memcpy(buf_.data() + gapStart_, insert.data(),
                    static_cast<std::size_t>(n) * sizeof(char16_t));
    gapStart_ += n;
    size_ += n;

    // Whether an offset starts a line depends on the unit before it and the unit at it, so the
    // starts that can change lie in [pos, pos + n] of the new text.
    std::vector<std::int64_t> starts;
    for (std::int64_t s = std::max<std::int64_t>(pos, 1); s <= pos + n && s <= size_; ++s)
        if (startsLineAt(s))
            starts.push_back(s);
    lineStarts_.replaceRange(pos, removeLength, n - removeLength, starts);

    // The lines the edit touched now run from the one holding pos to the one holding pos + n.
    // The inserted units are searched where their line is long; so are the head and the tail
    // where a short line became part of a long one (they are at most scanLimit_ units each).
    const std::int64_t first = lineOf(pos);
    const std::int64_t last = lineOf(pos + n);
    std::int64_t from = pos;
    std::int64_t to = pos + n;
    if (!headIndexed && lineSpan(first) > scanLimit_)
        from = lineStart(first);
    if (!tailIndexed && lineSpan(last) > scanLimit_)
        to = std::max(to, lineEnd(last));
    std::vector<std::int64_t> specials;
    for (std::int64_t line = first; line <= last; ++line) {
        if (lineSpan(line) <= scanLimit_)
            continue;
        const std::int64_t a = std::max(from, lineStart(line));
        const std::int64_t b = std::min(to, lineEnd(line));
        if (a < b)
            collectSpecials(a, b, specials);
    }
    // The old entries of [from, to) are replaced: those of the removed units go, and those of
    // the head and tail searched afresh are put in again.
    const std::int64_t oldTo = to - n + removeLength;
    specials_.replaceRange(from, oldTo - from - 1, n - removeLength, specials);
}

std::int64_t TextStore::lineContentEnd(std::int64_t line) const
{
    const std::int64_t start = lineStart(line);
    std::int64_t e = lineEnd(line);
    if (line + 1 >= lineCount())
        return e;
    if (source_) {
        // Only the break itself, not a window of text around it.
        char16_t last[2] = {u'\0', u'\0'};
        const std::int64_t n = std::min<std::int64_t>(2, e - start);
        if (n > 0)
            source_->read(e - n, n, last + (2 - n));
        if (n >= 2 && last[0] == u'\r' && last[1] == u'\n')
            return e - 2;
        return n >= 1 && (last[1] == u'\n' || last[1] == u'\r') ? e - 1 : e;
    }
    if (e > start && at(e - 1) == u'\n') {
        --e;
        if (e > start && at(e - 1) == u'\r')
            --e;
    } else if (e > start && at(e - 1) == u'\r') {
        --e;
    }
    return e;
}

void TextStore::copyOut(std::int64_t pos, std::int64_t length, char16_t* out) const
{
    if (source_) {
        if (length > 0)
            source_->read(pos, length, out);
        return;
    }
    const std::int64_t end = pos + length;
    if (pos < gapStart_) {
        const std::int64_t first = std::min(end, gapStart_) - pos;
        std::memcpy(out, buf_.data() + pos, static_cast<std::size_t>(first) * sizeof(char16_t));
        out += first;
        pos += first;
    }
    if (pos < end) {
        const std::int64_t gap = gapEnd_ - gapStart_;
        std::memcpy(out, buf_.data() + pos + gap,
                    static_cast<std::size_t>(end - pos) * sizeof(char16_t));
    }
}

std::u16string TextStore::substr(std::int64_t pos, std::int64_t length) const
{
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    copyOut(pos, length, out.data());
    return out;
}

bool TextStore::equals(std::u16string_view text) const
{
    if (static_cast<std::int64_t>(text.size()) != size_)
        return false;
    if (size_ == 0)
        return true;
    if (source_) {
        constexpr std::int64_t piece = 4096;
        char16_t units[piece];
        for (std::int64_t i = 0; i < size_; i += piece) {
            const std::int64_t n = std::min(piece, size_ - i);
            source_->read(i, n, units);
            if (std::memcmp(units, text.data() + i,
                            static_cast<std::size_t>(n) * sizeof(char16_t)) != 0)
                return false;
        }
        return true;
    }
    const std::size_t first = static_cast<std::size_t>(gapStart_);
    if (std::memcmp(buf_.data(), text.data(), first * sizeof(char16_t)) != 0)
        return false;
    return std::memcmp(buf_.data() + gapEnd_, text.data() + first,
                       (text.size() - first) * sizeof(char16_t)) == 0;
}

TextStore::Builder::Builder(std::int64_t expectedUnits, std::int64_t scanLimit)
    : scanLimit_(std::max<std::int64_t>(1, scanLimit)),
      buf_(static_cast<std::size_t>(std::max<std::int64_t>(expectedUnits, minGap))),
      // Sequence files have lines of 60 to 80 units, reads of a hundred and more; only the
      // pages of the starts written are ever touched.
      lineStarts_(static_cast<std::size_t>(std::max<std::int64_t>(expectedUnits, 0) / 32 + 64))
{
}

char16_t* TextStore::Builder::room(std::int64_t n)
{
    const auto needed = static_cast<std::size_t>(size_ + n);
    if (needed > buf_.size()) {
        HugeArray<char16_t> grown(std::max(needed, buf_.size() + buf_.size() / 2));
        std::memcpy(grown.data(), buf_.data(), static_cast<std::size_t>(size_) * sizeof(char16_t));
        buf_ = std::move(grown);
    }
    return buf_.data() + size_;
}

void TextStore::Builder::scanLongLine(std::int64_t upTo)
{
    if (upTo - lineStart_ <= scanLimit_) {
        return; // a short line is scanned when it is laid out
    }
    const char16_t* p = buf_.data();
    const auto end = static_cast<std::size_t>(upTo);
    for (std::size_t i = firstSpecial(p, static_cast<std::size_t>(specialsUpTo_), end); i < end;
         i = firstSpecial(p, i + 1, end))
        specials_.push_back(static_cast<std::int64_t>(i));
    specialsUpTo_ = upTo;
}

void TextStore::Builder::lineEnded(std::int64_t nextStart)
{
    scanLongLine(nextStart);
    if (lineCount_ == lineStarts_.size()) {
        HugeArray<std::int64_t> grown(lineCount_ + lineCount_ / 2 + 1024);
        std::memcpy(grown.data(), lineStarts_.data(), lineCount_ * sizeof(std::int64_t));
        lineStarts_ = std::move(grown);
    }
    lineStarts_[lineCount_++] = nextStart;
    lineStart_ = specialsUpTo_ = nextStart;
}

void TextStore::Builder::commit(std::int64_t n)
{
    if (n <= 0)
        return;
    const char16_t* p = buf_.data();
    const auto from = static_cast<std::size_t>(size_);
    const auto end = static_cast<std::size_t>(size_ + n);
    if (crLast_ && p[from] != u'\n')
        lineEnded(size_); // the CR before this piece ended its line alone
    crLast_ = false;
    for (std::size_t i = firstBreak(p, from, end); i < end; i = firstBreak(p, i + 1, end)) {
        if (p[i] == u'\n')
            lineEnded(static_cast<std::int64_t>(i + 1));
        else if (i + 1 == end)
            crLast_ = true; // whether an LF follows is told by the next piece
        else if (p[i + 1] != u'\n')
            lineEnded(static_cast<std::int64_t>(i + 1));
    }
    size_ += n;
    scanLongLine(size_);
}

TextStore TextStore::Builder::take()
{
    if (crLast_)
        lineEnded(size_);
    crLast_ = false;
    scanLongLine(size_);
    TextStore store(scanLimit_);
    const std::int64_t n = size_;
    // The room behind the text is the gap, as large as assign() leaves; the buffer may be
    // larger, but its pages past the text were never touched and cost nothing. A gap of the
    // whole room would: moving it to an edit moves the text behind the edit onto fresh pages.
    store.buf_ = std::move(buf_);
    store.capacity_ =
        std::min(static_cast<std::int64_t>(store.buf_.size()), n + std::max(minGap, n / 64));
    store.gapStart_ = n;
    store.gapEnd_ = store.capacity_;
    store.size_ = n;
    store.lineStarts_.adopt(std::move(lineStarts_), lineCount_, n);
    std::int64_t* specials = store.specials_.prepare(specials_.size(), n);
    std::copy(specials_.begin(), specials_.end(), specials);
    *this = Builder(0, scanLimit_);
    return store;
}

} // namespace helixor
