#include "textmodel/wraplayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using helixor::RowPos;
using helixor::TextStore;
using helixor::WrapLayout;

namespace {

using Rows = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Ten columns of eight pixels. Not fixed-pitch: the same widths, but every row is found by
// scanning its units rather than by arithmetic.
void setTenColumns(WrapLayout& layout, bool fixedPitch)
{
    layout.setMetrics(80, 8, fixedPitch, [](char32_t) { return 8.0; });
}

Rows rowsOf(WrapLayout& layout)
{
    Rows out;
    RowPos r = layout.rowAt(0, 0);
    do
        out.emplace_back(r.start, r.end);
    while (layout.nextRow(r));
    return out;
}

// Every way of reaching a row agrees with walking the rows from the top.
void expectConsistent(WrapLayout& layout, const TextStore& store)
{
    std::vector<RowPos> rows;
    RowPos r = layout.rowAt(0, 0);
    do
        rows.push_back(r);
    while (layout.nextRow(r));

    std::int64_t line = -1;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowPos& row = rows[i];
        if (row.line != line) {
            if (line >= 0) {
                ASSERT_EQ(layout.rowCount(line), count) << "line " << line;
            }
            line = row.line;
            count = 0;
        }
        ASSERT_EQ(row.row, count);
        ++count;
        const RowPos again = layout.rowAt(row.line, row.row);
        ASSERT_EQ(again.start, row.start);
        ASSERT_EQ(again.end, row.end);
        // The caret at a wrap point stands on the next row.
        const RowPos of = layout.rowOf(row.start);
        ASSERT_EQ(of.start, row.start) << "row " << i;
        if (i > 0) {
            RowPos back = row;
            ASSERT_TRUE(layout.prevRow(back));
            ASSERT_EQ(back.start, rows[i - 1].start) << "row " << i;
        }
    }
    ASSERT_EQ(layout.rowCount(line), count);
    ASSERT_EQ(line, store.lineCount() - 1);
}

} // namespace

TEST(WrapLayout, BreaksAtTheLastBlankOrInsideLongWords)
{
    struct Case {
        const char* name;
        std::u16string text;
        Rows rows;
    };
    const Case cases[] = {
        {"empty", u"", {{0, 0}}},
        {"plain run every ten", u"ACGTACGTACGTACGTACGTAC", {{0, 10}, {10, 20}, {20, 22}}},
        {"after the last blank", u"AAAAAAA BBBBBB", {{0, 8}, {8, 14}}},
        {"blanks hang at the end", u"AAAAAAAAAA   BB", {{0, 13}, {13, 15}}},
        {"word longer than a row", u"AAAAAAAAAAAAAAA B", {{0, 10}, {10, 17}}},
        {"lines end before their break", u"AC\r\nGT\rT\nA", {{0, 2}, {4, 6}, {7, 8}, {9, 10}}},
        {"empty last line", u"AC\r\n", {{0, 2}, {4, 4}}},
    };
    for (const Case& c : cases) {
        for (const bool fixed : {true, false}) {
            TextStore store;
            store.assign(c.text);
            WrapLayout layout(store);
            setTenColumns(layout, fixed);
            EXPECT_EQ(rowsOf(layout), c.rows) << c.name << (fixed ? " (fixed)" : " (scanned)");
        }
    }
}

// A plain run wraps by arithmetic with a fixed-pitch font; scanning the same units with the
// same widths must give the same rows, also where other units are mixed in.
TEST(WrapLayout, ArithmeticRowsMatchScannedRows)
{
    std::mt19937 rng(11);
    const char16_t alphabet[] = {u'A', u'C', u'G', u'T',  u'A', u'C',
                                 u'G', u'T', u' ', u'\r', u'\n'};
    for (int round = 0; round < 60; ++round) {
        std::u16string text;
        for (auto n = rng() % 400; n > 0; --n)
            text += alphabet[rng() % (round % 2 ? 8 : 11)];
        TextStore store(16);
        store.assign(text);
        WrapLayout fixed(store);
        setTenColumns(fixed, true);
        WrapLayout scanned(store);
        setTenColumns(scanned, false);
        ASSERT_EQ(rowsOf(fixed), rowsOf(scanned)) << "round " << round;
        expectConsistent(fixed, store);
    }
}

// Long lines keep checkpoints; after edits, told to the layout, every row must be where a
// fresh layout of the same text puts it.
TEST(WrapLayout, EditedLayoutMatchesAFreshOne)
{
    std::mt19937 rng(21);
    const char16_t alphabet[] = {u'A', u'C', u'G', u'T', u' ', u'\t', u'\r', u'\n', 0x00E9};
    std::u16string text;
    for (int i = 0; i < 6000; ++i)
        text += alphabet[rng() % 6]; // one long line with blanks and tabs
    TextStore store(64);
    store.assign(text);
    WrapLayout layout(store);
    setTenColumns(layout, true);
    for (int step = 0; step < 150; ++step) {
        // Look at some rows so the layout keeps checkpoints, then edit.
        layout.rowOf(static_cast<std::int64_t>(rng() % (store.size() + 1)));
        const auto pos = static_cast<std::int64_t>(rng() % (store.size() + 1));
        const auto len = std::min<std::int64_t>(store.size() - pos, rng() % 8);
        std::u16string ins;
        for (auto k = rng() % 6; k > 0; --k)
            ins += alphabet[rng() % 9];
        const std::int64_t firstLine = store.lineOf(std::max<std::int64_t>(0, pos - 1));
        const std::int64_t oldLastLine = store.lineOf(pos + len);
        store.replace(pos, len, ins);
        layout.edited(pos, firstLine, oldLastLine,
                      store.lineOf(pos + static_cast<std::int64_t>(ins.size())));

        WrapLayout fresh(store);
        setTenColumns(fresh, true);
        ASSERT_EQ(rowsOf(layout), rowsOf(fresh)) << "step " << step;
        if (step % 25 == 0)
            expectConsistent(layout, store);
    }
}

TEST(WrapLayout, HitTestAndXAgree)
{
    TextStore store;
    // A tab, a pair, a lone surrogate and a control unit among plain units.
    store.assign(u"AC\tG\xD83D\xDE00T\xD800\x01 GGGGGGGGGGGGGG");
    WrapLayout layout(store);
    layout.setMetrics(200, 8, true, [](char32_t c) { return c > 0xFFFF ? 16.0 : 8.0; });
    RowPos r = layout.rowAt(0, 0);
    do {
        for (std::int64_t p = r.start; p < r.end; ++p) {
            if (p > 0 && store.at(p) == 0xDE00)
                continue; // inside the pair: no caret place
            EXPECT_EQ(layout.hitTest(r, layout.xOf(r, p)), p) << p;
        }
    } while (layout.nextRow(r));
    // Both halves of the pair take the pair's width once.
    const RowPos first = layout.rowAt(0, 0);
    EXPECT_EQ(layout.xOf(first, 6) - layout.xOf(first, 4), 16.0);
}
