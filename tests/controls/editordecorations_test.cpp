/*
 * Tests decoration ranges two ways: EditorDecorations on its own, for lookup, paint order, the
 * range on top and how edits move ranges, and a shown SequenceEditor, whose viewport is grabbed
 * and checked cell by cell for band colours. The helpers turn start/end pairs into yellow
 * decorations and back again, so results compare as plain vectors of pairs. init gives each slot a
 * new 700 by 300 editor that is shown, exposed, focused and made active before any key or grab,
 * and cleanup deletes it. cellHas maps a unit's logical cell into the grabbed image through the
 * image's device pixel ratio.
 */
#include "controls/editordecorations.h"

#include "controls/featurecolors.h"
#include "controls/sequenceeditor.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Range = std::pair<std::int64_t, std::int64_t>;

// Keeps start and end and drops colour and tag, in the store's own order, so QCOMPARE can check
// against a literal vector of pairs.
std::vector<Range> rangesOf(const std::vector<EditorDecoration>& items)
{
    std::vector<Range> out;
    for (const EditorDecoration& d : items)
        out.emplace_back(d.start, d.end);
    return out;
}

// Every range gets the same colour, so only positions matter to the tests that use this.
std::vector<EditorDecoration> decorations(const std::vector<Range>& ranges)
{
    std::vector<EditorDecoration> out;
    for (const auto& [s, e] : ranges)
        out.push_back({s, e, QColor(Qt::yellow)});
    return out;
}

// Lines of 60 bases, each ended by CR LF, as the editor shows a sequence file.
std::u16string sequenceLines(int lines)
{
    // Each line takes 62 units, 60 bases plus CR LF, so line k starts at 62 * k and the sixth line
    // (k = 5) starts at 310.
    static const char16_t bases[] = u"ACGT";
    std::u16string s;
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < 60; ++i)
            s += bases[(l * 60 + i * 7 + i / 3) % 4];
        s += u"\r\n";
    }
    return s;
}

} // namespace

// Lets QTest data columns and QFETCH carry a vector of ranges.
Q_DECLARE_METATYPE(std::vector<Range>)

class EditorDecorationsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lookupFindsExactlyTheRangesThatMeetAStretch();
    void editsMoveTheRanges_data();
    void editsMoveTheRanges();
    void colourPerKey();

    void bandsOnlyUnderTheirUnits();
    void selectionStaysOverABand();
    void noDecorationsLeavesThePictureAsItWas();
    void typingMovesBandsAndNewTextDropsThem();

private:
    // Grabs what the viewport paints now, so one image holds text, selection and bands together.
    QImage grab() const { return ed->viewport()->grab().toImage(); }
    // True when some pixel of the unit's cell has the colour; the cell's outer columns are left
    // out, as they may be shared with the next unit at a fractional character width.
    bool cellHas(const QImage& img, std::ptrdiff_t offset, const QColor& color) const;

    // Created in init and deleted in cleanup, so each slot starts with a new editor.
    SequenceEditor* ed = nullptr;
};

void EditorDecorationsTest::init()
{
    ed = new SequenceEditor;
    ed->resize(700, 300);
    ed->show();
    // Keys and grabs below need a window that is exposed, focused and active; QVERIFY here makes a
    // failed exposure fail the slot.
    QVERIFY(QTest::qWaitForWindowExposed(ed));
    ed->setFocus();
    QApplication::setActiveWindow(ed);
}

void EditorDecorationsTest::cleanup()
{
    // QTest calls cleanup after every slot, including one that failed partway, so the editor never
    // leaks into the next slot.
    delete ed;
    ed = nullptr;
}

bool EditorDecorationsTest::cellHas(const QImage& img, std::ptrdiff_t offset,
                                    const QColor& color) const
{
    // An invalid cell counts as the colour being absent.
    const QRect cell = ed->unitRect(offset);
    if (!cell.isValid())
        return false;
    // unitRect is in logical pixels and the grabbed image is in device pixels; at a ratio of 2 the
    // logical point (10, 4) is read at (20, 8).
    const qreal dpr = img.devicePixelRatio();
    // One matching pixel is enough, so glyph pixels drawn over the band do not matter as long as
    // some band pixel shows.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x)
            if (img.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr)) == color)
                return true;
    return false;
}

