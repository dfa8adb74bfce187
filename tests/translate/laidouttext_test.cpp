/*
 * Checks LaidOutText, a TextSource made from a shared sequence, a display view and a frame,
 * against the string BuildTranslationText builds for the same inputs. Length, reads of whole and
 * random ranges, line count, each line start and lineAt at line edges must all agree. The
 * reference's line starts are counted here on their own, with CR LF, lone CR and lone LF each
 * taken as one break. Each check runs over the six view and frame pairs in views.
 */
#include "translate/laidouttext.h"

#include "translate/layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace helixor {
namespace {

// The generator is seeded, so a seed always gives the same sequence, and its low two bits pick the
// base. The sequence is handed out as a shared pointer to const, which is how LaidOutText is given
// it below.
std::shared_ptr<const std::u16string> randomDna(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::u16string dna(n, u'A');
    for (char16_t& c : dna)
        c = u"ACGT"[random() & 3u];
    return std::make_shared<const std::u16string>(std::move(dna));
}

struct View {
    DisplayView display;
    int frame;
};

// Under Translation, frame 0 lays out all three frames and frames 1 to 3 lay out one each; the
// other views use frame 0.
const View views[] = {
    {DisplayView::SingleStrand, 0}, {DisplayView::DoubleStrand, 0}, {DisplayView::Translation, 0},
    {DisplayView::Translation, 1},  {DisplayView::Translation, 2},  {DisplayView::Translation, 3},
};

// The line starts of a text as an editor counts them: after each CR LF, lone CR or lone LF.
std::vector<std::ptrdiff_t> lineStartsOf(const std::u16string& text)
{
    // Offset 0 always starts a line, even in an empty text. A break at the very end adds a start
    // equal to the size, which is an empty last line: u"A\r\nB\r" gives 0, 3 and 5.
    std::vector<std::ptrdiff_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR followed by LF is one break, so the LF is skipped and does not push a second start.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        else if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        starts.push_back(static_cast<std::ptrdiff_t>(i + 1));
    }
    return starts;
}

std::u16string readAll(const TextSource& source)
{
    // The buffer is sized to the source's length first, so one read fills every unit.
    std::u16string text(static_cast<std::size_t>(source.length()), u'\0');
    source.read(0, source.length(), text.data());
    return text;
}

// Every length around the block and group edges, where the last two blocks' lines shorten, and
// past the widening of the labels at 100,000.
TEST(LaidOutText, EqualsTheBuiltTextUnitForUnitAndLineForLine)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (std::size_t n : {239u, 240u, 241u, 242u, 243u, 3839u, 3840u, 3841u, 3900u, 7681u, 7682u,
                          99'961u, 100'020u, 100'021u, 100'022u})
        lengths.push_back(n);
    for (std::size_t n : lengths) {
        const auto dna = randomDna(n, static_cast<unsigned>(n));
        for (const View& v : views) {
            SCOPED_TRACE(testing::Message() << n << " bases, view " << static_cast<int>(v.display)
                                            << " frame " << v.frame);
            const std::u16string want = BuildTranslationText(*dna, v.display, v.frame);
            const LaidOutText source(dna, v.display, v.frame);
            ASSERT_EQ(source.length(), static_cast<std::ptrdiff_t>(want.size()));
            ASSERT_EQ(readAll(source), want);

            const std::vector<std::ptrdiff_t> starts = lineStartsOf(want);
            ASSERT_EQ(source.lineCount(), static_cast<std::ptrdiff_t>(starts.size()));
            for (std::size_t line = 0; line < starts.size(); ++line)
                ASSERT_EQ(source.lineStart(static_cast<std::ptrdiff_t>(line)), starts[line])
                    << "line " << line;
            // lineAt at each line's edges and just inside, and at the very end.
            for (std::size_t line = 0; line < starts.size(); ++line) {
                const std::ptrdiff_t s = starts[line];
                // The last line's end is set one past the size, so the text's very end falls
                // inside it and lineAt(length) is checked too.
                const std::ptrdiff_t e = line + 1 < starts.size()
                                             ? starts[line + 1]
                                             : static_cast<std::ptrdiff_t>(want.size()) + 1;
                for (std::ptrdiff_t at : {s, s + 1, e - 2, e - 1}) {
                    // On short lines s + 1 or e - 2 can fall outside the line, so those offsets
                    // are dropped.
                    if (at >= s && at < e && at <= source.length()) {
                        ASSERT_EQ(source.lineAt(at), static_cast<std::ptrdiff_t>(line))
                            << "offset " << at;
                    }
                }
            }
        }
    }
}

// Reads of any range, in any order, give the text's units: the kept run must never leak into
// another range.
TEST(LaidOutText, ReadsOfScatteredRangesGiveTheSameUnits)
{
    const auto dna = randomDna(61'237, 7);
    std::mt19937 random(11);
    for (const View& v : views) {
        const std::u16string want = BuildTranslationText(*dna, v.display, v.frame);
        const LaidOutText source(dna, v.display, v.frame);
        const auto size = static_cast<std::ptrdiff_t>(want.size());
        for (int i = 0; i < 300; ++i) {
            // Start lies between 0 and the size, and count is clipped to the end, so a read may be
            // empty or may end exactly at the size.
            const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(random() % (want.size() + 1));
            const std::ptrdiff_t count = std::min<std::ptrdiff_t>(
                size - start, static_cast<std::ptrdiff_t>(random() % 9000));
            // The buffer is filled with ? so that any unit the read leaves unwritten shows up as a
            // mismatch.
            std::u16string got(static_cast<std::size_t>(count), u'?');
            source.read(start, count, got.data());
            ASSERT_EQ(got,
                      want.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)))
                << "at " << start << ", " << count << " units";
        }
    }
}

TEST(LaidOutText, EmptyTextForNoSequenceAndForTheAminoAcidView)
{
    // An empty sequence, the amino-acid view and a null pointer must each act as an empty text of
    // one line starting at 0.
    const LaidOutText none(std::make_shared<const std::u16string>(), DisplayView::Translation, 0);
    const LaidOutText aminoAcids(randomDna(100, 1), DisplayView::AminoAcidsOnly, 0);
    const LaidOutText null(nullptr, DisplayView::SingleStrand, 0);
    for (const TextSource* s :
         {static_cast<const TextSource*>(&none), static_cast<const TextSource*>(&aminoAcids),
          static_cast<const TextSource*>(&null)}) {
        EXPECT_EQ(s->length(), 0);
        EXPECT_EQ(s->lineCount(), 1);
        EXPECT_EQ(s->lineStart(0), 0);
        EXPECT_EQ(s->lineAt(0), 0);
    }
}

} // namespace
} // namespace helixor
