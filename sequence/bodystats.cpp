/*
 * Keeps per-block counts of an editor's text and answers status-line figures from them.
 * contentsChanged recounts only the blocks an edit touches. rebuildIndex then recomputes each
 * block's start offset and the counts before it, and findBodyStart locates the end of a '>' header
 * line. countsBefore adds a prefix sum to a scan of at most one partial block, and figures
 * subtracts such prefixes to get the caret position, the selection size and the G/C letters. The
 * constructor leaves the index empty, so the text is counted only once contentsChanged reports it
 * as an insertion at 0.
 */
#include "sequence/bodystats.h"

#include "sequence/primer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace helixor {

UnitCounts& UnitCounts::operator+=(const UnitCounts& other)
{
    bases += other.bases;
    letters += other.letters;
    gc += other.gc;
    lineFeeds += other.lineFeeds;
    return *this;
}

UnitCounts& UnitCounts::operator-=(const UnitCounts& other)
{
    bases -= other.bases;
    letters -= other.letters;
    gc -= other.gc;
    lineFeeds -= other.lineFeeds;
    return *this;
}

UnitCounts countUnits(std::u16string_view text)
{
    UnitCounts total;
    // 16-bit counters, as wide as the units, over pieces that cannot overflow them let the
    // loop vectorise with a lane per unit.
    constexpr std::size_t piece = std::size_t{1} << 15;
    // Each piece of 32768 units keeps the 16-bit counters below 65536, so none wraps before it is
    // added to the 64-bit totals. c | 0x20 maps 'G' and 'g' alike to 'g'.
    for (std::size_t at = 0; at < text.size(); at += piece) {
        const std::u16string_view part = text.substr(at, piece);
        std::uint16_t breaks = 0;
        std::uint16_t lineFeeds = 0;
        std::uint16_t letters = 0;
        std::uint16_t gc = 0;
        for (const char16_t c : part) {
            const auto folded = static_cast<char16_t>(c | 0x20);
            lineFeeds = static_cast<std::uint16_t>(lineFeeds + (c == u'\n'));
            breaks = static_cast<std::uint16_t>(breaks + ((c == u'\n') | (c == u'\r')));
            letters = static_cast<std::uint16_t>(letters + (folded >= u'a' && folded <= u'z'));
            gc = static_cast<std::uint16_t>(gc + ((folded == u'c') | (folded == u'g')));
        }
        // bases is the piece's length less its CR and LF units, so a CR LF pair removes two.
        total.bases += static_cast<std::int64_t>(part.size() - breaks);
        total.lineFeeds += lineFeeds;
        total.letters += letters;
        total.gc += gc;
    }
    return total;
}

double gcPercent(const BodyFigures& figures)
{
    if (figures.letters == 0)
        return 0.0;
    return static_cast<double>(figures.gc) / static_cast<double>(figures.letters) * 100.0;
}

StatusTexts statusTexts(const BodyFigures& figures, char16_t decimalSeparator)
{
    // std::to_string gives only ASCII digits and '-', so widening each char to char16_t keeps the
    // text exact.
    const auto number = [](std::int64_t n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    StatusTexts texts;
    texts.position = u"Base " + number(figures.position);
    texts.selection = u"Selected " + number(figures.selectedBases);
    if (figures.letters == 0)
        texts.gc = u"G/C \u2013";
    else
        texts.gc = u"G/C " + formatGeneral(gcPercent(figures), decimalSeparator) + u" %";
    return texts;
}

BodyStats::BodyStats(TextReader reader) : reader_(std::move(reader))
{
    rebuildIndex();
}

void BodyStats::contentsChanged(std::ptrdiff_t position, std::ptrdiff_t removed,
                                std::ptrdiff_t inserted)
{
    // Arguments are clamped to the current length, so a notification cannot index past the blocks.
    // removed is limited to what lies after position.
    position = std::clamp<std::ptrdiff_t>(position, 0, length_);
    removed = std::clamp<std::ptrdiff_t>(removed, 0, length_ - position);
    inserted = std::max<std::ptrdiff_t>(inserted, 0);

    // The blocks that hold the replaced units, or the one the insertion point is in: they are
    // recounted from the new text, together with a small neighbour so blocks do not crumble.
    std::size_t first = 0;
    std::size_t last = blocks_.size(); // one past
    if (!blocks_.empty()) {
        const auto blockOf = [this](std::ptrdiff_t offset) {
            const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
            return static_cast<std::size_t>(std::distance(starts_.begin(), it) - 1);
        };
        // first is the block holding position (the last block when position is at the end). last
        // is one past the block holding the last removed unit, or past the position's block for a
        // pure insertion. For example, with 8192-unit blocks, inserting at 10000 recounts block 1
        // only.
        first = blockOf(std::min(position, length_ - 1));
        last = blockOf(std::max(position, std::min(position + removed, length_) - 1)) + 1;
        // A neighbour shorter than half a block is recounted with the edit, one at most on each
        // side, so repeated small edits do not leave a trail of tiny blocks.
        if (first > 0 && blocks_[first - 1].length < blockLength / 2)
            --first;
        if (last < blocks_.size() && blocks_[last].length < blockLength / 2)
            ++last;
    }
    const std::ptrdiff_t start = blocks_.empty() ? 0 : starts_[first];
    const std::ptrdiff_t oldEnd = last == blocks_.size() ? length_ : starts_[last];
    // Text before start is untouched and the whole length change falls inside the range, so the
    // old stretch [start, oldEnd) becomes [start, newEnd).
    const std::ptrdiff_t newEnd = oldEnd - removed + inserted;

    // Recounted in pieces of equal length no longer than a block, read a few hundred at a
    // time: a whole chromosome is then a few hundred reads, not tens of thousands.
    std::vector<Block> fresh;
    const std::ptrdiff_t span = newEnd - start;
    // pieces is span divided by blockLength, rounded up, and pieceLength spreads the remainder
    // over the first pieces. For example, span 20000 gives 3 pieces of 6667, 6667 and 6666. With
    // span 0, no piece is made and the range's blocks are simply dropped.
    const std::ptrdiff_t pieces = (span + blockLength - 1) / blockLength;
    fresh.reserve(static_cast<std::size_t>(pieces));
    constexpr std::ptrdiff_t piecesPerRead = 256;
    const auto pieceLength = [&](std::ptrdiff_t i) {
        return span / pieces + (i < span % pieces ? 1 : 0);
    };
    std::ptrdiff_t at = start;
    for (std::ptrdiff_t i = 0; i < pieces; i += piecesPerRead) {
        const std::ptrdiff_t readEnd = std::min(pieces, i + piecesPerRead);
        std::ptrdiff_t n = 0;
        for (std::ptrdiff_t k = i; k < readEnd; ++k)
            n += pieceLength(k);
        const std::u16string units = reader_(at, n);
        const std::u16string_view view(units);
        std::size_t from = 0;
        // If the reader returns fewer units than asked, the loop stops at the end of what came
        // back, so blocks never reach past the returned string.
        for (std::ptrdiff_t k = i; k < readEnd && from < view.size(); ++k) {
            const std::u16string_view piece =
                view.substr(from, static_cast<std::size_t>(pieceLength(k)));
            fresh.push_back(Block{static_cast<std::ptrdiff_t>(piece.size()), countUnits(piece)});
            from += piece.size();
        }
        at += n;
    }
    // The old blocks [first, last) are replaced by the fresh ones. Then all offsets and prefix
    // sums are rebuilt, and the header end is searched again, since any edit may move it.
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first),
                  blocks_.begin() + static_cast<std::ptrdiff_t>(last));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(),
                   fresh.end());
    rebuildIndex();
    findBodyStart();
}