// Against every range checked one by one, on nested, overlapping, empty and record-long ranges.
void EditorDecorationsTest::lookupFindsExactlyTheRangesThatMeetAStretch()
{
    // A fixed seed makes every generated range and query repeat on each run.
    std::mt19937 rng(7);
    // Counts from none to a thousand, so the empty store, where every lookup must find nothing, is
    // checked as well.
    for (int n : {0, 1, 2, 3, 7, 64, 1000}) {
        std::vector<Range> ranges;
        for (int i = 0; i < n; ++i) {
            const std::int64_t s = rng() % 5000;
            // Every 50th range (i = 0, 50, ...) is 5000 long and covers most of the start span;
            // every 9th of the others is empty; the rest are up to 299 long.
            const std::int64_t len = i % 50 == 0 ? 5000 : (i % 9 == 0 ? 0 : rng() % 300);
            ranges.emplace_back(s, s + len);
        }
        EditorDecorations store;
        store.set(decorations(ranges));
        for (int q = 0; q < 300; ++q) {
            // Queries reach 5400, past the last start of 4999, and are empty whenever the drawn
            // length is 0.
            const std::int64_t from = rng() % 5400;
            const std::int64_t to = from + rng() % 120;
            std::vector<Range> expected;
            // The brute-force answer walks store.items(), not the input, so it follows the store's
            // order and clamping; ranges are half-open, so [s,e) meets [from,to) only when s < to
            // and e > from, and empty queries or ranges never match.
            for (const EditorDecoration& d : store.items())
                if (from < to && d.start < to && d.end > from && d.start < d.end)
                    expected.emplace_back(d.start, d.end);
            std::vector<Range> found;
            store.forEachIn(from, to,
                            [&](const EditorDecoration& d) { found.emplace_back(d.start, d.end); });
            // Comparing whole vectors also checks that forEachIn visits ranges in the same order
            // as items().
            QCOMPARE(found, expected);
        }
    }
    // Paint order: by start, the longer first.
    EditorDecorations store;
    std::vector<EditorDecoration> tagged =
        decorations({{10, 20}, {5, 8}, {10, 40}, {-3, 2}, {30, 25}});
    for (std::size_t i = 0; i < tagged.size(); ++i)
        tagged[i].tag = static_cast<int>(i);
    // set clamps a negative start to 0 and raises an end below its start to the start: {-3,2}
    // becomes {0,2} and {30,25} becomes the empty {30,30}.
    store.set(tagged);
    QCOMPARE(rangesOf(store.items()),
             (std::vector<Range>{{0, 2}, {5, 8}, {10, 40}, {10, 20}, {30, 30}}));
    // The one on top at a unit is the innermost; the owner's tag comes back with it.
    const std::vector<std::pair<std::int64_t, int>> tops{
        {0, 3}, {2, -1}, {5, 1}, {10, 0}, {19, 0}, {20, 2}, {30, 2}, {39, 2}, {40, -1}};
    // At 10 both {10,40} (tag 2) and {10,20} (tag 0) cover the unit and the shorter one wins; at
    // 20 only {10,40} is left; at 30 the empty {30,30} covers nothing, so tag 2 again; at 2 and 40
    // the half-open ends leave nothing.
    for (const auto& [offset, tag] : tops) {
        const EditorDecoration* top = store.topAt(offset);
        // A null result, where no range covers the unit, maps to -1.
        QCOMPARE(top ? top->tag : -1, tag);
    }
}

void EditorDecorationsTest::editsMoveTheRanges_data()
{
    // Each edit is a position, a count removed there and a count then inserted there, the same
    // three values store.edited takes.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<std::vector<Range>>("expected");
    // Before each edit: [10,20) and [30,40).
    QTest::newRow("insert before both") << 2 << 0 << 3 << std::vector<Range>{{13, 23}, {33, 43}};
    // An insert exactly at a start or an end goes outside the range: at 10 the range moves whole
    // to [13,23), at 20 it stays [10,20).
    QTest::newRow("insert at a start stays outside")
        << 10 << 0 << 3 << std::vector<Range>{{13, 23}, {33, 43}};
    // Three units inserted at 15, strictly inside, widen [10,20) to [10,23) and shift [30,40) to
    // [33,43).
    QTest::newRow("insert inside widens") << 15 << 0 << 3 << std::vector<Range>{{10, 23}, {33, 43}};
    QTest::newRow("insert at an end stays outside")
        << 20 << 0 << 3 << std::vector<Range>{{10, 20}, {33, 43}};
    QTest::newRow("insert after both") << 45 << 0 << 3 << std::vector<Range>{{10, 20}, {30, 40}};
    QTest::newRow("remove inside") << 12 << 5 << 0 << std::vector<Range>{{10, 15}, {25, 35}};
    // Removing [5,15) pulls the start of [10,20) back to 5 and its end to 20 - 10 = 10.
    QTest::newRow("remove over a start") << 5 << 10 << 0 << std::vector<Range>{{5, 10}, {20, 30}};
    QTest::newRow("remove over an end") << 15 << 10 << 0 << std::vector<Range>{{10, 15}, {20, 30}};
    // Removing [8,22) swallows [10,20), which collapses to the empty {8,8}, and shifts [30,40) by
    // -14 to [16,26).
    QTest::newRow("remove a whole range") << 8 << 14 << 0 << std::vector<Range>{{8, 8}, {16, 26}};
    QTest::newRow("replace inside") << 12 << 2 << 5 << std::vector<Range>{{10, 23}, {33, 43}};
    // Replacing [10,20) with 4 units leaves an empty range after the inserted text, {14,14}, and
    // shifts [30,40) by 4 - 10 = -6.
    QTest::newRow("replace a whole range")
        << 10 << 10 << 4 << std::vector<Range>{{14, 14}, {24, 34}};
}

