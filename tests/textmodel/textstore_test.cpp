#include "textmodel/textstore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using helixor::TextStore;

namespace {

bool isSpecial(char16_t c)
{
    return !TextStore::isSimple(c) && c != u'\n' && c != u'\r';
}

// Line starts of a text the slow way: after each LF, and after each CR no LF follows.
std::vector<std::int64_t> lineStartsOf(const std::u16string& s)
{
    std::vector<std::int64_t> out{0};
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n')))
            out.push_back(static_cast<std::int64_t>(i + 1));
    return out;
}

void expectLines(const TextStore& store, const std::u16string& model)
{
    const std::vector<std::int64_t> starts = lineStartsOf(model);
    ASSERT_EQ(store.lineCount(), static_cast<std::int64_t>(starts.size()));
    for (std::size_t l = 0; l < starts.size(); ++l)
        ASSERT_EQ(store.lineStart(static_cast<std::int64_t>(l)), starts[l]) << "line " << l;
    for (std::int64_t p = 0; p <= static_cast<std::int64_t>(model.size()); ++p) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), p);
        ASSERT_EQ(store.lineOf(p), static_cast<std::int64_t>(it - starts.begin()) - 1) << p;
    }
}

} // namespace

TEST(TextStore, LineStartsAndContentEnds)
{
    struct Case {
        std::u16string text;
        std::vector<std::int64_t> contentEnds;
    };
    const Case cases[] = {
        {u"", {0}},
        {u"ACGT", {4}},
        {u"AC\r\nGT", {2, 6}},
        {u"AC\rGT\nTT", {2, 5, 8}},
        {u"\r\n\r\n", {0, 2, 4}},
        {u"\n\r", {0, 1, 2}},
        {u"A\r\r\nB", {1, 2, 5}},
    };
    for (const Case& c : cases) {
        TextStore store;
        store.assign(c.text);
        expectLines(store, c.text);
        ASSERT_EQ(store.lineCount(), static_cast<std::int64_t>(c.contentEnds.size()));
        for (std::size_t l = 0; l < c.contentEnds.size(); ++l)
            EXPECT_EQ(store.lineContentEnd(static_cast<std::int64_t>(l)), c.contentEnds[l]);
    }
}

// Edits that split a CR LF pair, join a CR to a following LF, or remove one half must leave
// the same lines as a fresh store of the same text.
TEST(TextStore, EditsKeepLineStartsLikeAFreshStore)
{
    std::mt19937 rng(5);
    const char16_t alphabet[] = {u'A', u'C', u'\r', u'\n', u' ', 0xD83D, 0xDE00, u'G'};
    std::u16string model = u"AC\r\nGT\rTT\nA";
    TextStore store(8);
    store.assign(model);
    for (int step = 0; step < 2000; ++step) {
        const auto n = model.size();
        const auto pos = rng() % (n + 1);
        const auto len = std::min<std::size_t>(n - pos, rng() % 4);
        std::u16string ins;
        for (auto k = rng() % 4; k > 0; --k)
            ins += alphabet[rng() % 8];
        store.replace(static_cast<std::int64_t>(pos), static_cast<std::int64_t>(len), ins);
        model.replace(pos, len, ins);
        ASSERT_TRUE(store.equals(model));
        ASSERT_EQ(store.substr(0, store.size()), model);
        expectLines(store, model);
    }
}

// With a small limit, random edits grow lines past it, shrink them below it, join and split
// them; every stretch of every line must still find its first unit that is not plain, whether
// the store scans the stretch or looks it up in its index.
TEST(TextStore, SpecialsFoundAcrossTheScanLimit)
{
    constexpr std::int64_t limit = 16;
    TextStore store(limit);
    std::mt19937 rng(9);
    const char16_t alphabet[] = {u'A',   u'C',  u'G',  u'T', u'A', u'C', u' ', u'\t',
                                 0xD800, u'\r', u'\n', u'G', u'T', u'A', u'C', u'G'};
    std::u16string model = u"ACGT ACGTACGTACGTACGTACGT\tACGTACGTACGTACGT\r\nAC GT\rACGT";
    store.assign(model);
    for (int step = 0; step < 3000; ++step) {
        const auto n = static_cast<std::int64_t>(model.size());
        const auto pos = static_cast<std::int64_t>(rng() % static_cast<unsigned long>(n + 1));
        const auto len = std::min<std::int64_t>(n - pos, static_cast<std::int64_t>(rng() % 12));
        std::u16string ins;
        // Runs of letters without breaks often enough that lines get long.
        const bool plainRun = rng() % 3 == 0;
        for (auto k = rng() % 30; k > 0; --k)
            ins += plainRun ? alphabet[rng() % 4] : alphabet[rng() % 16];
        store.replace(pos, len, ins);
        model.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(len), ins);
        if (step % 500 == 499) // now and then start afresh from the text
            store.assign(model);
        ASSERT_TRUE(store.equals(model));

        const auto size = static_cast<std::int64_t>(model.size());
        std::vector<std::int64_t> next(model.size() + 1, size);
        for (std::int64_t i = size - 1; i >= 0; --i)
            next[static_cast<std::size_t>(i)] = isSpecial(model[static_cast<std::size_t>(i)])
                                                    ? i
                                                    : next[static_cast<std::size_t>(i + 1)];
        for (std::int64_t line = 0; line < store.lineCount(); ++line) {
            const std::int64_t ls = store.lineStart(line);
            const std::int64_t le = store.lineEnd(line);
            for (std::int64_t p = ls; p <= le; ++p) {
                const std::int64_t lim =
                    p + static_cast<std::int64_t>(rng() % static_cast<unsigned long>(le - p + 1));
                for (std::int64_t e : {le, lim})
                    ASSERT_EQ(store.nextSpecial(p, e),
                              std::min(next[static_cast<std::size_t>(p)], e))
                        << "step " << step << " range " << p << ".." << e;
            }
        }
    }
}

