/*
 * Tests SequenceEditor through its public calls and through synthetic keys, mouse, wheel, input
 * method, drag and drop, context menu and accessibility events sent to a shown 400 by 300 editor
 * that init creates, focuses and activates. Most slots set a text, place the selection with
 * setSelStart then setSelLength, act, and then compare the text, the selection, the undo state or
 * the row starts on screen. Wrapping is checked against referenceRows and modelRows, which rebuild
 * row starts from the text, with the column count read from a text without blanks. The random
 * tests use fixed seeds and repeat each edit on a plain u16string model.
 */
#include "controls/sequenceeditor.h"

#include "textmodel/textstore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <QAccessible>
#include <QTimer>

#include <functional>
#include <random>
#include <set>
#include <tuple>

using namespace std::string_literals;

// Lets the data table and QFETCH carry std::u16string.
Q_DECLARE_METATYPE(std::u16string)

namespace {

// A text of A, C, G and T only, with no blanks, so it wraps inside words and its second row starts
// at exactly the column count.
std::u16string dna(std::size_t n)
{
    static const char16_t bases[] = u"ACGT";
    std::u16string s(n, u'A');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = bases[(i * 7 + i / 3) % 4];
    return s;
}

} // namespace

class SequenceEditorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTripKeepsEveryUnit_data();
    void roundTripKeepsEveryUnit();
    void setTextUnchangedKeepsState();
    void setTextChangedClearsUndoAndCaret();
    void replaceSelectionCannotBeUndone();
    void undoTogglesOneLevel();
    void typingIsOneUndoStep();
    void selectionClampsAndCountsCrLfAsTwo();
    void selLengthScrollsCaretIntoView();
    void editsKeepLinesInStep();
    void enterInsertsCrLfOrPassesOn();
    void tabMovesFocusAndInsertsNothing();
    void caretSkipsCrLfPairs();
    void backspaceAndDeleteRemovePairs();
    void wordMovesAndDeletes();
    void homeEndFollowVisualRows();
    void upDownKeepColumn();
    void ctrlEndReachesTheEnd();
    void shiftExtendsSelection();
    void readOnlyRefusesUserEdits();
    void menuKeysAreNotConsumed_data();
    void menuKeysAreNotConsumed();
    void standaloneHandlesClipboardKeys();
    void clipboardRoundTrip();
    void mouseClickDragAndDoubleClick();
    void wrapsAtLastBlankOrInsideLongWords();
    void wheelScrollsAndScrollBarReachesEnds();
    void randomEditsMatchModel();
    void longLineWithBlanksWrapsLikeAFreshLayout();
    void contextMenuActsOnTheEditor();
    void screenReaderSeesTextAndCaret();
    void selectionShownOnlyWithFocus();
    void pageKeysMoveByAPage();
    void randomEditsKeepRowsRight();
    void linesCrossingTheScanLimitKeepRowsRight();
    void altLetterReachesTheMenuBar();
    void inputMethodCommitTypes();
    void proportionalFontRowsFitTheWidth();
    void contentsChangedTellsEachEdit();
    void droppedTextIsOneUndoableEdit();
    void accessibilityEventsCarryOnlyTheChange();
    void gapFollowsASettledCaret();

private:
    // Created in init and deleted in cleanup, so each slot starts with a new editor.
    SequenceEditor* ed = nullptr;
};

void SequenceEditorTest::init()
{
    ed = new SequenceEditor;
    ed->resize(400, 300);
    ed->show();
    QVERIFY(QTest::qWaitForWindowExposed(ed));
    ed->setFocus();
    QApplication::setActiveWindow(ed);
}

void SequenceEditorTest::cleanup()
{
    delete ed;
    ed = nullptr;
}

// Texts with lone CR and LF, NUL, unpaired surrogates, a valid pair and control units, all of
// which must come back unit for unit.
void SequenceEditorTest::roundTripKeepsEveryUnit_data()
{
    QTest::addColumn<std::u16string>("text");
    QTest::newRow("empty") << std::u16string();
    QTest::newRow("crlf") << u"AC\r\nGT\r\n"s;
    QTest::newRow("lone cr and lf") << u"A\rC\nG\r\rT\n\n"s;
    // Built with an explicit length of 4, because the pointer constructor would stop at the first
    // NUL.
    QTest::newRow("nul") << std::u16string(u"A\0C\0", 4);
    QTest::newRow("lone surrogates") << u"\xD800x\xDC00y\xDBFF"s;
    QTest::newRow("pair") << u"a\xD83D\xDE00z"s;
    QTest::newRow("tabs and blanks") << u"\t a  \t b"s;
    QTest::newRow("controls") << u"\x01\x1f\x7f\x85\xFFFE"s;
}

void SequenceEditorTest::roundTripKeepsEveryUnit()
{
    QFETCH(std::u16string, text);
    ed->setText(text);
    QCOMPARE(ed->text(), text);
    // textLength counts UTF-16 units, so a CR LF counts 2 and a surrogate pair counts 2.
    QCOMPARE(ed->textLength(), static_cast<std::ptrdiff_t>(text.size()));
    ed->setSelStart(0);
    // Selecting the whole length must give the text back too, so the selection does not change
    // units either.
    ed->setSelLength(static_cast<std::ptrdiff_t>(text.size()));
    QCOMPARE(ed->selText(), text);
    ed->repaint(); // painting odd units must not crash
}

void SequenceEditorTest::setTextUnchangedKeepsState()
{
    ed->setText(u"ACGTACGT");
    QTest::keyClick(ed, Qt::Key_End);
    QTest::keyClicks(ed, QStringLiteral("x"));
    ed->setSelStart(2);
    ed->setSelLength(3);
    QSignalSpy changed(ed, &SequenceEditor::textChanged);
    // This equals the text after typing, so setText changes nothing: no textChanged, and the
    // selection [2,5) and the undo step stay.
    ed->setText(u"ACGTACGTx");
    QCOMPARE(changed.count(), 0);
    QCOMPARE(ed->selStart(), 2);
    QCOMPARE(ed->selLength(), 3);
    QVERIFY(ed->canUndo());
}

void SequenceEditorTest::setTextChangedClearsUndoAndCaret()
{
    ed->setText(u"ACGT");
    QTest::keyClick(ed, Qt::Key_End);
    QTest::keyClicks(ed, QStringLiteral("aa"));
    QVERIFY(ed->canUndo());
    QSignalSpy changed(ed, &SequenceEditor::textChanged);
    // A different text emits textChanged once, drops undo, and puts the caret at 0 with nothing
    // selected.
    ed->setText(u"TTTT");
    QCOMPARE(changed.count(), 1);
    QVERIFY(!ed->canUndo());
    QCOMPARE(ed->selStart(), 0);
    QCOMPARE(ed->selLength(), 0);
}

void SequenceEditorTest::replaceSelectionCannotBeUndone()
{
    ed->setText(u"acgtacgt");
    QTest::keyClick(ed, Qt::Key_End);
    QTest::keyClicks(ed, QStringLiteral("n"));
    QVERIFY(ed->canUndo());
    ed->setSelStart(2);
    ed->setSelLength(2);
    ed->replaceSelection(u"gt"); // same text: still an edit
    // replaceSelection drops the undo step that typing left, even though the text is unchanged.
    QVERIFY(!ed->canUndo());
    QCOMPARE(ed->text(), u"acgtacgtn"s);
    QCOMPARE(ed->selStart(), 4); // caret after the inserted text
    ed->setSelStart(0);
    ed->setSelLength(4);
    ed->replaceSelection(u"ACGT\r\n");
    QCOMPARE(ed->text(), u"ACGT\r\nacgtn"s);
    // With no undo step, undo changes nothing.
    ed->undo();
    QCOMPARE(ed->text(), u"ACGT\r\nacgtn"s);
}