void BodyStats::rebuildIndex()
{
    starts_.resize(blocks_.size());
    cumulative_.resize(blocks_.size());
    std::ptrdiff_t offset = 0;
    UnitCounts sum;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        starts_[i] = offset;
        cumulative_[i] = sum;
        offset += blocks_[i].length;
        sum += blocks_[i].counts;
    }
    length_ = offset;
    total_ = sum;
}

void BodyStats::findBodyStart()
{
    // A header is a first line that begins with ">" and ends in an LF.
    bodyStart_ = 0;
    if (length_ == 0 || reader_(0, 1) != u">")
        return;
    // Only the first block holding an LF is read, because the first LF in the text ends the
    // header. Text that starts with '>' but has no LF keeps bodyStart_ at 0, and all of it counts
    // as body.
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].counts.lineFeeds == 0)
            continue;
        const std::u16string units = reader_(starts_[i], blocks_[i].length);
        const std::size_t lf = units.find(u'\n');
        if (lf != std::u16string::npos)
            bodyStart_ = starts_[i] + static_cast<std::ptrdiff_t>(lf) + 1;
        return;
    }
}

UnitCounts BodyStats::countsBefore(std::ptrdiff_t offset) const
{
    offset = std::clamp<std::ptrdiff_t>(offset, 0, length_);
    if (blocks_.empty() || offset == 0)
        return {};
    // At the full length the total is returned directly, which saves scanning the whole last
    // block.
    if (offset == length_)
        return total_;
    // upper_bound finds the block holding offset. Its prefix sum is completed by counting at most
    // blockLength - 1 units read from the block's start. For example, offset 10000 reads units
    // 8192..9999.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const auto i = static_cast<std::size_t>(std::distance(starts_.begin(), it) - 1);
    UnitCounts counts = cumulative_[i];
    if (offset > starts_[i])
        counts += countUnits(reader_(starts_[i], offset - starts_[i]));
    return counts;
}

BodyFigures BodyStats::figures(std::ptrdiff_t selStart, std::ptrdiff_t selLength) const
{
    const std::ptrdiff_t begin = std::clamp<std::ptrdiff_t>(selStart, 0, length_);
    const std::ptrdiff_t end =
        std::clamp<std::ptrdiff_t>(begin + std::max<std::ptrdiff_t>(selLength, 0), begin, length_);
    // Offsets inside the header are raised to bodyStart_, so a caret there shows base 1 and
    // selects nothing of the header. For example, with ">a\n" before "AC", a caret after "AC" at
    // offset 5 has 4 bases before it and 2 before the body, giving position 3.
    const UnitCounts beforeBody = countsBefore(bodyStart_);
    const UnitCounts beforeBegin = countsBefore(std::max(begin, bodyStart_));
    const UnitCounts beforeEnd = countsBefore(std::max(end, bodyStart_));

    BodyFigures figures;
    figures.position = 1 + beforeBegin.bases - beforeBody.bases;
    figures.selectedBases = beforeEnd.bases - beforeBegin.bases;
    UnitCounts counted;
    // With bases selected, letters and G/C come from the selection alone. For a caret, or a
    // selection of only line breaks or header, they come from the whole body.
    if (figures.selectedBases > 0) {
        counted = beforeEnd;
        counted -= beforeBegin;
    } else {
        counted = total_;
        counted -= beforeBody;
    }
    figures.letters = counted.letters;
    figures.gc = counted.gc;
    return figures;
}

} // namespace helixor
