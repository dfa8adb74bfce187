#include "textmodel/editmodel.h"

#include "sequence/transforms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using helixor::EditModel;
using helixor::EditResult;

namespace {

EditModel modelOf(std::u16string_view text)
{
    EditModel m;
    m.setText(text);
    return m;
}

} // namespace

TEST(EditModel, CharacterStepsKeepPairsWhole)
{
    // Every place a step from each offset may reach, both ways.
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::int64_t> places; // where the caret may stand, in order
    };
    const Case cases[] = {
        {"plain", u"AC", {0, 1, 2}},
        {"CR LF", u"A\r\nB", {0, 1, 3, 4}},
        {"lone CR and LF", u"\r\r\n\n", {0, 1, 3, 4}},
        {"surrogate pair",
         u"A\xD83D\xDE00"
         u"B",
         {0, 1, 3, 4}},
        {"lone halves", u"\xDE00\xD83D", {0, 1, 2}},
        {"pair after CR", u"\r\xD83D\xDE00\n", {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        const EditModel m = modelOf(c.text);
        for (std::size_t i = 0; i + 1 < c.places.size(); ++i) {
            EXPECT_EQ(m.stepRight(c.places[i]), c.places[i + 1]) << c.name << " at " << i;
            EXPECT_EQ(m.stepLeft(c.places[i + 1]), c.places[i]) << c.name << " at " << i;
        }
        EXPECT_EQ(m.stepLeft(0), 0) << c.name;
        EXPECT_EQ(m.stepRight(m.size()), m.size()) << c.name;
    }
}

TEST(EditModel, WordSteps)
{
    const EditModel m = modelOf(u"ACGT  tt,,\r\nx_1 \xE9t\xD83D\xDE00");
    //                          0    4 6 8 10 12     16
    struct Step {
        std::int64_t from, right, left;
    };
    const Step steps[] = {
        {0, 6, 0},   {2, 6, 0},    {6, 8, 0},    {8, 10, 6},
        {10, 12, 8}, {12, 16, 10}, {16, 20, 12}, {20, 20, 16},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(m.wordRight(s.from), s.right) << s.from;
        EXPECT_EQ(m.wordLeft(s.from), s.left) << s.from;
    }
    EXPECT_EQ(m.wordAt(1), std::make_pair(std::int64_t{0}, std::int64_t{6}));
    EXPECT_EQ(m.wordAt(8), std::make_pair(std::int64_t{8}, std::int64_t{10}));
    // On a break the unit before it counts; a line of breaks alone selects nothing.
    EXPECT_EQ(m.wordAt(10), std::make_pair(std::int64_t{8}, std::int64_t{10}));
    EXPECT_EQ(modelOf(u"\r\n\r\n").wordAt(2), std::make_pair(std::int64_t{2}, std::int64_t{2}));
}

TEST(EditModel, EditsReportWhatTheyDid)
{
    EditModel m = modelOf(u"ACGT");
    m.setSelection(1, 3);
    EXPECT_EQ(m.type(u"xyz"), (EditResult{1, 2, 3}));
    EXPECT_EQ(m.text(), u"AxyzT");
    EXPECT_EQ(m.caret(), 4);
    EXPECT_EQ(m.remove(0, 2), (EditResult{0, 2, 0}));
    EXPECT_EQ(m.remove(2, 2), EditResult{});
    EXPECT_EQ(m.insertAt(99, u"!"), (EditResult{3, 0, 1})); // clamped to the end
    EXPECT_EQ(m.text(), u"yzT!");
    EXPECT_EQ(m.type(u""), EditResult{});
    m.setSelection(0, 4);
    EXPECT_EQ(m.paste(u"Q"), (EditResult{0, 4, 1}));
    EXPECT_EQ(m.setText(u"Q"), EditResult{}); // the same text: nothing, not even the caret
    EXPECT_EQ(m.caret(), 1);
    EXPECT_EQ(m.setText(u"ACGTA"), (EditResult{0, 1, 5}));
    EXPECT_EQ(m.caret(), 0);
}

TEST(EditModel, OneLevelUndoRedoesOnTheSecondUndo)
{
    EditModel m = modelOf(u"ACGT");
    EXPECT_FALSE(m.canUndo());
    EXPECT_EQ(m.undo(), EditResult{});
    m.setSelection(1, 3);
    m.paste(u"NNN");
    ASSERT_EQ(m.text(), u"ANNNT");
    EXPECT_EQ(m.undo(), (EditResult{1, 3, 2}));
    EXPECT_EQ(m.text(), u"ACGT");
    EXPECT_EQ(m.selStart(), 1); // what came back is selected
    EXPECT_EQ(m.selEnd(), 3);
    EXPECT_EQ(m.undo(), (EditResult{1, 2, 3}));
    EXPECT_EQ(m.text(), u"ANNNT");
    EXPECT_EQ(m.selEnd(), 4);
}

TEST(EditModel, TypingIsOneStepUntilTheCaretMoves)
{
    EditModel m = modelOf(u"AC");
    m.setSelection(2, 2);
    m.type(u"G");
    m.type(u"T");
    m.type(u"\r\n");
    ASSERT_EQ(m.text(), u"ACGT\r\n");
    m.undo();
    EXPECT_EQ(m.text(), u"AC");
    m.undo();
    EXPECT_EQ(m.text(), u"ACGT\r\n");

    // A caret move ends the run: the next typing is a step of its own.
    m.setSelection(0, 0);
    m.type(u"x");
    m.setSelection(1, 1);
    m.type(u"y");
    m.undo();
    EXPECT_EQ(m.text(), u"xACGT\r\n");
}

TEST(EditModel, SetTextAndReplaceSelectionForgetUndo)
{
    EditModel m = modelOf(u"ACGT");
    m.remove(0, 1);
    ASSERT_TRUE(m.canUndo());
    m.setSelection(0, 1);
    EXPECT_EQ(m.replaceSelection(u"gg"), (EditResult{0, 1, 2}));
    EXPECT_EQ(m.text(), u"ggGT");
    EXPECT_FALSE(m.canUndo());
    m.remove(0, 1);
    m.setText(u"TT");
    EXPECT_FALSE(m.canUndo());
}

TEST(EditModel, BeforeEditSeesTheOldText)
{
    EditModel m = modelOf(u"ACGT");
    std::u16string seen;
    m.setBeforeEdit(
        [&](std::int64_t pos, std::int64_t removed) { seen = m.store().substr(pos, removed); });
    m.setSelection(1, 3);
    m.type(u"x");
    EXPECT_EQ(seen, u"CG");
    m.undo();
    EXPECT_EQ(seen, u"x");
    m.setText(u"TT");
    EXPECT_EQ(seen, u"ACGT");
}

TEST(EditModel, AStoreMadeElsewhereIsTakenAsTheWholeText)
{
    EditModel model;
    model.setText(u"old text");
    model.setSelection(3, 3);
    model.type(u"x");
    helixor::TextStore::Builder builder(4);
    const std::u16string text = u">r\r\nACGT";
    std::copy(text.begin(), text.end(), builder.room(static_cast<std::int64_t>(text.size())));
    builder.commit(static_cast<std::int64_t>(text.size()));
    const EditResult r = model.setStore(builder.take());
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.removed, 9);
    EXPECT_EQ(r.inserted, 8);
    EXPECT_EQ(model.text(), text);
    EXPECT_EQ(model.store().lineCount(), 2);
    EXPECT_FALSE(model.canUndo());
    EXPECT_EQ(model.caret(), 0);
}