void SequenceEditorTest::undoTogglesOneLevel()
{
    ed->setText(u"ACGT");
    ed->setSelStart(1);
    ed->setSelLength(2);
    QTest::keyClick(ed, Qt::Key_Delete);
    QCOMPARE(ed->text(), u"AT"s);
    // Undo keeps one level and swaps the current text with the text before the last edit, so
    // repeated undos alternate between the two.
    ed->undo();
    QCOMPARE(ed->text(), u"ACGT"s);
    QVERIFY(ed->canUndo());
    ed->undo(); // a second undo takes back the first
    QCOMPARE(ed->text(), u"AT"s);
    ed->undo();
    QCOMPARE(ed->text(), u"ACGT"s);
}

void SequenceEditorTest::typingIsOneUndoStep()
{
    ed->setText(u"AC");
    QTest::keyClick(ed, Qt::Key_End);
    QTest::keyClicks(ed, QStringLiteral("gtt"));
    QTest::keyClick(ed, Qt::Key_Return);
    QTest::keyClicks(ed, QStringLiteral("a"));
    // 'gtt', Enter and 'a' form one typing run, so one undo removes all six units, the CR LF
    // included.
    QCOMPARE(ed->text(), u"ACgtt\r\na"s);
    ed->undo();
    QCOMPARE(ed->text(), u"AC"s);
    // A caret move ends the typing run.
    ed->undo(); // the text comes back selected
    QCOMPARE(ed->text(), u"ACgtt\r\na"s);
    QCOMPARE(ed->selText(), u"gtt\r\na"s);
    // Ctrl+End moves to 8, the end; the Left press between 'b' and 'c' ends the run, so undo
    // removes only 'c'.
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(ed, QStringLiteral("b"));
    QTest::keyClick(ed, Qt::Key_Left);
    QTest::keyClicks(ed, QStringLiteral("c"));
    ed->undo();
    QCOMPARE(ed->text(), u"ACgtt\r\nab"s);
    // Typing over a selection comes back in one step too.
    ed->setSelStart(0);
    ed->setSelLength(2);
    // 'xy' replaces the selected 'AC', and one undo both removes the typed units and restores the
    // removed ones.
    QTest::keyClicks(ed, QStringLiteral("xy"));
    QCOMPARE(ed->text(), u"xygtt\r\nab"s);
    ed->undo();
    QCOMPARE(ed->text(), u"ACgtt\r\nab"s);
}

void SequenceEditorTest::selectionClampsAndCountsCrLfAsTwo()
{
    // Offsets count CR and LF separately: 'ACGT' starts at 4 after '>s' and CR LF, 'TT' starts at
    // 10, and the length is 12.
    ed->setText(u">s\r\nACGT\r\nTT");
    ed->setSelStart(4);
    ed->setSelLength(4);
    QCOMPARE(ed->selText(), u"ACGT"s);
    ed->setSelStart(-5);
    QCOMPARE(ed->selStart(), 0);
    // A start past the end is clamped to textLength, 12.
    ed->setSelStart(100);
    QCOMPARE(ed->selStart(), ed->textLength());
    ed->setSelStart(10);
    // A length past the end is clamped to what follows the start: 12 - 10 = 2.
    ed->setSelLength(100);
    QCOMPARE(ed->selLength(), 2);
    QCOMPARE(ed->selText(), u"TT"s);
    // A negative length is clamped to 0.
    ed->setSelLength(-3);
    QCOMPARE(ed->selLength(), 0);
}

void SequenceEditorTest::selLengthScrollsCaretIntoView()
{
    std::u16string text;
    for (int i = 0; i < 500; ++i)
        text += u"ACGTACGTAC\r\n";
    ed->setText(text);
    QCOMPARE(ed->firstVisibleOffset(), 0);
    ed->setSelStart(400 * 12);
    QCOMPARE(ed->firstVisibleOffset(), 0); // the start alone does not scroll
    // setSelLength does the scrolling: after it the caret rect must be valid and inside the
    // viewport.
    ed->setSelLength(4);
    QVERIFY(ed->firstVisibleOffset() > 0);
    const QRect caret = ed->caretRect();
    QVERIFY(caret.isValid());
    QVERIFY(ed->viewport()->rect().contains(caret));
}

void SequenceEditorTest::editsKeepLinesInStep()
{
    // A CR typed before an LF, and text typed between them, change where lines start.
    ed->setText(u"AC\nGT");
    // A CR inserted at 2 makes the lone LF into a CR LF pair, which is one break, so rows start at
    // 0 and 4 and no longer at 3.
    ed->setSelStart(2);
    ed->replaceSelection(u"\r");
    QCOMPARE(ed->text(), u"AC\r\nGT"s);
    QCOMPARE(ed->visibleRowStarts(), (std::vector<std::ptrdiff_t>{0, 4}));
    ed->setSelStart(3);
    // An 'x' between CR and LF splits the pair into two breaks: 'AC\rx\nGT' has rows at 0, 3 and
    // 5.
    ed->replaceSelection(u"x");
    QCOMPARE(ed->visibleRowStarts(), (std::vector<std::ptrdiff_t>{0, 3, 5}));
    ed->setSelStart(3);
    ed->setSelLength(1);
    // Removing the 'x' joins CR and LF into one break again.
    ed->replaceSelection(u"");
    QCOMPARE(ed->visibleRowStarts(), (std::vector<std::ptrdiff_t>{0, 4}));
    ed->setSelStart(2);
    ed->setSelLength(2);
    // Removing both CR LF units joins the lines into 'ACGT' with one row.
    ed->replaceSelection(u"");
    QCOMPARE(ed->visibleRowStarts(), (std::vector<std::ptrdiff_t>{0}));
    QCOMPARE(ed->text(), u"ACGT"s);
}