// The vector scans look at sixteen units at a time: a special unit or a break at any lane,
// and in the tail behind the last full block, is found.
TEST(TextStore, ScansFindUnitsAtEveryLane)
{
    for (std::size_t length :
         {std::size_t{15}, std::size_t{16}, std::size_t{47}, std::size_t{64}}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (char16_t c : {u'\n', u'\r', u' ', char16_t{0x7f}, char16_t{0x20AC}}) {
                std::u16string text(length, u'A');
                text[at] = c;
                TextStore store(1); // every line is indexed, so assign scans all of it
                store.assign(text);
                expectLines(store, text);
                if (c != u'\n' && c != u'\r') {
                    EXPECT_EQ(store.nextSpecial(0, static_cast<std::int64_t>(length)),
                              static_cast<std::int64_t>(at));
                }
            }
        }
    }
}

// A text assigned over one of about its size goes into the buffer already held (a whole-text
// command on a chromosome would otherwise fault in a fresh text's worth of pages); the store
// must then be as a fresh one, also after edits had moved its gap, and go on taking edits.
TEST(TextStore, AssignIntoTheBufferHeldIsAsAFreshStore)
{
    std::mt19937 rng(9);
    const char16_t alphabet[] = {u'A', u'C', u'\r', u'\n', u'T', u'G', 0xE9};
    const auto randomText = [&](std::size_t n) {
        std::u16string s;
        for (std::size_t i = 0; i < n; ++i)
            s += alphabet[rng() % 7];
        return s;
    };
    TextStore store(16);
    store.assign(randomText(5000));
    store.replace(1200, 30, u"GATTACA\r\n");
    for (const std::size_t n : {5000u, 4000u, 5100u, 2600u, 10u, 9000u}) {
        SCOPED_TRACE(n);
        std::u16string model = randomText(n);
        store.assign(model);
        ASSERT_TRUE(store.equals(model));
        expectLines(store, model);
        store.replace(static_cast<std::int64_t>(n / 2), 3, u"\nCC");
        model.replace(n / 2, 3, u"\nCC");
        ASSERT_EQ(store.substr(0, store.size()), model);
        expectLines(store, model);
    }
}

// A search reads the text where it lies when it lies in one piece; whenever the store offers
// that view it must be the text, whatever edits came before.
TEST(TextStore, WholeViewIsTheTextWhenOffered)
{
    TextStore store;
    std::u16string model = u"ACGT\r\nACGT";
    store.assign(model);
    ASSERT_TRUE(store.wholeView());
    EXPECT_EQ(*store.wholeView(), model);
    const struct {
        std::int64_t pos;
        std::int64_t remove;
        std::u16string_view insert;
    } edits[] = {{3, 1, u"gg"}, {0, 0, u">h\n"}, {14, 0, u"TT"}, {5, 2, u""}, {0, 2, u"x"}};
    int offered = 0;
    for (const auto& e : edits) {
        store.replace(e.pos, e.remove, e.insert);
        model.replace(static_cast<std::size_t>(e.pos), static_cast<std::size_t>(e.remove),
                      e.insert);
        if (const auto view = store.wholeView()) {
            EXPECT_EQ(*view, model);
            ++offered;
        }
    }
    EXPECT_GT(offered, 0); // at the start and at the end the text lies in one piece
    store.assign(model);
    EXPECT_EQ(*store.wholeView(), model);
}

// Moving the gap ahead of an edit, or aside for a search, changes nothing a reader sees: the
// same units, lines and special units, and edits afterwards as in a fresh store. Long lines
// (past the scan limit of 8) keep special units in their index, which moves as well.
TEST(TextStore, MovingTheGapChangesNothingReadersSee)
{
    std::u16string model;
    for (int i = 0; i < 400; ++i)
        model += i % 7 == 0 ? u"\r\n" : i % 11 == 0 ? u"a b\tc" : u"ACGT";
    TextStore store(8);
    store.assign(model);
    const auto sameAsModel = [&] {
        ASSERT_EQ(store.substr(0, store.size()), model);
        expectLines(store, model);
        TextStore fresh(8);
        fresh.assign(model);
        for (std::int64_t p = 0; p < store.size(); ++p)
            ASSERT_EQ(store.nextSpecial(p, store.lineEnd(store.lineOf(p))),
                      fresh.nextSpecial(p, fresh.lineEnd(fresh.lineOf(p))))
                << p;
    };
    for (const std::int64_t at :
         {std::int64_t{700}, std::int64_t{3}, store.size(), std::int64_t{0}, std::int64_t{901}}) {
        SCOPED_TRACE(at);
        store.prepareEditAt(at);
        EXPECT_EQ(store.gapDistance(at), 0);
        sameAsModel();
        store.replace(at, 0, u"g\nT ");
        model.insert(static_cast<std::size_t>(at), u"g\nT ");
        sameAsModel();
        store.makeContiguous();
        ASSERT_TRUE(store.wholeView());
        EXPECT_EQ(*store.wholeView(), model);
    }
}
