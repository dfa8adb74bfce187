// The translation window's text layout against a line-by-line reference, its geometry, both
// offset mappings (every base maps to a display offset that shows that base, and back; any
// display offset maps into the sequence) and both view searches against naive ones.

#include "fuzz/fuzzinput.h"
#include "sequence/sequence.h"
#include "translate/layout.h"
#include "translate/viewsearch.h"

#include <vector>

namespace {

using namespace helixor;
using helixor::fuzz::Input;
using helixor::fuzz::naiveFind;

constexpr std::size_t npos = std::u16string_view::npos;

std::u16string label(std::size_t value, std::size_t width)
{
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return std::u16string(width - std::min(width, digits.size()), u' ') + digits;
}

struct Line {
    std::size_t begin; // display offset of its first unit
    std::size_t length;
    std::size_t row;
};

// The layout rules written out line by line; labels are as wide as the largest one (at least 5).
std::u16string referenceLayout(std::u16string_view dna, DisplayView display, int frame,
                               std::vector<Line>& lines)
{
    const std::size_t n = dna.size();
    std::u16string out;
    if (n == 0)
        return out;
    std::vector<std::u16string> rows{std::u16string(dna)};
    std::vector<int> frames{0};
    if (display == DisplayView::DoubleStrand) {
        rows.push_back(Complement(dna));
        frames.push_back(-1);
    } else if (display == DisplayView::Translation) {
        for (int f = frame == 0 ? 1 : frame; f <= (frame == 0 ? 3 : frame); ++f) {
            rows.push_back(TranslateFrame(dna, f, true));
            frames.push_back(f);
        }
    }
    const std::size_t lastStart = (n - 1) / 60 * 60;
    const std::size_t width = std::max<std::size_t>(5, label(lastStart + 1, 0).size());
    for (std::size_t pos = 1; pos <= n; pos += 60) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::size_t begin = out.size();
            if (r == 0)
                out += label(pos, width);
            else if (frames[r] < 0)
                out += std::u16string(width, u' ');
            else
                out += label(pos / 3 + ((pos == 1 || frames[r] == 1) ? 1 : 0), width);
            out += u"  ";
            for (std::size_t k = pos; k <= std::min(pos + 59, n); ++k) {
                if (rows[r].size() >= k)
                    out.push_back(rows[r][k - 1]);
                if (k % 10 == 0)
                    out.push_back(u' ');
            }
            out += u"\r\n";
            lines.push_back({begin, out.size() - begin, r});
        }
        if (rows.size() > 1 && pos + 59 < n)
            out += u"\r\n";
    }
    return out;
}

std::u16string referenceAminoAcids(std::u16string_view dna, int frame)
{
    std::u16string out;
    for (int f = frame == 0 ? 1 : frame; f <= (frame == 0 ? 3 : frame); ++f)
        out += u">frame" + std::u16string(1, static_cast<char16_t>(u'0' + f)) + u"\r\n" +
               TranslateFrame(dna, f, false) + u"\r\n";
    return out;
}