namespace {

// A map of each unit by itself: lower-case ASCII letters up, and U+0131 (dotless i) to 'I',
// which turns a unit that is not plain ASCII into one that is.
void upAscii(char16_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] >= u'a' && p[i] <= u'z')
            p[i] = static_cast<char16_t>(p[i] - 32);
        else if (p[i] == 0x131)
            p[i] = u'I';
    }
}

} // namespace

// A whole-text map done where the text lies is setText of the mapped text: also with the
// store's gap inside the text after typing, a header left as it is, a line longer than the
// scan limit whose units that are not plain change, and nothing at all when no unit changes.
TEST(EditModel, MapTextIsSetTextOfTheMappedText)
{
    std::u16string longLine(3000, u'a');
    longLine[1500] = 0x131;
    const std::u16string text = u">h1 x\r\nacgt\r\n" + longLine + u"\rgg\nt";
    EditModel m(64);
    m.setText(text);
    m.setSelection(9, 9);
    m.type(u"nn"); // the gap now stands inside the text
    std::u16string want = m.text();
    upAscii(want.data() + 7, want.size() - 7);
    std::u16string seen;
    m.setBeforeEdit([&](std::int64_t pos, std::int64_t removed) {
        seen = m.store().substr(pos, std::min<std::int64_t>(removed, 9));
    });
    EXPECT_EQ(m.mapText(7, upAscii), (EditResult{0, static_cast<std::ptrdiff_t>(want.size()),
                                                 static_cast<std::ptrdiff_t>(want.size())}));
    EXPECT_EQ(seen, u">h1 x\r\nac"); // the hook saw the text before the map
    EXPECT_EQ(m.text(), want);
    EXPECT_FALSE(m.canUndo());
    EXPECT_EQ(m.caret(), 0);
    EditModel fresh(64);
    fresh.setText(want);
    ASSERT_EQ(m.store().lineCount(), fresh.store().lineCount());
    for (std::int64_t l = 0; l < fresh.store().lineCount(); ++l)
        EXPECT_EQ(m.store().lineStart(l), fresh.store().lineStart(l)) << l;
    for (std::int64_t p = 0; p + 40 <= m.size(); p += 37)
        EXPECT_EQ(m.store().nextSpecial(p, p + 40), fresh.store().nextSpecial(p, p + 40)) << p;

    // Mapped again, nothing changes: the caret and the undo step stay.
    m.setSelection(20, 22);
    m.type(u"x");
    EXPECT_TRUE(m.mapText(0, upAscii).changed()); // the typed x, and the header
    EXPECT_EQ(m.store().substr(20, 1), u"X");
    m.setSelection(5, 5);
    m.type(u"Q");
    const std::int64_t caret = m.caret();
    EXPECT_EQ(m.mapText(0, upAscii), EditResult{});
    EXPECT_EQ(m.caret(), caret);
    EXPECT_TRUE(m.canUndo());
}