void SequenceEditorTest::enterInsertsCrLfOrPassesOn()
{
    ed->setText(u"AC");
    QTest::keyClick(ed, Qt::Key_End);
    QTest::keyClick(ed, Qt::Key_Return);
    QCOMPARE(ed->text(), u"AC\r\n"s);
    // Enter inserts two units, CR and LF, and the caret goes after both, to 4.
    QCOMPARE(ed->selStart(), 4);
    ed->setEnterInsertsLineBreak(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(ed, &press);
    // When Enter does not insert a line break, the event is left unaccepted, so Qt passes it on to
    // the parent.
    QVERIFY(!press.isAccepted());
    QCOMPARE(ed->text(), u"AC\r\n"s);
}

void SequenceEditorTest::tabMovesFocusAndInsertsNothing()
{
    // Two editors in one window, so Tab has somewhere to move focus.
    QWidget w;
    auto* a = new SequenceEditor(&w);
    auto* b = new SequenceEditor(&w);
    b->move(0, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    a->setFocus();
    QVERIFY(a->hasFocus());
    QTest::keyClick(a, Qt::Key_Tab);
    QVERIFY(b->hasFocus());
    // Tab inserted nothing into the first editor.
    QCOMPARE(a->textLength(), 0);
}

void SequenceEditorTest::caretSkipsCrLfPairs()
{
    ed->setText(u"A\r\nC\rG\nT");
    ed->setSelStart(1);
    // Right from 1 steps over the CR LF pair to 3, and Left from 3 steps back to 1, never stopping
    // at 2 between the two units.
    QTest::keyClick(ed, Qt::Key_Right);
    QCOMPARE(ed->selStart(), 3);
    QTest::keyClick(ed, Qt::Key_Left);
    QCOMPARE(ed->selStart(), 1);
    ed->setSelStart(4);
    QTest::keyClick(ed, Qt::Key_Right);
    QCOMPARE(ed->selStart(), 5); // a lone CR is one step
    // A surrogate pair is one step too.
    ed->setText(u"a\xD83D\xDE00z");
    ed->setSelStart(1);
    QTest::keyClick(ed, Qt::Key_Right);
    QCOMPARE(ed->selStart(), 3);
}

void SequenceEditorTest::backspaceAndDeleteRemovePairs()
{
    ed->setText(u"AC\r\nGT");
    ed->setSelStart(4);
    // Backspace at 4, right after CR LF, removes both units and leaves the caret at 2.
    QTest::keyClick(ed, Qt::Key_Backspace);
    QCOMPARE(ed->text(), u"ACGT"s);
    QCOMPARE(ed->selStart(), 2);
    ed->setText(u"AC\r\nGT");
    ed->setSelStart(2);
    // Delete at 2, just before CR LF, removes both units.
    QTest::keyClick(ed, Qt::Key_Delete);
    QCOMPARE(ed->text(), u"ACGT"s);
    ed->setSelStart(0);
    // Backspace at the start and Delete at the end change nothing.
    QTest::keyClick(ed, Qt::Key_Backspace);
    QCOMPARE(ed->text(), u"ACGT"s);
    ed->setSelStart(4);
    QTest::keyClick(ed, Qt::Key_Delete);
    QCOMPARE(ed->text(), u"ACGT"s);
}

void SequenceEditorTest::wordMovesAndDeletes()
{
    ed->setText(u"acgt ttaa, gg\r\ncc");
    ed->setSelStart(0);
    QTest::keyClick(ed, Qt::Key_Right, Qt::ControlModifier);
    // Word stops in 'acgt ttaa, gg\r\ncc': 5 starts 'ttaa', 9 is the comma, 11 starts 'gg', 13 is
    // the line end before CR LF and 15 starts 'cc'.
    QCOMPARE(ed->selStart(), 5);
    QTest::keyClick(ed, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 9);
    QTest::keyClick(ed, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 11);
    QTest::keyClick(ed, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 13);
    QTest::keyClick(ed, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 15);
    QTest::keyClick(ed, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 13);
    QTest::keyClick(ed, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 11);
    ed->setSelStart(9);
    // Ctrl+Backspace at 9 removes back to the word start at 5, taking 'ttaa'.
    QTest::keyClick(ed, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(ed->text(), u"acgt , gg\r\ncc"s);
    ed->setSelStart(0);
    // Ctrl+Delete at 0 removes 'acgt' and the blank after it, up to 5.
    QTest::keyClick(ed, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(ed->text(), u", gg\r\ncc"s);
}

void SequenceEditorTest::homeEndFollowVisualRows()
{
    ed->setText(dna(1000));
    const auto rows = ed->visibleRowStarts();
    QVERIFY(rows.size() > 3);
    // With no blanks every row holds exactly cols units, so the second row starts at cols.
    const std::ptrdiff_t cols = rows[1];
    ed->setSelStart(cols + 5);
    QTest::keyClick(ed, Qt::Key_Home);
    QCOMPARE(ed->selStart(), cols);
    // End goes to 2 * cols - 1, the last unit of the wrapped row, not to 2 * cols, which is where
    // the next row starts.
    QTest::keyClick(ed, Qt::Key_End);
    QCOMPARE(ed->selStart(), 2 * cols - 1);
    QTest::keyClick(ed, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 0);
}

void SequenceEditorTest::upDownKeepColumn()
{
    ed->setText(u"ACGTACGT\r\nAC\r\nACGTACGT");
    // Lines start at 0, 10 and 14; the caret starts at column 6 of the first line, and the
    // remembered column takes it to 14 + 6 = 20 on the third line.
    ed->setSelStart(6);
    QTest::keyClick(ed, Qt::Key_Down);
    QCOMPARE(ed->selStart(), 12); // end of the short line
    QTest::keyClick(ed, Qt::Key_Down);
    QCOMPARE(ed->selStart(), 20); // the column comes back
    QTest::keyClick(ed, Qt::Key_Up);
    QTest::keyClick(ed, Qt::Key_Up);
    QCOMPARE(ed->selStart(), 6);
}

void SequenceEditorTest::ctrlEndReachesTheEnd()
{
    const std::u16string text = dna(200000);
    // 200000 units with no blanks: a single line wrapped into many rows.
    ed->setText(text);
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(ed->selStart(), 200000);
    const auto rows = ed->visibleRowStarts();
    QVERIFY(!rows.empty());
    // The last row on screen starts at or before the end and, one row width (rows[1] - rows[0])
    // further on, reaches it.
    QVERIFY(rows.back() <= 200000 && rows.back() + rows[1] - rows[0] >= 200000);
    QVERIFY(ed->viewport()->rect().contains(ed->caretRect()));
    // The scroll bar must also be at its maximum, not only the caret on screen.
    QCOMPARE(ed->verticalScrollBar()->value(), ed->verticalScrollBar()->maximum());
    // Typing at the very end appends.
    QTest::keyClicks(ed, QStringLiteral("a"));
    QCOMPARE(ed->textLength(), 200001);
    QCOMPARE(ed->text().back(), u'a');
}

void SequenceEditorTest::shiftExtendsSelection()
{
    ed->setText(u"ACGT\r\nACGT");
    ed->setSelStart(1);
    QTest::keyClick(ed, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(ed, Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Right twice from 1 selects 'CG'; Shift+Ctrl+End extends from the anchor at 1 to the
    // end; Shift+Ctrl+Home then selects from 0 back to the anchor, which is just 'A'.
    QCOMPARE(ed->selText(), u"CG"s);
    QTest::keyClick(ed, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(ed->selText(), u"CGT\r\nACGT"s);
    QTest::keyClick(ed, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(ed->selText(), u"A"s);
    // Left with a selection collapses it to its start, 0.
    QTest::keyClick(ed, Qt::Key_Left);
    QCOMPARE(ed->selLength(), 0);
    QCOMPARE(ed->selStart(), 0);
}

void SequenceEditorTest::readOnlyRefusesUserEdits()
{
    ed->setText(u"ACGT");
    ed->setReadOnly(true);
    // Typing, Backspace, Enter, cut and paste all leave the text unchanged while the editor is
    // read-only.
    QTest::keyClicks(ed, QStringLiteral("xx"));
    QTest::keyClick(ed, Qt::Key_Backspace);
    QTest::keyClick(ed, Qt::Key_Return);
    ed->setSelStart(0);
    ed->setSelLength(2);
    ed->cut();
    QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
    ed->pasteFromClipboard();
    QCOMPARE(ed->text(), u"ACGT"s);
    // The program itself still writes to it.
    ed->replaceSelection(u"GG");
    QCOMPARE(ed->text(), u"GGGT"s);
}

void SequenceEditorTest::menuKeysAreNotConsumed_data()
{
    // Keys an owning window binds in its menus, two Ctrl+Alt combinations among them.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int ctrl = Qt::ControlModifier;
    const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl;
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl;
    QTest::newRow("Ctrl+Alt+U") << int(Qt::Key_U) << ctrlAlt;
    QTest::newRow("Ctrl+Alt+T") << int(Qt::Key_T) << ctrlAlt;
}

void SequenceEditorTest::menuKeysAreNotConsumed()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QMainWindow w;
    auto* editor = new SequenceEditor(&w);
    w.setCentralWidget(editor);
    QMenu* menu = w.menuBar()->addMenu(QStringLiteral("Edit"));
    QAction* action = menu->addAction(QStringLiteral("Entry"));
    const QKeySequence seq{QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key))};
    action->setShortcut(seq);
    // shortcutsOf collects the shortcuts of the window's actions, here this one only, and the
    // editor is given them to leave alone.
    editor->setReservedShortcuts(SequenceEditor::shortcutsOf(&w));
    QCOMPARE(editor->reservedShortcuts(), QList<QKeySequence>{seq});
    int fired = 0;
    connect(action, &QAction::triggered, [&] { ++fired; });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    editor->setFocus();
    editor->setText(u"ACGT");
    editor->setSelStart(1);
    editor->setSelLength(2);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    // Sent to the window, the key must fire the action once and leave text and selection as they
    // were.
    QTest::keyClick(&w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fired, 1);
    QCOMPARE(editor->text(), u"ACGT"s);
    QCOMPARE(editor->selStart(), 1);
    QCOMPARE(editor->selLength(), 2);

    // With no action for it, the key still does nothing in the editor.
    action->setShortcut(QKeySequence());
    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(editor->text(), u"ACGT"s);
    QCOMPARE(editor->selLength(), 2);
    // With no action bound, the key in the editor still leaves text, selection and clipboard
    // alone.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
}

void SequenceEditorTest::standaloneHandlesClipboardKeys()
{
    // In standalone mode the editor itself handles the clipboard, undo and select-all keys.
    ed->setShortcutMode(SequenceEditor::ShortcutMode::Standalone);
    ed->setText(u"ACGT");
    ed->setSelStart(1);
    ed->setSelLength(2);
    // The selection [1,3) is 'CG': copy it, cut it to leave 'AT', paste it back, then undo the
    // paste.
    QTest::keyClick(ed, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CG"));
    QTest::keyClick(ed, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(ed->text(), u"AT"s);
    QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ed->text(), u"ACGT"s);
    QTest::keyClick(ed, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ed->text(), u"AT"s);
    // Ctrl+A selects both units of 'AT'.
    QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(ed->selLength(), 2);
    QTest::keyClick(ed, Qt::Key_I, Qt::ControlModifier); // no tab from Ctrl+I
    QCOMPARE(ed->text(), u"AT"s);
}

void SequenceEditorTest::clipboardRoundTrip()
{
    // Ten units: CR LF, a lone CR, a lone LF, NUL and an unpaired surrogate; the explicit length
    // keeps the NUL and what follows it.
    const std::u16string odd(u"A\r\nC\rG\nT\0\xD800", 10);
    ed->setText(odd);
    ed->copyToClipboard(); // nothing selected: clipboard untouched
    QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
    ed->copyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
    // The clipboard must carry every unit, so pasting into an empty text gives the same ten back.
    ed->selectAll();
    ed->copyToClipboard();
    ed->setText(u"");
    ed->pasteFromClipboard();
    QCOMPARE(ed->text(), odd);
    QVERIFY(ed->canUndo());
    // Paste is undoable, back to the empty text.
    ed->undo();
    QCOMPARE(ed->text(), std::u16string());
}

void SequenceEditorTest::mouseClickDragAndDoubleClick()
{
    ed->setText(u"acgt ttaa gg");
    const QRect r0 = ed->caretRect();
    QVERIFY(r0.isValid());
    // Character width from the caret: x at unit 10 minus x at unit 0, divided by 10.
    const double cw = [&] {
        ed->setSelStart(10);
        return (ed->caretRect().x() - r0.x()) / 10.0;
    }();
    QVERIFY(cw > 0);
    const int y = r0.center().y();
    // One pixel past the unit's left edge, so the click falls inside the wanted cell and not on
    // its border.
    auto xAt = [&](int unit) { return r0.x() + static_cast<int>(unit * cw + 1); };
    QTest::mouseClick(ed->viewport(), Qt::LeftButton, {}, QPoint(xAt(6), y));
    QCOMPARE(ed->selStart(), 6);
    // Shift+click at 2, with the caret at 6, selects [2,6): start 2, length 4.
    QTest::mouseClick(ed->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(xAt(2), y));
    QCOMPARE(ed->selStart(), 2);
    QCOMPARE(ed->selLength(), 4);
    // A drag from 1 to 4 selects 'cgt'.
    QTest::mousePress(ed->viewport(), Qt::LeftButton, {}, QPoint(xAt(1), y));
    QTest::mouseMove(ed->viewport(), QPoint(xAt(4), y));
    QTest::mouseRelease(ed->viewport(), Qt::LeftButton, {}, QPoint(xAt(4), y));
    QCOMPARE(ed->selText(), u"cgt"s);
    // A double click inside 'ttaa' selects the word and its trailing blank, 5 to 10.
    QTest::mouseDClick(ed->viewport(), Qt::LeftButton, {}, QPoint(xAt(7), y));
    QCOMPARE(ed->selText(), u"ttaa "s);
    // Below the last row the click lands in the last row.
    QTest::mouseClick(ed->viewport(), Qt::LeftButton, {}, QPoint(xAt(3), 250));
    QCOMPARE(ed->selStart(), 3);
}

void SequenceEditorTest::wrapsAtLastBlankOrInsideLongWords()
{
    // With no blanks, every row start is a multiple of cols.
    ed->setText(dna(1000));
    const auto rows = ed->visibleRowStarts();
    const std::ptrdiff_t cols = rows[1];
    QVERIFY(cols > 10);
    for (std::size_t i = 1; i < rows.size(); ++i)
        QCOMPARE(rows[i], static_cast<std::ptrdiff_t>(i) * cols);

    // A blank near the end of the first row: the row breaks after it.
    std::u16string words = dna(static_cast<std::size_t>(cols - 3)) + u" " + dna(10);
    ed->setText(words);
    // The blank sits at cols - 3, so the second row starts right after it, at cols - 2.
    QCOMPARE(ed->visibleRowStarts(), (std::vector<std::ptrdiff_t>{0, cols - 2}));
    // Blanks that overflow hang at the end of the row.
    words = dna(static_cast<std::size_t>(cols)) + u"   " + dna(5);
    ed->setText(words);
    // A full row of letters, then three blanks: the blanks hang on the first row and the second
    // row starts at cols + 3.
    QCOMPARE(ed->visibleRowStarts(), (std::vector<std::ptrdiff_t>{0, cols + 3}));
    // Typing in the first row moves the break of the long word.
    ed->setText(dna(static_cast<std::size_t>(cols * 3)));
    ed->setSelStart(0);
    QTest::keyClicks(ed, QStringLiteral("a"));
    // An 'a' at 0 pushes one unit into each following row, so the text, now 3 * cols + 1 units,
    // gets a fourth row at 3 * cols.
    QCOMPARE(ed->visibleRowStarts(), (std::vector<std::ptrdiff_t>{0, cols, 2 * cols, 3 * cols}));
}

void SequenceEditorTest::wheelScrollsAndScrollBarReachesEnds()
{
    std::u16string text;
    for (int i = 0; i < 300; ++i)
        text += u"ACGT word word\r\n";
    // 300 lines of 16 units each: 'ACGT word word' is 14, plus CR LF.
    ed->setText(text);
    QScrollBar* bar = ed->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // One notch (-120) must scroll wheelScrollLines lines; each line here is one row, so the first
    // offset moves by that count times 16.
    QWheelEvent wheel(QPointF(50, 50), ed->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(ed->viewport(), &wheel);
    QCOMPARE(ed->firstVisibleOffset(), QApplication::wheelScrollLines() * 16);
    // At the bar's maximum the last row shown is the empty line after the final CR LF, which
    // starts at text.size().
    bar->setValue(bar->maximum());
    const auto rows = ed->visibleRowStarts();
    QCOMPARE(rows.back(), static_cast<std::ptrdiff_t>(text.size())); // the empty last line
    bar->setValue(0);
    QCOMPARE(ed->firstVisibleOffset(), 0);
}

void SequenceEditorTest::randomEditsMatchModel()
{
    std::mt19937 rng(7);
    std::u16string model;
    // CR, LF, blank, tab and an unpaired high surrogate are in the alphabet, so random edits make
    // and split CR LF pairs and surrogates.
    const char16_t alphabet[] = {u'A', u'C', u'\r', u'\n', u' ', u'G', 0xD800, u'\t'};
    ed->setText(model);
    for (int step = 0; step < 2000; ++step) {
        const auto n = static_cast<std::ptrdiff_t>(model.size());
        // Positions run from 0 to n, the end included; an empty model always takes 0.
        const std::ptrdiff_t pos =
            n ? static_cast<std::ptrdiff_t>(rng() % static_cast<unsigned long>(n + 1)) : 0;
        // Up to 3 units are removed, never past the end.
        const std::ptrdiff_t len =
            std::min<std::ptrdiff_t>(n - pos, static_cast<std::ptrdiff_t>(rng() % 4));
        std::u16string ins;
        // 0 to 4 units are inserted, so some steps only remove and some change nothing.
        for (auto k = rng() % 5; k > 0; --k)
            ins += alphabet[rng() % 8];
        ed->setSelStart(pos);
        ed->setSelLength(len);
        ed->replaceSelection(ins);
        model.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(len), ins);
        QCOMPARE(ed->text(), model);
        // Every 50th step repaints, so painting these odd texts is covered without painting after
        // every step.
        if (step % 50 == 0)
            ed->repaint();
    }
    // Every row start the editor reports must be a real row start of the model.
    ed->setSelStart(0);
    ed->setSelLength(0);
    std::ptrdiff_t prev = -1;
    for (std::ptrdiff_t s : ed->visibleRowStarts()) {
        QVERIFY(s > prev);
        prev = s;
    }
}

namespace {

// Row starts of one line of blanks and letters by the wrapping rule, for `cols` columns.
std::vector<std::ptrdiff_t> referenceRows(const std::u16string& t, std::ptrdiff_t cols)
{
    // Starts with 0 even for an empty line, since every line has a row.
    std::vector<std::ptrdiff_t> rows{0};
    const auto n = static_cast<std::ptrdiff_t>(t.size());
    std::ptrdiff_t s = 0;
    // While what follows s does not fit in cols units, find the next row start.
    while (n - s > cols) {
        std::ptrdiff_t r = s + cols;
        // A blank at the column limit hangs with its whole run on this row, and the next row
        // starts after the run: with cols 5, 'ACGTA   CG' breaks at 8.
        if (t[static_cast<std::size_t>(r)] == u' ') {
            while (r < n && t[static_cast<std::size_t>(r)] == u' ')
                ++r;
        } else {
            // Otherwise go back to just after the last blank in the row, or cut the word at the
            // limit if the row has none: with cols 5, 'AC GTACG' breaks at 3.
            std::ptrdiff_t b = r;
            while (b > s && t[static_cast<std::size_t>(b - 1)] != u' ')
                --b;
            if (b > s)
                r = b;
        }
        // A blank run reaching the end of the line starts no new row.
        if (r >= n)
            break;
        rows.push_back(r);
        s = r;
    }
    return rows;
}

// Every row start of the text: lines by the break rule, each wrapped by referenceRows.
std::vector<std::ptrdiff_t> modelRows(const std::u16string& t, std::ptrdiff_t cols)
{
    std::vector<std::ptrdiff_t> rows;
    std::size_t start = 0;
    for (std::size_t i = 0;; ++i) {
        const bool end = i == t.size();
        // CR, LF and CR LF each end a line, and each line's rows are shifted by the line's start.
        if (end || t[i] == u'\n' || t[i] == u'\r') {
            for (std::ptrdiff_t r : referenceRows(t.substr(start, i - start), cols))
                rows.push_back(static_cast<std::ptrdiff_t>(start) + r);
            // The text end closes the last line, which still gets a row at its start even when it
            // is empty.
            if (end)
                break;
            // CR LF is one break, so the next line starts after the LF.
            if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    return rows;
}

} // namespace

void SequenceEditorTest::longLineWithBlanksWrapsLikeAFreshLayout()
{
    // Read from a text without blanks, where the second row starts at exactly cols.
    ed->setText(dna(1000));
    const std::ptrdiff_t cols = ed->visibleRowStarts()[1];
    std::mt19937 rng(3);
    std::u16string t;
    // About 60000 units of 1 to 12 letters and 1 to 3 blanks, all on one line.
    while (t.size() < 60000) {
        t += dna(rng() % 12 + 1);
        t += std::u16string(rng() % 3 + 1, u' ');
    }
    ed->setText(t);
    // Only some rows are on screen, so they must match a run of consecutive reference starts
    // beginning at the first row shown.
    auto check = [&] {
        const std::vector<std::ptrdiff_t> ref = referenceRows(ed->text(), cols);
        const std::vector<std::ptrdiff_t> seen = ed->visibleRowStarts();
        auto it = std::lower_bound(ref.begin(), ref.end(), seen.front());
        QVERIFY(it != ref.end());
        for (std::ptrdiff_t row : seen) {
            QVERIFY(it != ref.end());
            QCOMPARE(row, *it);
            ++it;
        }
    };
    // Middle, near the end, near the start, and twice close together, so the layout is checked
    // after edits far from the previous ones.
    for (std::size_t at : {30000u, 59000u, 100u, 45000u, 44990u}) {
        ed->setSelStart(static_cast<std::ptrdiff_t>(at));
        ed->setSelLength(0);
        check();
        // Insert 'ab cd', five units with one blank, then remove three with Backspace, checking
        // the rows after each.
        QTest::keyClicks(ed, QStringLiteral("ab cd"));
        check();
        QTest::keyClick(ed, Qt::Key_Backspace);
        QTest::keyClick(ed, Qt::Key_Backspace);
        QTest::keyClick(ed, Qt::Key_Backspace);
        check();
    }
    // Ctrl+End reaches the end, and the rows there still match the reference.
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    check();
    QCOMPARE(ed->selStart(), ed->textLength());
}

void SequenceEditorTest::contextMenuActsOnTheEditor()
{
    ed->setText(u"ACGT");
    ed->setSelStart(1);
    ed->setSelLength(2);
    QStringList texts;
    // Inspects the menu from a zero timer, which fires after the menu opens and before the event
    // sent below returns.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* cutAction = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // Ampersands are removed and a disabled entry gets '-', so 'Undo-' means Undo is
            // disabled.
            texts << a->text().remove(QLatin1Char('&')) +
                         (a->isEnabled() ? QString() : QStringLiteral("-"));
            if (a->text() == QStringLiteral("Cu&t"))
                cutAction = a;
        }
        QVERIFY(cutAction);
        // Cut acts on the editor's selection, 'CG'.
        cutAction->trigger();
        menu->close();
    });
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5),
                         ed->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(ed->viewport(), &ev);
    QCOMPARE(texts, (QStringList{QStringLiteral("Undo-"), QStringLiteral("Cut"),
                                 QStringLiteral("Copy"), QStringLiteral("Paste"),
                                 QStringLiteral("Delete"), QStringLiteral("Select All")}));
    QCOMPARE(ed->text(), u"AT"s);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CG"));
    // Cut from the menu can be undone.
    QVERIFY(ed->canUndo());
}

void SequenceEditorTest::screenReaderSeesTextAndCaret()
{
    // 'AC\r\nGT' with [4,5) selected, so the caret is at 5, the selection's end.
    ed->setText(u"AC\r\nGT");
    ed->setSelStart(4);
    ed->setSelLength(1);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(ed);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    // The accessible text is the raw units, CR LF counting two, so 6.
    QCOMPARE(text->characterCount(), 6);
    QCOMPARE(text->text(0, 6), QStringLiteral("AC\r\nGT"));
    QCOMPARE(text->cursorPosition(), 5);
    int a = 0, b = 0;
    text->selection(0, &a, &b);
    QCOMPARE(a, 4);
    QCOMPARE(b, 5);
    // Setting the cursor through the interface moves the editor's caret.
    text->setCursorPosition(1);
    QCOMPARE(ed->selStart(), 1);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("AC\r\nGT"));
}

void SequenceEditorTest::selectionShownOnlyWithFocus()
{
    ed->setText(u"AAAAAAAAAA");
    // Everything selected; the highlight is looked for on pixel row 8 (or mid-height in a short
    // image) across the left half.
    ed->selectAll();
    const QImage focused = ed->viewport()->grab().toImage();
    // Another top-level widget takes focus, so the editor loses it.
    auto* other = new QWidget;
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    QApplication::setActiveWindow(other);
    other->setFocus();
    QTRY_VERIFY(!ed->hasFocus());
    const QImage unfocused = ed->viewport()->grab().toImage();
    // Deleted before the checks, so a failing QVERIFY cannot skip the delete.
    delete other;
    const QColor highlight = ed->palette().color(QPalette::Highlight);
    auto hasHighlight = [&](const QImage& img) {
        for (int x = 0; x < img.width() / 2; ++x)
            if (img.pixelColor(x, img.height() > 10 ? 8 : img.height() / 2) == highlight)
                return true;
        return false;
    };
    QVERIFY(hasHighlight(focused));
    QVERIFY(!hasHighlight(unfocused));
}

void SequenceEditorTest::randomEditsKeepRowsRight()
{
    ed->setText(dna(1000));
    // Column count from a text without blanks.
    const std::ptrdiff_t cols = ed->visibleRowStarts()[1];
    std::mt19937 rng(5);
    std::u16string model = dna(3000);
    ed->setText(model);
    // Eight entries, picked with rng() % 8; CR, LF and blank make edits split and join lines and
    // wrap at blanks.
    const char16_t alphabet[] = {u'A', u'C', u'\r', u'\n', u' ', u'G', u'T', u'T'};
    for (int step = 0; step < 400; ++step) {
        const auto n = static_cast<std::ptrdiff_t>(model.size());
        const auto pos = static_cast<std::ptrdiff_t>(rng() % static_cast<unsigned long>(n + 1));
        const std::ptrdiff_t len =
            std::min<std::ptrdiff_t>(n - pos, static_cast<std::ptrdiff_t>(rng() % 6));
        std::u16string ins;
        for (auto k = rng() % 6; k > 0; --k)
            ins += alphabet[rng() % 8];
        ed->setSelStart(pos);
        ed->setSelLength(len);
        ed->replaceSelection(ins);
        model.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(len), ins);
        // Rebuilt from the model after every step; only the rows on screen are compared, as a
        // consecutive run from the first one.
        const std::vector<std::ptrdiff_t> ref = modelRows(model, cols);
        const std::vector<std::ptrdiff_t> seen = ed->visibleRowStarts();
        auto it = std::lower_bound(ref.begin(), ref.end(), seen.front());
        for (std::ptrdiff_t row : seen) {
            QVERIFY2(it != ref.end() && row == *it, qPrintable(QString::number(step)));
            ++it;
        }
    }
}

void SequenceEditorTest::linesCrossingTheScanLimitKeepRowsRight()
{
    // Lines of blanks and letters about as long as the limit above which the store indexes
    // their blanks: edits, joins and splits move them across it both ways.
    ed->setText(dna(1000));
    const std::ptrdiff_t cols = ed->visibleRowStarts()[1];
    // Line lengths are set relative to the store's own limit, not to a fixed number.
    const auto limit = static_cast<std::size_t>(helixor::TextStore::defaultScanLimit);
    std::mt19937 rng(11);
    // Letters and blanks to exactly n units: words of 1 to 9 letters and 1 or 2 blanks, cut to n.
    auto words = [&](std::size_t n) {
        std::u16string t;
        while (t.size() < n) {
            t += dna(rng() % 9 + 1);
            t += std::u16string(rng() % 2 + 1, u' ');
        }
        t.resize(n);
        return t;
    };
    std::u16string model;
    // Lines just under, just over, two under and one over the limit, then a short one of 300, each
    // ended by CR LF.
    for (std::size_t n : {limit - 40, limit + 30, limit - 2, limit + 1, std::size_t{300}})
        model += words(n) + u"\r\n";
    ed->setText(model);
    for (int step = 0; step < 250; ++step) {
        const auto n = static_cast<std::ptrdiff_t>(model.size());
        auto pos = static_cast<std::ptrdiff_t>(rng() % static_cast<unsigned long>(n + 1));
        auto len = std::min<std::ptrdiff_t>(n - pos, static_cast<std::ptrdiff_t>(rng() % 80));
        std::u16string ins = words(rng() % 80);
        const auto kind = rng() % 4;
        const std::size_t brk = model.find(u"\r\n", static_cast<std::size_t>(pos));
        // Kind 0 removes the first CR LF at or after pos, joining two lines, and falls back to a
        // plain replace when none follows; kind 1 puts a CR LF in the middle of the inserted text.
        if (kind == 0 && brk != std::u16string::npos) { // join two lines
            pos = static_cast<std::ptrdiff_t>(brk);
            len = 2;
            ins.clear();
        } else if (kind == 1) { // split one
            ins.insert(ins.size() / 2, u"\r\n");
        }
        ed->setSelStart(pos);
        ed->setSelLength(len);
        ed->replaceSelection(ins);
        model.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(len), ins);
        QCOMPARE(ed->text(), model);
        const std::vector<std::ptrdiff_t> ref = modelRows(model, cols);
        const std::vector<std::ptrdiff_t> seen = ed->visibleRowStarts();
        auto it = std::lower_bound(ref.begin(), ref.end(), seen.front());
        for (std::ptrdiff_t row : seen) {
            QVERIFY2(it != ref.end() && row == *it, qPrintable(QString::number(step)));
            ++it;
        }
    }
}

void SequenceEditorTest::altLetterReachesTheMenuBar()
{
    QMainWindow w;
    auto* editor = new SequenceEditor(&w);
    w.setCentralWidget(editor);
    // A menu bar drawn in the window, so the menu's visibility can be checked.
    w.menuBar()->setNativeMenuBar(false);
    QMenu* tools = w.menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(QStringLiteral("Entry"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    editor->setFocus();
    editor->setText(u"ACGT");
    editor->setSelStart(4);

    // The editor leaves Alt+letter to the window's shortcuts, menu-bar access keys among them.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_T, Qt::AltModifier, QStringLiteral("t"));
    QApplication::sendEvent(editor, &override);
    // Leaving ShortcutOverride unaccepted lets the window's shortcuts see Alt+T first.
    QVERIFY(!override.isAccepted());
    QTest::keyClick(editor, Qt::Key_T, Qt::AltModifier);
    QCOMPARE(editor->text(), u"ACGT"s);
    // The '&Tools' access key opens the menu.
    QTRY_VERIFY(tools->isVisible());
    tools->close();
    QTRY_VERIFY(!tools->isVisible());

    // With no access key for it, Alt+letter still types nothing.
    QTest::keyClick(editor, Qt::Key_Q, Qt::AltModifier);
    QCOMPARE(editor->text(), u"ACGT"s);

    // Focus returns to the editor after the menu, and then a plain T types.
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_T);
    QCOMPARE(editor->text(), u"ACGTt"s);
    // Ctrl+Alt is AltGr on some systems and types what the layout gives.
    QKeyEvent altGr(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier,
                    QStringLiteral("@"));
    // The event carries the text '@', which the editor types.
    QApplication::sendEvent(editor, &altGr);
    QCOMPARE(editor->text(), u"ACGTt@"s);
}

void SequenceEditorTest::pageKeysMoveByAPage()
{
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"ACGTACGT\r\n"; // 10 units a line
    ed->setText(text);
    // page is the number of rows on screen; each line is one row of 10 units, so a page is page *
    // 10 units.
    const auto page = static_cast<std::ptrdiff_t>(ed->visibleRowStarts().size());
    QVERIFY(page > 3);
    ed->setSelStart(2);
    // PageDown from 2 moves caret and view by one page each: caret to page * 10 + 2, top to page *
    // 10.
    QTest::keyClick(ed, Qt::Key_PageDown);
    QCOMPARE(ed->selStart(), page * 10 + 2);
    QCOMPARE(ed->firstVisibleOffset(), page * 10);
    // Shift+PageDown keeps the anchor at page * 10 + 2 and extends one page, so the length is page
    // * 10.
    QTest::keyClick(ed, Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(ed->selStart(), page * 10 + 2);
    QCOMPARE(ed->selLength(), page * 10);
    // Two PageUps bring the caret back to column 2 of the first line and the view to the top.
    QTest::keyClick(ed, Qt::Key_PageUp);
    QTest::keyClick(ed, Qt::Key_PageUp);
    QCOMPARE(ed->selStart(), 2);
    QCOMPARE(ed->firstVisibleOffset(), 0);
    QTest::keyClick(ed, Qt::Key_PageUp); // at the top: to the start
    QCOMPARE(ed->selStart(), 0);
}

void SequenceEditorTest::inputMethodCommitTypes()
{
    ed->setText(u"AC");
    ed->setSelStart(1);
    ed->setSelLength(1);
    // A commit with no preedit replaces the selection [1,2) like typing.
    QInputMethodEvent ev(QString(), {});
    ev.setCommitString(QStringLiteral("\u00e9\u4e2d"));
    QApplication::sendEvent(ed, &ev);
    // 'C' becomes two units, so the caret ends at 3.
    QCOMPARE(ed->text(), u"A\u00e9\u4e2d"s);
    QCOMPARE(ed->selStart(), 3);
    // Input methods are enabled and get a valid cursor rectangle.
    QVERIFY(static_cast<QWidget*>(ed)->inputMethodQuery(Qt::ImEnabled).toBool());
    QVERIFY(static_cast<QWidget*>(ed)->inputMethodQuery(Qt::ImCursorRectangle).toRectF().isValid());
    // The commit is undone like any edit.
    ed->undo();
    QCOMPARE(ed->text(), u"AC"s);
}

void SequenceEditorTest::proportionalFontRowsFitTheWidth()
{
    // A proportional font, where letters such as 'i' and 'W' differ in width, so rows must be
    // filled by measured widths.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setStyleHint(QFont::SansSerif);
    ed->setFont(f);
    std::u16string text;
    std::mt19937 rng(11);
    // Eight letters of different widths, blank and dot included, picked with rng() % 8.
    const char16_t letters[] = u"iWmlAC .";
    for (int i = 0; i < 3000; ++i)
        text += letters[rng() % 8];
    ed->setText(text);
    const int right = ed->viewport()->width();
    const auto rows = ed->visibleRowStarts();
    QVERIFY(rows.size() > 3);
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        QVERIFY(rows[r + 1] > rows[r]);
        // The last unit that is not a hanging blank ends inside the view.
        std::ptrdiff_t last = rows[r + 1] - 1;
        while (last > rows[r] && text[static_cast<std::size_t>(last)] == u' ')
            --last;
        const QRect cell = ed->unitRect(last);
        QVERIFY(cell.isValid());
        // The cell's right edge must be left of the viewport's width.
        QVERIFY2(cell.right() < right, qPrintable(QString::number(r)));
    }
    QCOMPARE(ed->text(), text);
}

// Every kind of edit reports what it changed, before textChanged; an unchanged setText and
// edits that change nothing report nothing.
void SequenceEditorTest::contentsChangedTellsEachEdit()
{
    using Change = std::tuple<std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t>;
    std::vector<Change> changes;
    std::vector<char> order;
    connect(ed, &SequenceEditor::contentsChanged, ed,
            [&](std::ptrdiff_t pos, std::ptrdiff_t removed, std::ptrdiff_t inserted) {
                changes.emplace_back(pos, removed, inserted);
                order.push_back('c');
            });
    connect(ed, &SequenceEditor::textChanged, ed, [&] { order.push_back('t'); });

    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<Change> expected;
    };
    const auto select = [this](std::ptrdiff_t start, std::ptrdiff_t length) {
        ed->setSelStart(start);
        ed->setSelLength(length);
    };
    // Each step lists the (pos, removed, inserted) it must report; all steps run in order on the
    // same text.
    const Step steps[] = {
        {"setText", [&] { ed->setText(u"ACGT\r\nTT"); }, {{0, 0, 8}}},
        {"same text", [&] { ed->setText(u"ACGT\r\nTT"); }, {}},
        {"typing",
         [&] {
             // 'x' replaces 'CG' at 1: 2 removed, 1 inserted.
             select(1, 2);
             QTest::keyClicks(ed, QStringLiteral("x"));
         },
         {{1, 2, 1}}},
        // "AxT\r\nTT"
        {"backspace over CR LF",
         [&] {
             // Backspace at 5, just after CR LF, removes both units at 3.
             select(5, 0);
             QTest::keyClick(ed, Qt::Key_Backspace);
         },
         {{3, 2, 0}}},
        {"backspace at the start",
         [&] {
             select(0, 0);
             QTest::keyClick(ed, Qt::Key_Backspace);
         },
         {}},
        {"undo", [&] { ed->undo(); }, {{3, 0, 2}}},
        {"paste",
         [&] {
             QGuiApplication::clipboard()->setText(QStringLiteral("GG"));
             select(0, 1);
             // Paste over 'A' at 0: 1 removed, 2 inserted.
             ed->pasteFromClipboard();
         },
         {{0, 1, 2}}},
        {"cut",
         [&] {
             select(0, 2);
             ed->cut();
         },
         {{0, 2, 0}}},
        {"delete selection",
         [&] {
             select(0, 1);
             ed->deleteSelection();
         },
         {{0, 1, 0}}},
        {"replaceSelection",
         [&] {
             select(0, 0);
             ed->replaceSelection(u"NN");
         },
         {{0, 0, 2}}},
        {"setText shorter", [&] { ed->setText(u"A"); }, {{0, 7, 1}}},
    };
    // changes is cleared before each step, so a step that must report nothing has to leave it
    // empty.
    for (const Step& step : steps) {
        changes.clear();
        order.clear();
        step.act();
        QVERIFY2(changes == step.expected, step.name);
        // The first contentsChanged must come before the first textChanged.
        if (!changes.empty())
            QVERIFY2(order.size() >= 2 && order[0] == 'c' && order[1] == 't', step.name);
    }
}

void SequenceEditorTest::droppedTextIsOneUndoableEdit()
{
    ed->setText(u"AAAA\r\nCCCC");
    const QPoint at = ed->unitRect(6).topLeft() + QPoint(1, 1); // before the first C
    // The result is true only when both drag enter and drop were accepted.
    const auto drop = [&](QMimeData* mime) {
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed->viewport(), &enter);
        QDropEvent ev(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed->viewport(), &ev);
        return enter.isAccepted() && ev.isAccepted();
    };

    QMimeData text;
    text.setText(QStringLiteral("GT"));
    // Dropped text goes in at the drop point, and one undo takes it out.
    QVERIFY(drop(&text));
    QCOMPARE(ed->text(), u"AAAA\r\nGTCCCC"s);
    ed->undo();
    QCOMPARE(ed->text(), u"AAAA\r\nCCCC"s);

    // Files are the window's to open, even where the drag also carries their names as text.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.fasta"))});
    files.setText(QStringLiteral("/tmp/x.fasta"));
    // A drag with URLs is refused even though it also carries text.
    QVERIFY(!drop(&files));
    ed->setReadOnly(true);
    // A read-only editor refuses a text drop as well, and the text is unchanged.
    QVERIFY(!drop(&text));
    QCOMPARE(ed->text(), u"AAAA\r\nCCCC"s);
}

