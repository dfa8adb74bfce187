/*
 * Keeps text as UTF-16 units in a gap buffer: units before gapStart_ lie at the front of buf_, the
 * rest lie from gapEnd_ to capacity_, and the gap between takes inserts and removals at its
 * position without moving anything else. assign loads a whole text with the gap in front and
 * builds two offset indexes in a counting pass and a filling pass: line starts, each the offset
 * after an LF or after a CR not followed by LF, and specials, units isSimple rejects other than CR
 * and LF. replace moves the gap to the edit, widens it when short and patches both indexes over
 * the edited range only. copyOut, substr, equals and lineContentEnd read logical offsets across
 * the gap.
 */
#include "controls/textstore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Smallest gap in units, given on every load and every growth.
constexpr std::int64_t minGap = 4096;

// Index of the first unit in [from, n) that is not plain printable ASCII, or n. Sequence text
// is almost all plain, so this is the loop that setText spends its time in.
std::size_t firstNonPlain(const char16_t* p, std::size_t from, std::size_t n)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i base = _mm_set1_epi16(0x21);
    const __m128i span = _mm_set1_epi16(0x7e - 0x21);
    const __m128i zero = _mm_setzero_si128();
    // Tests 16 units a step; at the first block holding a unit outside 0x21 to 0x7e it stops at
    // the block's start and leaves the exact index to the loop below, which also covers the short
    // tail.
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
        // (c - 0x21) above the span, as unsigned 16-bit, leaves a non-zero saturated difference.
        const __m128i oa = _mm_subs_epu16(_mm_sub_epi16(a, base), span);
        const __m128i ob = _mm_subs_epu16(_mm_sub_epi16(b, base), span);
        // A lane in range compares equal to zero and sets both its mask bits, so 0xffff means all
        // 16 units passed. Space 0x20 wraps to 0xffff after the subtraction and fails, as does
        // 0x7f, one past the span.
        const int clean = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(oa, ob), zero));
        if (clean != 0xffff)
            break;
    }
#endif
    // This loop judges by isSimple, so a unit that stopped a block but passes isSimple is stepped
    // over here.
    for (; i < n; ++i)
        if (!TextStore::isSimple(p[i]))
            return i;
    return n;
}

} // namespace

TextStore::TextStore()
{
    assign(std::u16string_view());
}

std::size_t TextStore::memoryBytes() const
{
    // Counts the whole capacity, gap included, plus both indexes.
    return static_cast<std::size_t>(capacity_) * sizeof(char16_t) + lineStarts_.memoryBytes() +
           specials_.memoryBytes();
}

void TextStore::assign(std::u16string_view text)
{
    const auto n = static_cast<std::int64_t>(text.size());
    // The gap grows with the text: 1,000,000 units get a gap of 15,625, and anything under 262,144
    // units gets 4096.
    const std::int64_t gap = std::max(minGap, n / 64);
    // Emptying buf_ first lets the old buffer go before the new one is allocated.
    buf_ = HugeArray<char16_t>();
    buf_ = HugeArray<char16_t>(static_cast<std::size_t>(n + gap));
    capacity_ = n + gap;
    if (n > 0)
        std::memcpy(buf_.data() + gap, text.data(), static_cast<std::size_t>(n) * sizeof(char16_t));
    gapStart_ = 0;
    gapEnd_ = gap;
    size_ = n;

    // Two passes: counting first lets each index be allocated once at its final size, which
    // matters where every fresh page costs a fault.
    const char16_t* p = text.data();
    const auto un = static_cast<std::size_t>(n);
    auto scan = [&](auto&& onStart, auto&& onSpecial) {
        for (auto i = static_cast<std::int64_t>(firstNonPlain(p, 0, un)); i < n;
             i = static_cast<std::int64_t>(firstNonPlain(p, static_cast<std::size_t>(i) + 1, un))) {
            // Only units found by firstNonPlain are looked at. In A CR LF B CR C, the LF at 2
            // gives start 3 and the lone CR at 4 gives start 5, while the CR at 1 gives none since
            // the LF after it does.
            const char16_t c = p[i];
            if (c == u'\n') {
                onStart(i + 1);
            } else if (c == u'\r') {
                if (i + 1 >= n || p[i + 1] != u'\n')
                    onStart(i + 1);
            } else {
                onSpecial(i);
            }
        }
    };
    std::size_t startCount = 0;
    std::size_t specialCount = 0;
    scan([&](std::int64_t) { ++startCount; }, [&](std::int64_t) { ++specialCount; });
    // prepare returns room for exactly the counted entries, which the second scan fills in order.
    std::int64_t* starts = lineStarts_.prepare(startCount, n);
    std::int64_t* specials = specials_.prepare(specialCount, n);
    scan([&](std::int64_t s) { *starts++ = s; }, [&](std::int64_t s) { *specials++ = s; });
}