namespace {

// Keeps the letters A, C, G and T, as a clean-up does.
std::size_t keepAcgt(char16_t* p, std::size_t n)
{
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == u'A' || p[i] == u'C' || p[i] == u'G' || p[i] == u'T')
            p[k++] = p[i];
    return k;
}

} // namespace

// A clean-up done where the text lies is setText of the units kept: the header left off, the
// gap inside the text after typing, and nothing at all when every unit stays.
TEST(EditModel, FilterTextIsSetTextOfTheUnitsKept)
{
    std::u16string body;
    for (int i = 0; i < 200000; ++i)
        body += i % 61 == 60 ? u'\n' : u"ACGTN"[i % 5];
    EditModel m(64);
    m.setText(u">h\n" + body);
    m.setSelection(50000, 50000);
    m.type(u"xyG");
    std::u16string want = m.text().substr(3);
    want.resize(keepAcgt(want.data(), want.size()));
    EXPECT_TRUE(m.filterText(3, keepAcgt).changed());
    EXPECT_EQ(m.text(), want);
    EXPECT_EQ(m.store().lineCount(), 1);
    EXPECT_FALSE(m.canUndo());
    // All kept: nothing changes, not even the caret.
    m.setSelection(7, 7);
    EXPECT_EQ(m.filterText(0, keepAcgt), EditResult{});
    EXPECT_EQ(m.caret(), 7);
    // Edits go on as in a fresh store.
    m.type(u"\nTT");
    EXPECT_EQ(m.text(), want.substr(0, 7) + u"\nTT" + want.substr(7));
    EXPECT_EQ(m.store().lineCount(), 2);
}

// A reverse done where the text lies is setText of the reversed text: with the gap inside the
// text after typing, line breaks and surrogate pairs at either end or inside, and palindromes,
// which change nothing, not even the caret or the undo step.
TEST(EditModel, ReverseTextIsSetTextOfTheReversedText)
{
    const std::u16string pair = u"\U0001F600";
    const std::u16string texts[] = {
        u">h1\r\nACGTTGCA\r\nGGATC",
        u">h1\r\nACGT\r\n",
        u"\r\nACGA",
        u"acgt" + pair,
        pair + u"ac\n\rgt\rx",
        u"ACGTA",      // a palindrome of different units inside
        u"ACG\r\nGCA", // one with a line break in its middle
        u"A",
        u"",
    };
    for (const std::u16string& text : texts) {
        for (const std::int64_t from : {std::int64_t{0}, std::int64_t{2}}) {
            SCOPED_TRACE(testing::Message() << "from " << from);
            EditModel m(64);
            m.setText(text);
            if (!text.empty()) {
                m.setSelection(1, 1);
                m.type(u"T"); // the gap now stands inside the text
                m.setSelection(0, 1);
                m.paste(text.substr(0, 1)); // and the text is as it was, with an undo step
            }
            std::u16string want = m.text();
            const auto start = static_cast<std::size_t>(std::min<std::int64_t>(from, m.size()));
            helixor::reverseInPlace(want.data() + start, want.size() - start);
            EditModel reference(64);
            reference.setText(m.text());
            const std::int64_t caret = m.caret();
            const EditResult r = m.reverseText(from);
            EXPECT_EQ(r, reference.setText(want));
            EXPECT_EQ(m.text(), want);
            if (r.changed()) {
                EXPECT_FALSE(m.canUndo());
                EXPECT_EQ(m.caret(), 0);
            } else {
                EXPECT_EQ(m.caret(), caret);
                EXPECT_EQ(m.canUndo(), !text.empty());
            }
            EditModel fresh(64);
            fresh.setText(want);
            ASSERT_EQ(m.store().lineCount(), fresh.store().lineCount());
            for (std::int64_t l = 0; l < fresh.store().lineCount(); ++l)
                EXPECT_EQ(m.store().lineStart(l), fresh.store().lineStart(l)) << l;
        }
    }
}