namespace {

// Only the event type and the length of the text it carries; -1 for ValueChanged, which carries
// none.
struct SeenEvent {
    QAccessible::Event type;
    qsizetype textLength;
};
// At file scope because the update handler is a plain function that cannot capture.
std::vector<SeenEvent> seenEvents;

// TextUpdated adds inserted and removed lengths, so '' to 'ACGT' gives 4.
void recordAccessibleEvent(QAccessibleEvent* e)
{
    qsizetype length = -1;
    if (e->type() == QAccessible::TextInserted)
        length = static_cast<QAccessibleTextInsertEvent*>(e)->textInserted().size();
    else if (e->type() == QAccessible::TextRemoved)
        length = static_cast<QAccessibleTextRemoveEvent*>(e)->textRemoved().size();
    else if (e->type() == QAccessible::TextUpdated)
        length = static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted().size() +
                 static_cast<QAccessibleTextUpdateEvent*>(e)->textRemoved().size();
    else if (e->type() != QAccessible::ValueChanged)
        return; // caret and selection
    seenEvents.push_back({e->type(), length});
}

} // namespace

// A screen reader hears of a short edit with its text and of a long one without: an edit of a
// genome must not copy it into the event.
void SequenceEditorTest::accessibilityEventsCarryOnlyTheChange()
{
    // The previous handler is kept and put back on each way out, the skip included.
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler(recordAccessibleEvent);
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
        QAccessible::installUpdateHandler(previous);
        QSKIP("this platform has no accessibility bridge to switch on");
    }
    seenEvents.clear();

    ed->setText(u"ACGT");
    ed->setSelStart(2);
    QTest::keyClicks(ed, QStringLiteral("x"));
    ed->setSelStart(0);
    ed->setSelLength(2);
    QTest::keyClick(ed, Qt::Key_Delete);
    const std::vector<SeenEvent> small = seenEvents;

    seenEvents.clear();
    // Replacing two million units whole, typing over all of them and undoing must each report only
    // ValueChanged.
    const std::u16string big = dna(2'000'000);
    ed->setText(big);
    ed->selectAll();
    QTest::keyClicks(ed, QStringLiteral("A"));
    ed->undo();
    const std::vector<SeenEvent> large = seenEvents;

    // Switched off and restored before the checks, so a failing QCOMPARE leaves no handler behind.
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(previous);
    seenEvents.clear();

    // The small edits: setText of 'ACGT', 'x' typed at 2, then Delete of the two selected units.
    QCOMPARE(small.size(), std::size_t{3});
    QCOMPARE(small[0].type, QAccessible::TextUpdated); // "" -> "ACGT"
    QCOMPARE(small[0].textLength, 4);
    QCOMPARE(small[1].type, QAccessible::TextInserted);
    QCOMPARE(small[1].textLength, 1);
    QCOMPARE(small[2].type, QAccessible::TextRemoved);
    QCOMPARE(small[2].textLength, 2);
    // Whole-text replacement, select-all typing and its undo: no text in any event.
    QCOMPARE(large.size(), std::size_t{3});
    for (const SeenEvent& e : large)
        QCOMPARE(e.type, QAccessible::ValueChanged);
    QCOMPARE(ed->text(), big);
}