void TextStore::moveGap(std::int64_t pos)
{
    // The gap keeps its length; only the units between the old and new gap position move. With the
    // gap at [10, 20) and pos 4, units 4 to 9 move to 14 to 19 and the gap becomes [4, 14).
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

void TextStore::ensureGap(std::int64_t needed)
{
    if (gapEnd_ - gapStart_ >= needed)
        return;
    // Room for the needed units plus a margin of 4096 or a 32nd of the text, whichever is more, so
    // a run of inserts does not reallocate each time.
    const std::int64_t gap = needed + std::max(minGap, size_ / 32);
    const std::int64_t cap = size_ + gap;
    HugeArray<char16_t> grown(static_cast<std::size_t>(cap));
    std::memcpy(grown.data(), buf_.data(), static_cast<std::size_t>(gapStart_) * sizeof(char16_t));
    // Units after the gap keep their place at the end of the new buffer, and the gap takes all the
    // room that is added.
    const std::int64_t tail = capacity_ - gapEnd_;
    std::memcpy(grown.data() + cap - tail, buf_.data() + gapEnd_,
                static_cast<std::size_t>(tail) * sizeof(char16_t));
    buf_ = std::move(grown);
    capacity_ = cap;
    gapEnd_ = cap - tail;
}

bool TextStore::startsLineAt(std::int64_t s) const
{
    // Offset 0 is never reported, and an offset past the end is not a line start.
    if (s <= 0 || s > size_)
        return false;
    const char16_t prev = at(s - 1);
    if (prev == u'\n')
        return true;
    // A CR starts a line after it unless an LF follows, so the line after a CR LF pair starts
    // after the LF.
    return prev == u'\r' && (s == size_ || at(s) != u'\n');
}

void TextStore::replace(std::int64_t pos, std::int64_t removeLength, std::u16string_view insert)
{
    const auto n = static_cast<std::int64_t>(insert.size());
    moveGap(pos);
    // Widening the gap over the removed units deletes them; pos + removeLength must not pass
    // size_.
    gapEnd_ += removeLength;
    size_ -= removeLength;
    // Grown after the removal, whose units already count as gap.
    ensureGap(n);
    if (n > 0)
        std::memcpy(buf_.data() + gapStart_, insert.data(),
                    static_cast<std::size_t>(n) * sizeof(char16_t));
    gapStart_ += n;
    size_ += n;

    // Whether an offset starts a line depends on the unit before it and the unit at it, so the
    // starts that can change lie in [pos, pos + n] of the new text.
    std::vector<std::int64_t> starts;
    // Offset 0 is left out since startsLineAt never reports it.
    for (std::int64_t s = std::max<std::int64_t>(pos, 1); s <= pos + n && s <= size_; ++s)
        if (startsLineAt(s))
            starts.push_back(s);
    lineStarts_.replaceRange(pos, removeLength, n - removeLength, starts);

    std::vector<std::int64_t> specials;
    // Specials are looked for only among the inserted units, at their offsets in the new text.
    for (std::int64_t i = 0; i < n; ++i) {
        const char16_t c = insert[static_cast<std::size_t>(i)];
        if (!isSimple(c) && c != u'\n' && c != u'\r')
            specials.push_back(pos + i);
    }
    specials_.replaceRange(pos, removeLength - 1, n - removeLength, specials);
}

std::int64_t TextStore::lineContentEnd(std::int64_t line) const
{
    const std::int64_t start = lineStart(line);
    std::int64_t e = lineEnd(line);
    // The last line never ends in a break, since a break at the end opens an empty line after it.
    if (line + 1 >= lineCount())
        return e;
    // Strips CR LF, LF or CR: a line at 10 holding A, C, CR, LF ends at 14 and its content at 12.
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
    const std::int64_t end = pos + length;
    // Units before gapStart_ sit at their own index, those after it sit gap units further on. With
    // gapStart_ 5, a gap of 100, pos 3 and length 4, units 3 and 4 come from index 3 and 4, units
    // 5 and 6 from 105 and 106.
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
    // pos and length must lie within the text; nothing here checks them.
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
    // The front of the buffer holds the text's first gapStart_ units, and the part after gapEnd_
    // holds the rest.
    const std::size_t first = static_cast<std::size_t>(gapStart_);
    if (std::memcmp(buf_.data(), text.data(), first * sizeof(char16_t)) != 0)
        return false;
    return std::memcmp(buf_.data() + gapEnd_, text.data() + first,
                       (text.size() - first) * sizeof(char16_t)) == 0;
}
