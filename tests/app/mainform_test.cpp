/*
 * Checks the main window through its widgets: the designed layout and resizing, tab order, menu
 * captions, the text commands behind buttons and shortcuts, Undo, Cut, Copy and Paste, Select All,
 * the -cb switch, Find, Primer Check, Translate, About and Exit. init builds a fresh MainForm with
 * an empty clipboard and the editor focused, and cleanup destroys it, so no slot sees another's
 * state. Keys go through press to the window or straight to a widget, selections are set with
 * select, and openEditMenu opens and hides the Edit menu so its entries are brought up to date
 * before their enabled state is read. Modal windows are caught with ModalWatcher and messageOf
 * from the test support.
 */
#include "app/infobox.h"
#include "app/mainform.h"
#include "controls/finddialog.h"
#include "controls/sequenceeditor.h"
#include "tests/support/modalwatcher.h"
#include "translate/translateform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using testsupport::messageOf;
using testsupport::MessageSeen;
using testsupport::ModalWatcher;

// Converts the editor's UTF-16 text so QCOMPARE can show it.
QString u16(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

// Separators are left out so the lists compare only the entries; the & in each caption marks its
// access key.
QStringList captions(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            result << action->text();
    return result;
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainForm> form;
    SequenceEditor* editor() const { return form->mlSequence; }

    // Sends the key to the window itself, with Ctrl unless other modifiers are given.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(form.get(), key, modifiers);
    }
    void setText(const QString& text) { editor()->setPlainText(text); }
    QString text() const { return editor()->plainText(); }
    // Start first, then length; offsets count UTF-16 units with CR and LF one each, so in >h CR LF
    // ACGT offset 5 is C.
    void select(std::ptrdiff_t start, std::ptrdiff_t length)
    {
        editor()->setSelStart(start);
        editor()->setSelLength(length);
    }
    // Opens the Edit menu and closes it again, which brings its entries up to date.
    void openEditMenu()
    {
        // Popped up at a point inside the window; QTRY waits because showing and hiding go through
        // the event loop.
        form->mEdit->popup(form->mapToGlobal(QPoint(40, 20)));
        QTRY_VERIFY(form->mEdit->isVisible());
        form->mEdit->hide();
        QTRY_VERIFY(!form->mEdit->isVisible());
    }

private slots:
    void init()
    {
        // Cleared so text copied by an earlier slot cannot turn up in Paste or -cb checks.
        QGuiApplication::clipboard()->clear();
        form = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Each slot starts with the focus in the editor, so typed keys go there.
        QCOMPARE(QApplication::focusWidget(), editor());
    }
    void cleanup() { form.reset(); }

    void windowAsDesigned()
    {
        QCOMPARE(form->objectName(), QStringLiteral("MainForm"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Helixor"));
        // The designed sizes in pixels: a row of buttons under the editor, with Clear alone below
        // them.
        QCOMPARE(form->centralWidget()->size(), QSize(589, 447));
        QCOMPARE(editor()->geometry(), QRect(16, 32, 565, 341));
        QCOMPARE(form->btCleanup->geometry(), QRect(16, 382, 104, 25));
        QCOMPARE(form->btPrimerCheck->geometry(), QRect(472, 382, 104, 25));
        QCOMPARE(form->btClear->geometry(), QRect(244, 414, 104, 25));
        QVERIFY(form->btReverse->font().bold());
        QCOMPARE(editor()->font().pixelSize(), 13);
    }

    // The editor grows with the window, the buttons keep to its bottom-left corner, and the
    // window stops shrinking at its minimum.
    void resizing()
    {
        form->resize(900, 700);
        QTRY_COMPARE(form->width(), 900);
        const QSize client = form->centralWidget()->size();
        // At 900 by 700 the editor keeps 16 pixels left and 8 right and leaves 106 pixels of
        // height for its top offset and the buttons; at the designed height of 447 the button
        // formulas give 382 and 414, the designed rows.
        QCOMPARE(editor()->geometry(), QRect(16, 32, client.width() - 24, client.height() - 106));
        QCOMPARE(form->btCleanup->geometry(), QRect(16, client.height() - 65, 104, 25));
        QCOMPARE(form->btClear->geometry(), QRect(244, client.height() - 33, 104, 25));

        form->resize(100, 100);
        // Shrunk far below, the window stops at its minimum size, which is checked only within
        // ranges.
        QTRY_COMPARE(form->size(), form->minimumSize());
        QVERIFY(form->minimumWidth() >= 560 && form->minimumWidth() <= 590);
        QVERIFY(form->minimumHeight() >= 200 && form->minimumHeight() <= 300);
    }

    void tabOrder()
    {
        const QStringList expected{
            QStringLiteral("btCleanup"),     QStringLiteral("btComplement"),
            QStringLiteral("btCopy"),        QStringLiteral("btTranslate"),
            QStringLiteral("btPrimerCheck"), QStringLiteral("btProteinCleanup"),
            QStringLiteral("btReverse"),     QStringLiteral("btClear"),
            QStringLiteral("mlSequence")};
        QStringList seen;
        // From the editor, nine Tabs visit the eight buttons in order and come back to the editor.
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, expected);
        QCOMPARE(text(), QString()); // Tab moved on, it typed nothing
    }

    void enterInsertsLineBreak()
    {
        QTest::keyClicks(editor(), QStringLiteral("AC"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), QStringLiteral("GT"));
        // Return inserts CR LF, the break the editor uses throughout.
        QCOMPARE(text(), QStringLiteral("AC\r\nGT"));
    }

    void accessKeys()
    {
        QCOMPARE(captions(form->menuBar()->actions()),
                 (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                              QStringLiteral("&Tools"), QStringLiteral("&Help")}));
        QCOMPARE(captions(form->mFile->actions()),
                 (QStringList{QStringLiteral("&New"), QStringLiteral("&Open..."),
                              QStringLiteral("&Save"), QStringLiteral("S&ave As..."),
                              QStringLiteral("E&xit")}));
        QCOMPARE(captions(form->mEdit->actions()),
                 (QStringList{QStringLiteral("&Undo"), QStringLiteral("&Cut"),
                              QStringLiteral("C&opy"), QStringLiteral("&Paste"),
                              QStringLiteral("Select &All"), QStringLiteral("&Find...")}));
        QCOMPARE(
            captions(form->mTools->actions()),
            (QStringList{QStringLiteral("&Upper Case"), QStringLiteral("&Lower Case"),
                         QStringLiteral("&Invert Case"), QStringLiteral("&Replace T with U"),
                         QStringLiteral("R&eplace U with T"), QStringLiteral("Re&verse Complement"),
                         QStringLiteral("Re&striction Sites..."), QStringLiteral("&ORF Map..."),
                         QStringLiteral("&Primer Analysis...")}));
        QCOMPARE(captions(form->mHelp->actions()), QStringList{QStringLiteral("&About")});
        // Opening a menu assigns them again; nothing changes and the shortcuts stay.
        openEditMenu();
        // After the menu opened, Copy keeps its access key and Cut still has Ctrl+X.
        QCOMPARE(form->mCopy->text(), QStringLiteral("C&opy"));
        QCOMPARE(form->mCut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    }

    // The Overview's request: paste a header line and bases, then Complement.
    void typicalRequest()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral(">seq1\r\nACGTTGCA"));
        press(Qt::Key_V);
        QCOMPARE(text(), QStringLiteral(">seq1\r\nACGTTGCA"));
        // Complement keeps the header and complements the bases letter by letter.
        QTest::mouseClick(form->btComplement, Qt::LeftButton);
        QCOMPARE(text(), QStringLiteral(">seq1\r\nTGCAACGT"));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("button"); // a button's name, or empty for the shortcut
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("after");

        // An empty key sequence marks rows driven by a button, an empty name rows driven by a
        // shortcut.
        const QKeySequence none;
        const QString noButton;
        // DNA Clean Up drops the header line, digits, spaces, - and *, and keeps the letters with
        // their case, N, R and Y included.
        QTest::newRow("DNA Clean Up drops the header")
            << QStringLiteral(">h\r\n  1 acgt NNRY-*\r\n61 ugca") << 0 << 0
            << QStringLiteral("btCleanup") << none << QStringLiteral("acgtNNRYugca");
        // Protein Clean Up keeps M, B, X and -, and drops J, O, *, the digit, the space and the
        // header.
        QTest::newRow("Protein Clean Up")
            << QStringLiteral(">h\r\nMJO*-B1 X") << 0 << 0 << QStringLiteral("btProteinCleanup")
            << none << QStringLiteral("M-BX");
        // U and u turn into A and a just as T and t do; case is kept.
        QTest::newRow("Complement keeps the header")
            << QStringLiteral(">h\r\nACGTUacgtu") << 0 << 0 << QStringLiteral("btComplement")
            << none << QStringLiteral(">h\r\nTGCAAtgcaa");
        // Complement acts on the whole text even with offsets 1 and 2 selected.
        QTest::newRow("Complement ignores the selection")
            << QStringLiteral("AACC") << 1 << 2 << QStringLiteral("btComplement") << none
            << QStringLiteral("TTGG");
        // Reverse turns the order of the body round and leaves the header first.
        QTest::newRow("Reverse") << QStringLiteral(">h\r\nA\r\nB\r\nC") << 0 << 0
                                 << QStringLiteral("btReverse") << none
                                 << QStringLiteral(">h\r\nC\r\nB\r\nA");
        QTest::newRow("Clear") << QStringLiteral("ACGT") << 1 << 1 << QStringLiteral("btClear")
                               << none << QString();
        QTest::newRow("Ctrl+N New") << QStringLiteral("ACGT") << 0 << 0 << noButton
                                    << QKeySequence(Qt::CTRL | Qt::Key_N) << QString();
        QTest::newRow("Ctrl+U Upper Case")
            << QStringLiteral(">h\r\nacgt") << 0 << 0 << noButton
            << QKeySequence(Qt::CTRL | Qt::Key_U) << QStringLiteral(">h\r\nACGT");
        // Upper Case acts only on the selection when there is one: offsets 2 to 5.
        QTest::newRow("Ctrl+U on a selection")
            << QStringLiteral("aaacgtaa") << 2 << 4 << noButton
            << QKeySequence(Qt::CTRL | Qt::Key_U) << QStringLiteral("aaACGTaa");
        QTest::newRow("Ctrl+L Lower Case")
            << QStringLiteral(">H\r\nACGT") << 0 << 0 << noButton
            << QKeySequence(Qt::CTRL | Qt::Key_L) << QStringLiteral(">H\r\nacgt");
        // Invert Case also swaps non-ASCII letters such as é and leaves - and 1 as they are.
        QTest::newRow("Ctrl+I Invert Case")
            << QStringLiteral("aBc-1\u00e9") << 0 << 0 << noButton
            << QKeySequence(Qt::CTRL | Qt::Key_I) << QStringLiteral("AbC-1\u00c9");
        // The header is left alone, so its T stays; both cases change in the body.
        QTest::newRow("Ctrl+Alt+U Replace T with U")
            << QStringLiteral(">hT\r\ntTAc") << 0 << 0 << noButton
            << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U) << QStringLiteral(">hT\r\nuUAc");
        QTest::newRow("Ctrl+Alt+T Replace U with T")
            << QStringLiteral("uUAc") << 0 << 0 << noButton
            << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T) << QStringLiteral("tTAc");
        // The body AACGTu, in lines of 4 and 2, read backwards is uTGCAA, complemented aACGTT, set
        // back in lines of 2 and 4; the selection is ignored.
        QTest::newRow("Ctrl+R Reverse Complement keeps the header")
            << QStringLiteral(">h\r\nAACG\r\nTu") << 1 << 2 << noButton
            << QKeySequence(Qt::CTRL | Qt::Key_R) << QStringLiteral(">h\r\naA\r\nCGTT");
        // A header followed only by a break comes out unchanged.
        QTest::newRow("a header alone is left alone")
            << QStringLiteral(">only\r\n") << 0 << 0 << QStringLiteral("btCleanup") << none
            << QStringLiteral(">only\r\n");
    }

    void commands()
    {
        QFETCH(QString, before);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, button);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, after);

        setText(before);
        select(selStart, selLength);
        if (!button.isEmpty()) {
            // Buttons are found by object name, so a renamed button fails the row here.
            auto* target = form->findChild<QPushButton*>(button);
            QVERIFY(target != nullptr);
            QTest::mouseClick(target, Qt::LeftButton);
        } else {
            // As the platform delivers a key: to the focus widget, from where it travels up.
            const QKeyCombination key = shortcut[0];
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        }
        QCOMPARE(text(), after);
    }

    void newAndClearFocusTheEditor()
    {
        setText(QStringLiteral("ACGT"));
        QTest::mouseClick(form->btClear, Qt::LeftButton);
        QCOMPARE(text(), QString());
        // After Clear the focus is back in the editor and Undo has nothing left to undo.
        QCOMPARE(QApplication::focusWidget(), editor());
        openEditMenu();
        QVERIFY(!form->mUndo->isEnabled());
    }

    // Undo follows the editor's one level of undo, and a command leaves nothing to undo.
    void undo()
    {
        QTest::keyClicks(editor(), QStringLiteral("acgt"));
        openEditMenu();
        // Typing enables Undo; the Complement command then leaves nothing to undo.
        QVERIFY(form->mUndo->isEnabled());
        QTest::mouseClick(form->btComplement, Qt::LeftButton);
        QCOMPARE(text(), QStringLiteral("tgca"));
        openEditMenu();
        QVERIFY(!form->mUndo->isEnabled());
        editor()->setFocus();
        press(Qt::Key_Z); // nothing to undo: nothing happens, and the editor does not undo either
        QCOMPARE(text(), QStringLiteral("tgca"));

        // The entry's state is stale (greyed) when the user types; Ctrl+Z refreshes it first.
        QTest::keyClicks(editor(), QStringLiteral("x"));
        QCOMPARE(text(), QStringLiteral("xtgca"));
        // Typing does not update the entry; it stays greyed until the menu or Ctrl+Z refreshes it.
        QVERIFY(!form->mUndo->isEnabled());
        press(Qt::Key_Z);
        QCOMPARE(text(), QStringLiteral("tgca"));
        press(Qt::Key_Z); // one level: a second Undo reverses the first
        QCOMPARE(text(), QStringLiteral("xtgca"));
    }

    void copy_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("clipboard");

        // Offsets 5 and 6 hold C and G of ACGT, after the four units of the header line.
        QTest::newRow("selection")
            << QStringLiteral(">h\r\nACGT") << 5 << 2 << QStringLiteral("CG");
        QTest::newRow("no selection: the whole text")
            << QStringLiteral(">h\r\nACGT") << 6 << 0 << QStringLiteral(">h\r\nACGT");
        // An empty editor copies nothing, so the clipboard keeps what it held.
        QTest::newRow("empty editor: clipboard unchanged")
            << QString() << 0 << 0 << QStringLiteral("before");
    }

    void copy()
    {
        QFETCH(QString, content);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, clipboard);

        // Each row runs once with Ctrl+C and once with the Copy button; neither may change the
        // text or the selection.
        for (const bool byButton : {false, true}) {
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            setText(content);
            select(selStart, selLength);
            if (byButton)
                QTest::mouseClick(form->btCopy, Qt::LeftButton);
            else
                press(Qt::Key_C);
            QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
            QCOMPARE(editor()->selStart(), selStart);
            QCOMPARE(editor()->selLength(), selLength);
            QCOMPARE(text(), content);
        }
    }

    void cutAndPasteFollowTheEditor()
    {
        setText(QStringLiteral("AACCGG"));
        QGuiApplication::clipboard()->setText(QStringLiteral("TT"));
        openEditMenu();
        // Cut is greyed with nothing selected; Paste is enabled because the clipboard holds text.
        QVERIFY(!form->mCut->isEnabled()); // nothing selected
        QVERIFY(form->mPaste->isEnabled());

        // Selected after the menu was last opened: Ctrl+X refreshes the state and cuts.
        select(2, 2);
        // Cutting CC leaves the caret at offset 2, where Ctrl+V puts the same two bases back.
        press(Qt::Key_X);
        QCOMPARE(text(), QStringLiteral("AAGG"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CC"));
        press(Qt::Key_V);
        QCOMPARE(text(), QStringLiteral("AACCGG"));

        // Ctrl+X with nothing selected does nothing at all, also when the editor gets the key.
        QGuiApplication::clipboard()->setText(QStringLiteral("TT"));
        select(1, 0);
        press(Qt::Key_X);
        // Sent to the editor directly as well, so its own Ctrl+X handling is shown to do nothing
        // either.
        QTest::keyClick(editor(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("AACCGG"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("TT"));

        // An empty clipboard greys Paste.
        QGuiApplication::clipboard()->clear();
        openEditMenu();
        QVERIFY(!form->mPaste->isEnabled());

        // A read-only editor can be neither cut nor pasted into.
        editor()->setReadOnly(true);
        QGuiApplication::clipboard()->setText(QStringLiteral("TT"));
        select(0, 2);
        openEditMenu();
        QVERIFY(!form->mCut->isEnabled());
        QVERIFY(!form->mPaste->isEnabled());
        press(Qt::Key_V);
        press(Qt::Key_X);
        QCOMPARE(text(), QStringLiteral("AACCGG"));
    }

    // Opening a menu from the keyboard takes the focus into the menu bar while the menu is
    // open; its entries still follow the editor.
    void editMenuFromTheKeyboard()
    {
        setText(QStringLiteral("ACGT"));
        select(1, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("TT"));
        // With the Windows style's Alt navigation, which takes the focus into the menu bar.
        std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(windows != nullptr);
        form->menuBar()->setStyle(windows.get());
        QTest::keyClick(form.get(), Qt::Key_Alt, Qt::AltModifier); // Alt alone, then E
        QTRY_COMPARE(QApplication::focusWidget(), form->menuBar());
        QTest::keyClick(form->menuBar(), Qt::Key_E);
        QTRY_VERIFY(form->mEdit->isVisible());
        // While the menu bar holds the focus, Cut and Paste still follow the editor's selection
        // and the clipboard.
        QVERIFY(form->mCut->isEnabled());
        QVERIFY(form->mPaste->isEnabled());
        QTest::keyClick(form->mEdit, Qt::Key_C); // the access key of Cut
        QTRY_VERIFY(!form->mEdit->isVisible());
        // Cut took offsets 1 and 2, C and G, out of ACGT.
        QCOMPARE(text(), QStringLiteral("AT"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CG"));
        // QWidget::setStyle does not take ownership, so the style is taken off the menu bar before
        // the unique_ptr deletes it at the end of the slot.
        form->menuBar()->setStyle(nullptr);
    }

    void focusOnAButton()
    {
        setText(QStringLiteral("ACGT"));
        select(1, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("TT"));
        form->btReverse->setFocus();
        QCOMPARE(QApplication::focusWidget(), form->btReverse);

        // With a button focused, Cut and Paste are greyed and their shortcuts change nothing.
        openEditMenu();
        QVERIFY(!form->mCut->isEnabled());
        QVERIFY(!form->mPaste->isEnabled());
        press(Qt::Key_X);
        press(Qt::Key_V);
        QCOMPARE(text(), QStringLiteral("ACGT"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("TT"));

        // Copy still copies from the editor.
        press(Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CG"));
        select(0, 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("TT"));
        // With no selection the button copies the whole text, and clicking it moves the focus to
        // the button.
        QTest::mouseClick(form->btCopy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ACGT"));
        QCOMPARE(QApplication::focusWidget(), form->btCopy);

        // Back in the editor, Paste works again.
        editor()->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("TT"));
        select(4, 0);
        press(Qt::Key_V);
        QCOMPARE(text(), QStringLiteral("ACGTTT"));
    }

    void selectAll()
    {
        press(Qt::Key_A); // empty editor: nothing
        QCOMPARE(editor()->selLength(), 0);
        setText(QStringLiteral(">h\r\nAC"));
        select(3, 0);
        press(Qt::Key_A);
        QCOMPARE(editor()->selStart(), 0);
        // CR and LF each count, so >h CR LF AC is six units long.
        QCOMPARE(editor()->selLength(), 6);
    }

    void clipboardSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");

        const QString program = QStringLiteral("helixor");
        const QString text = QStringLiteral(">c\r\nACGT");
        // Only -cb, exactly and as the first argument, pastes; -CB, -cbx or -cb after another
        // argument leave the editor empty, as does -cb with an empty clipboard.
        QTest::newRow("-cb first") << QStringList{program, QStringLiteral("-cb")} << text << text;
        QTest::newRow("-CB") << QStringList{program, QStringLiteral("-CB")} << text << QString();
        QTest::newRow("-cb later")
            << QStringList{program, QStringLiteral("x"), QStringLiteral("-cb")} << text
            << QString();
        QTest::newRow("-cbx") << QStringList{program, QStringLiteral("-cbx")} << text << QString();
        QTest::newRow("no arguments") << QStringList{program} << text << QString();
        QTest::newRow("-cb, empty clipboard")
            << QStringList{program, QStringLiteral("-cb")} << QString() << QString();
    }

    void clipboardSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);

        // An empty clipboard column means the clipboard is cleared.
        if (clipboard.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(clipboard);
        // The window is never shown and the text is read right after construction, so the paste
        // has to happen in the constructor.
        MainForm started(arguments);
        QCOMPARE(started.mlSequence->plainText(), expected);
    }

    void find()
    {
        setText(QStringLiteral("ACGTACGT"));
        select(0, 0);
        // Sets the pattern, presses Find Next and returns the resulting selection as start and
        // length.
        const auto findNext = [this](const QString& pattern) {
            form->FindDialog->setFindText(pattern);
            QTest::mouseClick(form->FindDialog->findNextButton(), Qt::LeftButton);
            return std::make_pair(int(editor()->selStart()), int(editor()->selLength()));
        };
        using Hit = std::pair<int, int>;

        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form->FindDialog->isVisible());
        // LastCursorPos is -1 before any search.
        QCOMPARE(form->findState().LastCursorPos, -1);
        QCOMPARE(findNext(QStringLiteral("cg")), Hit(1, 2));
        // After a hit the focus goes back to the editor.
        QTRY_COMPARE(QApplication::focusWidget(), editor());
        QCOMPARE(findNext(QStringLiteral("cg")), Hit(5, 2));
        // No match follows the hit at 5, so the search starts over from the front; case does not
        // matter.
        QCOMPARE(findNext(QStringLiteral("CG")), Hit(1, 2)); // wraps silently, any case

        select(4, 0); // the user moves the caret: the search goes on from there
        QCOMPARE(findNext(QStringLiteral("cg")), Hit(5, 2));

        // messageOf runs the action and returns the caption and text of the message box it brings
        // up.
        const MessageSeen miss = messageOf([&] { findNext(QStringLiteral("gg")); });
        QCOMPARE(miss.caption, QStringLiteral("Find Error"));
        QCOMPARE(miss.text, QStringLiteral("Searchstring not found."));
        QCOMPARE(editor()->selStart(), 5); // a miss changes nothing
        QCOMPARE(editor()->selLength(), 2);
        // An empty pattern is reported under the same caption.
        QCOMPARE(messageOf([&] { findNext(QString()); }).caption, QStringLiteral("Find Error"));

        // Overlapping hits, then the wrap.
        setText(QStringLiteral("AAAA"));
        select(0, 0);
        form->mFindClick();
        // Hits may overlap: 0, 1 and 2, then back to 0, since fewer than two letters follow offset
        // 2.
        QCOMPARE(findNext(QStringLiteral("aa")), Hit(0, 2));
        QCOMPARE(findNext(QStringLiteral("aa")), Hit(1, 2));
        QCOMPARE(findNext(QStringLiteral("aa")), Hit(2, 2));
        QCOMPARE(findNext(QStringLiteral("aa")), Hit(0, 2));
        form->FindDialog->close();
    }

    // The test's main sets a comma as the decimal separator of the regional settings.
    void primerCheck()
    {
        // Length 6 includes the two N, G/C is 2 of 6 shown with a comma, and N is not among the A,
        // C, G and T counts.
        setText(QStringLiteral(">p1\r\nAGCTNN"));
        const MessageSeen report = messageOf([this] { form->btPrimerCheck->click(); });
        QCOMPARE(report.caption, QStringLiteral("Primer Check"));
        QCOMPARE(report.text, QStringLiteral("Tm = 12 \u00b0C\r\n\r\nLength = 6\r\nG/C = 33,333 "
                                             "%\r\n\r\nA = 1, C = 1, G = 1, T = 1"));
        QCOMPARE(text(), QStringLiteral(">p1\r\nAGCTNN"));

        // No letters, or no body: no report at all.
        for (const QString& quiet : {QStringLiteral("12 34"), QStringLiteral(">p1\r\n")}) {
            setText(quiet);
            int shown = 0;
            {
                ModalWatcher watcher([&](QWidget* modal) {
                    ++shown;
                    modal->close();
                });
                form->btPrimerCheck->click();
                // The 20 ms wait gives any message box time to appear before the watcher goes
                // away.
                QTest::qWait(20);
            }
            QCOMPARE(shown, 0);
        }
    }

    void translate()
    {
        setText(QStringLiteral(">t\r\nATGGCC"));
        QString handedOver;
        QPointer<QWidget> window;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* translation = qobject_cast<TranslateForm*>(modal);
            QVERIFY(translation != nullptr);
            // The translation window is a child of the main window.
            QCOMPARE(translation->parentWidget(), form.get());
            // Shown, the window has made its sequence of the body handed over.
            handedOver = u16(translation->DNA);
            window = translation;
            // reject closes it without touching the main window's text.
            translation->reject();
        });
        QTest::mouseClick(form->btTranslate, Qt::LeftButton);
        QCOMPARE(watcher.seen(), 1);
        QCOMPARE(handedOver, QStringLiteral("ATGGCC"));
        QVERIFY(window.isNull()); // destroyed when it closed
        QCOMPARE(text(), QStringLiteral(">t\r\nATGGCC"));
    }

    void about()
    {
        QPointer<QWidget> box;
        ModalWatcher watcher([&](QWidget* modal) {
            // The About box is recognised by its object name and its parent; Return closes it.
            QCOMPARE(modal->objectName(), QStringLiteral("Dlg_Infobox"));
            QCOMPARE(modal->parentWidget(), form.get());
            box = modal;
            QTest::keyClick(modal, Qt::Key_Return);
        });
        form->mAbout->trigger();
        QCOMPARE(watcher.seen(), 1);
        // The box is gone once it has closed.
        QVERIFY(box.isNull());
    }

    void exitClosesTheWindow()
    {
        form->mExit->trigger();
        // Exit hides the window.
        QVERIFY(!form->isVisible());
    }
};

int main(int argc, char** argv)
{
    // Primer Check reads the decimal separator from the regional settings: make it a comma.
    qputenv("LC_ALL", "de_DE.UTF-8");
    // Set before QApplication is built, so the locale is read with the comma already in place.
    QApplication app(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mainform_test.moc"