void EditorDecorationsTest::editsMoveTheRanges()
{
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    QFETCH(std::vector<Range>, expected);
    EditorDecorations store;
    store.set(decorations({{10, 20}, {30, 40}}));
    // The store holds only ranges here, so this tests edited with no editor or text around it.
    store.edited(position, removed, inserted);
    QCOMPARE(rangesOf(store.items()), expected);
    // The lookup follows the moved ranges.
    std::vector<Range> found;
    // A lookup over [0,100) must return every range still non-empty in its moved place and order,
    // so the lookup cannot lag behind edited.
    store.forEachIn(0, 100, [&](const EditorDecoration& d) { found.emplace_back(d.start, d.end); });
    // Collapsed ranges such as {8,8} stay in items() but are never found by a lookup.
    std::vector<Range> nonEmpty;
    for (const Range& r : expected)
        if (r.first < r.second)
            nonEmpty.push_back(r);
    QCOMPARE(found, nonEmpty);
}

void EditorDecorationsTest::colourPerKey()
{
    std::vector<QRgb> seen;
    // Each listed key must map to exactly its listed colour, be light (lightness over 180 of 255)
    // and share its colour with no other key.
    for (const FeatureKeyColor& c : featureKeyColors()) {
        const QColor color = featureColor(c.key);
        QCOMPARE(color.rgb(), c.rgb);
        QVERIFY2(color.lightness() > 180, c.key.data());
        QVERIFY(std::find(seen.begin(), seen.end(), c.rgb) == seen.end());
        seen.push_back(c.rgb);
    }
    // Six keys are listed, and CDS is the first.
    QCOMPARE(seen.size(), std::size_t(6));
    QCOMPARE(featureColor("CDS"), QColor(featureKeyColors()[0].rgb));
    // Keys outside the list, and a listed key in another case, fall back to one shared colour that
    // differs from all six.
    QCOMPARE(featureColor("tRNA"), otherFeatureColor());
    QCOMPARE(featureColor("cds"), otherFeatureColor());
    QVERIFY(std::find(seen.begin(), seen.end(), otherFeatureColor().rgb()) == seen.end());
}

void EditorDecorationsTest::bandsOnlyUnderTheirUnits()
{
    // At 62 units a line, every offset below lies within the first six lines.
    ed->setText(sequenceLines(20));
    const QColor cds = featureColor("CDS");
    const QColor gene = featureColor("gene");
    // [5,15) on the first line; [55,70) runs over the first line break (units 60 and 61);
    // a gene [200, 210) with a CDS [203, 206) inside it.
    ed->setDecorations({{5, 15, cds}, {55, 70, cds}, {203, 206, cds}, {200, 210, gene}});
    const QImage img = grab();
    // Inside each band: both ends (5 and 14), both sides of the line break (59 and 62), and the
    // CDS inside the gene.
    for (std::ptrdiff_t o : {5, 14, 55, 59, 62, 69, 203, 205})
        QVERIFY2(cellHas(img, o, cds), std::to_string(o).c_str());
    // Just outside each band, including the half-open ends 15, 70 and 210, neither colour shows.
    for (std::ptrdiff_t o : {0, 4, 15, 16, 54, 70, 71, 199, 210})
        QVERIFY2(!cellHas(img, o, cds) && !cellHas(img, o, gene), std::to_string(o).c_str());
    // Gene units outside the inner CDS [203,206) show the gene colour and no CDS colour.
    for (std::ptrdiff_t o : {200, 202, 206, 209}) {
        QVERIFY2(cellHas(img, o, gene), std::to_string(o).c_str());
        QVERIFY2(!cellHas(img, o, cds), std::to_string(o).c_str());
    }
    // The inner range is painted over the outer one.
    QVERIFY(!cellHas(img, 204, gene));

    // On the sixth line (from 310): a later range over an earlier one, and the earlier one
    // showing again where the later ones end.
    const QColor other = otherFeatureColor();
    // [325,340) starts inside [320,330), so it is on top over 325..329; from 330 only the gene and
    // the long range cover units, and from 340 the long [310,360) shows again.
    ed->setDecorations({{310, 360, other}, {320, 330, cds}, {325, 340, gene}});
    const QImage img2 = grab();
    const std::vector<std::tuple<std::ptrdiff_t, std::ptrdiff_t, QColor>> expected{
        {310, 320, other}, {320, 325, cds}, {325, 340, gene}, {340, 360, other}};
    // Each unit must show its expected colour and neither of the other two.
    for (const auto& [from, to, color] : expected)
        for (std::ptrdiff_t o = from; o < to; ++o)
            for (const QColor& c : {other, cds, gene})
                QVERIFY2(cellHas(img2, o, c) == (c == color), std::to_string(o).c_str());
    // 360 is the half-open end of the long range, so nothing is painted there.
    QVERIFY(!cellHas(img2, 360, other));
}