void checkLaidOut(std::u16string_view dna, DisplayView display, int frame, Input& in,
                  std::u16string_view pattern)
{
    std::vector<Line> lines;
    const std::u16string want = referenceLayout(dna, display, frame, lines);
    const std::u16string text = BuildTranslationText(dna, display, frame);
    HX_CHECK(text == want);
    const std::size_t n = dna.size();
    const ViewGeometry g = viewGeometry(n, display, frame);
    if (n == 0)
        return;

    // The geometry: blocks are blockStride apart, but for the last one, which starts where its
    // geometry says; its lines are as long as given. A translation row can stop before the
    // end of the block before the last (frame 3 of 60m + 1 bases), never earlier.
    const auto rows = static_cast<std::size_t>(g.rowsPerBlock);
    HX_CHECK(lines.size() % rows == 0);
    const std::size_t blocks = lines.size() / rows;
    HX_CHECK(static_cast<std::ptrdiff_t>(blocks) == g.lastBlock + 1);
    for (std::size_t b = 0; b < blocks; ++b) {
        const bool last = b + 1 == blocks;
        HX_CHECK(lines[b * rows].begin == (last ? static_cast<std::size_t>(g.lastBlockOffset)
                                                : b * static_cast<std::size_t>(g.blockStride)));
        for (std::size_t r = 0; r < rows; ++r) {
            const auto length = static_cast<std::ptrdiff_t>(lines[b * rows + r].length);
            if (last)
                HX_CHECK(length == g.lastBlockLines[r]);
            else if (b + 2 == blocks && r > 0)
                HX_CHECK(length <= g.lineLength && length >= g.lineLength - 2);
            else
                HX_CHECK(length == g.lineLength);
        }
    }

    // Every base shows in row 1 of its block, and maps back to itself. (A long sequence is
    // sampled, its last blocks in full.)
    const std::size_t step = n > 20000 ? 13 : 1;
    const auto next = [step](std::size_t i, std::size_t end) {
        return i + 2000 >= end ? i + 1 : i + step;
    };
    for (std::size_t s = 0; s < n; s = next(s, n)) {
        const std::ptrdiff_t d = sequenceToDisplay(static_cast<std::ptrdiff_t>(s), g);
        HX_CHECK(d >= 0 && static_cast<std::size_t>(d) < text.size());
        HX_CHECK(text[static_cast<std::size_t>(d)] == dna[s]);
        const std::size_t line = static_cast<std::size_t>(d / g.blockStride) * rows;
        HX_CHECK(static_cast<std::size_t>(d) >= lines[line].begin &&
                 static_cast<std::size_t>(d) < lines[line].begin + lines[line].length);
        HX_CHECK(displayToSequence(d, g) == static_cast<std::ptrdiff_t>(s));
    }
    // Any caret maps into the sequence (its end included), and never before the bases its line
    // shows up to the caret: the search starts at or after the caret's column.
    for (std::size_t d = 0; d <= text.size() + 3; d = next(d, text.size() + 4)) {
        const std::ptrdiff_t s = displayToSequence(static_cast<std::ptrdiff_t>(d), g);
        HX_CHECK(s >= 0 && s <= static_cast<std::ptrdiff_t>(n));
        if (d < text.size() && s < static_cast<std::ptrdiff_t>(n)) {
            const std::ptrdiff_t back = sequenceToDisplay(s, g);
            // The base it starts at is in the same block, or the next one.
            HX_CHECK(back / g.blockStride - static_cast<std::ptrdiff_t>(d) / g.blockStride <= 1);
        }
    }

    // The DNA search of the laid-out views against a naive one, from a caret anywhere.
    FindState state;
    state.reset();
    FindState ref = state;
    for (int press = 0; press < 3; ++press) {
        const std::ptrdiff_t caret = static_cast<std::ptrdiff_t>(in.upTo(text.size()));
        viewSearchCommonStart(state, caret);
        viewSearchCommonStart(ref, caret);
        const FindHit got = findInLaidOutView(state, dna, display, frame, pattern);
        const std::u16string p = fuzz::refLower(pattern);
        const std::u16string seq = fuzz::refLower(dna);
        const std::size_t start = static_cast<std::size_t>(displayToSequence(ref.LastCursorPos, g));
        std::size_t at = naiveFind(seq, p, start);
        if (at == npos)
            at = naiveFind(seq, p, 0);
        HX_CHECK(got.found == (at != npos));
        if (at == npos) {
            HX_CHECK(state.LastCursorPos == ref.LastCursorPos);
            continue;
        }
        ref.LastCursorPos = sequenceToDisplay(static_cast<std::ptrdiff_t>(at), g);
        HX_CHECK(got.start == ref.LastCursorPos && got.length == 1);
        HX_CHECK(state.LastCursorPos == ref.LastCursorPos);
        HX_CHECK(fuzz::refMap(text[static_cast<std::size_t>(got.start)], false) == p[0]);
    }
}

void checkAminoAcidView(std::u16string_view dna, int frame, Input& in, std::u16string_view pattern)
{
    const std::u16string text = BuildTranslationText(dna, DisplayView::AminoAcidsOnly, frame);
    HX_CHECK(text == referenceAminoAcids(dna, frame));
    HX_CHECK(aminoAcidViewText(dna, frame) == text);

    // The search of this view's own text (which the user may have edited: take some units off
    // the end) with the word "frame" of the header lines never matched.
    const std::u16string memo =
        text.substr(0, text.size() - in.upTo(std::min<std::size_t>(text.size(), 8)));
    std::u16string haystack = fuzz::refLower(memo);
    for (std::size_t at = haystack.find(u">frame"); at != npos; at = haystack.find(u">frame", at))
        haystack.replace(at, 6, u">FRAME");
    const std::u16string p = fuzz::refLower(pattern);
    FindState state;
    state.reset();
    const std::ptrdiff_t caret = static_cast<std::ptrdiff_t>(in.upTo(memo.size()));
    viewSearchCommonStart(state, caret);
    const std::size_t from = static_cast<std::size_t>(state.LastCursorPos);
    const FindHit got = findInAminoAcidView(state, memo, pattern);
    std::size_t at = naiveFind(haystack, p, from);
    if (at == npos)
        at = naiveFind(haystack, p, 0);
    HX_CHECK(got.found == (at != npos));
    if (got.found) {
        HX_CHECK(got.start == static_cast<std::ptrdiff_t>(at));
        HX_CHECK(got.length == static_cast<std::ptrdiff_t>(p.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    const std::uint8_t lengthSeed = in.byte();
    const std::u16string pattern = in.shortText(8, mode);
    const std::u16string seed = in.text(in.left() / 2, mode);
    // What the window lays out is always cleaned; raw text must not break the layout either.
    std::u16string dna = (mode & 0x20) != 0 ? seed : CleanDNA(seed);
    if ((mode & 0x40) != 0 && !dna.empty()) {
        // Long sequences: many blocks, and from 100021 bases on, six-digit labels.
        const std::size_t target =
            (lengthSeed & 31) == 1 ? 100000 + lengthSeed * 100u : lengthSeed * 9u;
        std::u16string longer;
        while (longer.size() < target)
            longer += dna;
        dna = std::move(longer);
    }
    const int frame = (mode >> 2) & 3;
    for (DisplayView display :
         {DisplayView::SingleStrand, DisplayView::DoubleStrand, DisplayView::Translation})
        checkLaidOut(dna, display, frame, in, pattern);
    checkAminoAcidView(dna, frame, in, pattern);
    return 0;
}