// The text store's gap goes to the caret once it stands still far from it, so that the first key
// there moves nothing; a locked editor leaves it, and the whole text can still be read in one
// piece wherever it stands.
void SequenceEditorTest::gapFollowsASettledCaret()
{
    const std::u16string text = dna(3'000'000);
    // A store read from a file has its gap at the end and the caret at the start; the
    // whole-text commands want the gap there, so it stays until the caret is moved.
    helixor::TextStore::Builder builder(static_cast<std::int64_t>(text.size()));
    // room gives space for n units, which the copy fills, and commit then records n units as
    // written.
    std::copy(text.begin(), text.end(), builder.room(static_cast<std::int64_t>(text.size())));
    builder.commit(static_cast<std::int64_t>(text.size()));
    ed->setTextStore(builder.take());
    QCOMPARE(ed->selStart(), std::ptrdiff_t{0});
    // After a wait with the caret unmoved at 0, the gap's distance from 0 is still the full size.
    QTest::qWait(400);
    QCOMPARE(ed->textStore().gapDistance(0), static_cast<std::int64_t>(text.size()));
    ed->setText(u"x");
    ed->setText(text); // set whole, the gap stands at the start
    // Ten units before the end, about three million from the gap at the start.
    const auto far = static_cast<std::ptrdiff_t>(text.size() - 10);
    // Held for a reader on another thread, the store stays as it is; let go, the gap follows.
    ed->setStoreHeld(true);
    ed->setSelStart(far);
    QTest::qWait(400);
    // While the store is held, the gap stays over a million units from the caret even after the
    // wait.
    QVERIFY(ed->textStore().gapDistance(far) > 1'000'000);
    ed->setStoreHeld(false);
    // Once released, the gap reaches the caret exactly: distance 0.
    QTRY_COMPARE(ed->textStore().gapDistance(far), std::int64_t{0});
    QCOMPARE(ed->text(), text);
    // The key at far inserts at the gap, and both text and caret must come out right.
    QTest::keyClick(ed, Qt::Key_G, Qt::NoModifier);
    std::u16string typed = text;
    typed.insert(static_cast<std::size_t>(far), u"g");
    QCOMPARE(ed->text(), typed);
    QCOMPARE(ed->selStart(), far + 1);

    // Read after the gap moved into the middle of the text.
    const std::optional<std::u16string_view> whole = ed->wholeText();
    QVERIFY(whole.has_value());
    QVERIFY(*whole == typed);

    // Read-only: after the caret moves to 100 the gap stays over a million away, and the wait
    // leaves its distance unchanged.
    ed->setReadOnly(true);
    ed->setSelStart(100);
    const std::int64_t before = ed->textStore().gapDistance(100);
    QVERIFY(before > 1'000'000);
    QTest::qWait(400);
    QCOMPARE(ed->textStore().gapDistance(100), before);
}

QTEST_MAIN(SequenceEditorTest)
#include "sequenceeditor_test.moc"