void EditorDecorationsTest::selectionStaysOverABand()
{
    ed->setText(sequenceLines(5));
    const QColor cds = featureColor("CDS");
    // The selection [10,15) lies inside the band [0,30).
    ed->setDecorations({{0, 30, cds}});
    ed->setSelStart(10);
    ed->setSelLength(5);
    // Selection is painted only while the editor has focus, so the grab waits for focus.
    QTRY_VERIFY(ed->hasFocus());
    const QImage img = grab();
    const QColor highlight = ed->palette().color(QPalette::Highlight);
    for (std::ptrdiff_t o : {10, 14}) {
        // Selected cells show the highlight and no band, while the units just outside the
        // selection, 9 and 15, still show the band.
        QVERIFY(cellHas(img, o, highlight));
        QVERIFY(!cellHas(img, o, cds));
    }
    QVERIFY(cellHas(img, 9, cds));
    QVERIFY(cellHas(img, 15, cds));
}

void EditorDecorationsTest::noDecorationsLeavesThePictureAsItWas()
{
    ed->setText(sequenceLines(40));
    // The selection is set before the plain grab, so both pictures hold it and only decorations
    // can make them differ.
    ed->setSelStart(3);
    ed->setSelLength(7);
    const QImage plain = grab();
    // Ranges below the rows on screen, and ranges that an edit emptied, paint nothing.
    ed->setDecorations({{2000, 2100, featureColor("CDS")}, {12, 12, featureColor("gene")}});
    QCOMPARE(grab(), plain);
    ed->setDecorations({{0, 100, featureColor("CDS")}});
    // A band over shown text must change the picture, which shows the equal grab above is not
    // passing by accident.
    QVERIFY(grab() != plain);
    ed->clearDecorations();
    // clearDecorations empties the stored ranges as well as the picture.
    QVERIFY(ed->decorations().empty());
    QCOMPARE(grab(), plain);
}

void EditorDecorationsTest::typingMovesBandsAndNewTextDropsThem()
{
    ed->setText(sequenceLines(5));
    const QColor cds = featureColor("CDS");
    ed->setDecorations({{10, 20, cds}});
    ed->setSelStart(0);
    // Two units typed at 0 shift [10,20) to [12,22), which leaves unit 11 outside the band.
    QTest::keyClicks(ed, QStringLiteral("GG"));
    QCOMPARE(rangesOf(ed->decorations().items()), (std::vector<Range>{{12, 22}}));
    QVERIFY(cellHas(grab(), 12, cds));
    QVERIFY(!cellHas(grab(), 11, cds));
    // The owner hears of the edit after the ranges moved and may set exact ones.
    std::vector<Range> seenInHandler;
    // Connected only now, so the typing above is not recorded.
    connect(ed, &SequenceEditor::contentsChanged, this,
            [&] { seenInHandler = rangesOf(ed->decorations().items()); });
    ed->setSelStart(15);
    // Delete at 15 removes one unit inside the band, so [12,22) becomes [12,21) before the handler
    // runs.
    QTest::keyClick(ed, Qt::Key_Delete);
    QCOMPARE(seenInHandler, (std::vector<Range>{{12, 21}}));
    // Undo inserts the unit at 15 again, inside the band, which widens it back to [12,22).
    ed->undo();
    QCOMPARE(rangesOf(ed->decorations().items()), (std::vector<Range>{{12, 22}}));
    // A different text drops every range instead of moving them.
    ed->setText(sequenceLines(6));
    QVERIFY(ed->decorations().empty());
}

QTEST_MAIN(EditorDecorationsTest)
#include "editordecorations_test.moc"
