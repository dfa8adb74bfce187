// The editor showing a computed text (setTextSource): it must look and move exactly as the same
// text given to setText, read only what it shows or is asked for, and never change the text.

#include "controls/sequenceeditor.h"

#include "sequence/textsource.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

Q_DECLARE_METATYPE(std::u16string)

namespace {

// A text source over a held string that counts the units read from it.
class StringSource final : public helixor::TextSource {
public:
    explicit StringSource(std::u16string text) : text_(std::move(text))
    {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == u'\n' ||
                (text_[i] == u'\r' && (i + 1 >= text_.size() || text_[i + 1] != u'\n')))
                starts_.push_back(static_cast<std::ptrdiff_t>(i + 1));
    }

    std::ptrdiff_t length() const override { return static_cast<std::ptrdiff_t>(text_.size()); }
    void read(std::ptrdiff_t start, std::ptrdiff_t count, char16_t* out) const override
    {
        if (start < 0 || count < 0 || start + count > length())
            qFatal("read outside the text");
        std::copy_n(text_.data() + start, count, out);
        unitsRead += count;
    }
    std::ptrdiff_t lineCount() const override
    {
        return static_cast<std::ptrdiff_t>(starts_.size());
    }
    std::ptrdiff_t lineStart(std::ptrdiff_t line) const override
    {
        return starts_.at(static_cast<std::size_t>(line));
    }
    std::ptrdiff_t lineAt(std::ptrdiff_t offset) const override
    {
        return std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1;
    }

    mutable std::ptrdiff_t unitsRead = 0;

private:
    std::u16string text_;
    std::vector<std::ptrdiff_t> starts_;
};

// Rows of a laid-out view: short CR LF lines with blanks, as the translation window shows.
std::u16string laidOutRows(int lines)
{
    std::u16string s;
    for (int i = 0; i < lines; ++i) {
        const std::u16string n = QString::number(i * 60 + 1).rightJustified(9).toStdU16String();
        s += n + u"  ACGTACGTAC GTACGTACGT ACGTACGTAC GTTGCAATGC ATGCCGTAGC TTAGCAGTCA\r\n";
        if (i % 3 == 2)
            s += u"\r\n";
    }
    return s;
}

std::unique_ptr<SequenceEditor> makeEditor()
{
    auto ed = std::make_unique<SequenceEditor>();
    ed->resize(400, 300);
    ed->show();
    return ed;
}

struct Step {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

class SequenceEditorSourceTest : public QObject {
    Q_OBJECT

private slots:
    void movesAndShowsAsTheHeldText_data();
    void movesAndShowsAsTheHeldText();
    void contentCannotChange();
    void readsOnlyWhatItShows();
    void screenReaderReadsThroughTheSource();
};

void SequenceEditorSourceTest::movesAndShowsAsTheHeldText_data()
{
    QTest::addColumn<std::u16string>("text");
    QTest::newRow("empty") << std::u16string();
    QTest::newRow("laid-out rows") << laidOutRows(40);
    QTest::newRow("many laid-out rows") << laidOutRows(9000);
    QTest::newRow("lone breaks, surrogates, NUL") << u"AC\rGT\n\xD83D\xDE00x\0y\r\n\xDC00 z\r"s;
    std::u16string blanks;
    for (int i = 0; i < 3000; ++i)
        blanks += u"ACGTAC GTTG\tCA ";
    QTest::newRow("long line with blanks and tabs") << blanks;
    QTest::newRow("long plain line") << std::u16string(20000, u'G') + u"\r\nAC";
}

// Every step a user takes gives the same caret, selection, rows on screen and scroll position
// as with the held text.
void SequenceEditorSourceTest::movesAndShowsAsTheHeldText()
{
    QFETCH(std::u16string, text);
    auto held = makeEditor();
    auto computed = makeEditor();
    QVERIFY(QTest::qWaitForWindowExposed(computed.get()));
    held->setText(text);
    computed->setTextSource(std::make_shared<StringSource>(text));
    QCOMPARE(computed->textLength(), held->textLength());
    QCOMPARE(computed->text(), text);

    auto same = [&](const char* where) {
        const QByteArray at(where);
        QVERIFY2(computed->selStart() == held->selStart(), at);
        QVERIFY2(computed->selLength() == held->selLength(), at);
        QVERIFY2(computed->selText() == held->selText(), at);
        QVERIFY2(computed->visibleRowStarts() == held->visibleRowStarts(), at);
        QVERIFY2(computed->caretRect() == held->caretRect(), at);
        QVERIFY2(computed->verticalScrollBar()->value() == held->verticalScrollBar()->value(), at);
        QVERIFY2(computed->verticalScrollBar()->maximum() == held->verticalScrollBar()->maximum(),
                 at);
    };
    same("after setting");

    const Step steps[] = {
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"End", Qt::Key_End, Qt::NoModifier},
        {"Right", Qt::Key_Right, Qt::NoModifier},
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier},
        {"Shift+PageDown", Qt::Key_PageDown, Qt::ShiftModifier},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
        {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier},
        {"Shift+Ctrl+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier},
        {"PageUp", Qt::Key_PageUp, Qt::NoModifier},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
    };
    for (const Step& s : steps) {
        QTest::keyClick(held.get(), static_cast<Qt::Key>(s.key), s.modifiers);
        QTest::keyClick(computed.get(), static_cast<Qt::Key>(s.key), s.modifiers);
        same(s.name);
    }

    // A found stretch in the middle is selected and scrolled into view, as the window's
    // searches do it.
    for (SequenceEditor* ed : {held.get(), computed.get()}) {
        ed->setSelStart(ed->textLength() * 2 / 3);
        ed->setSelLength(5);
    }
    same("selection set by the program");

    // Mouse: a click and a double click in the middle of the view.
    const QPoint point(150, 60);
    for (SequenceEditor* ed : {held.get(), computed.get()})
        QTest::mouseClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    same("click");
    for (SequenceEditor* ed : {held.get(), computed.get()})
        QTest::mouseDClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    same("double click");

    // The scroll bar dragged to the middle and to the end.
    for (int part : {2, 1}) {
        for (SequenceEditor* ed : {held.get(), computed.get()})
            ed->verticalScrollBar()->setValue(ed->verticalScrollBar()->maximum() / part);
        same(part == 2 ? "scroll bar in the middle" : "scroll bar at the end");
    }
    QCOMPARE(computed->textRange(3, 40), held->textRange(3, 40));
}

// Nothing a user or a program does changes a computed text; copying still works, and setText
// brings back an editable text. Entering tells the owner as setText does.
void SequenceEditorSourceTest::contentCannotChange()
{
    auto ed = makeEditor();
    QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
    ed->setShortcutMode(SequenceEditor::ShortcutMode::Standalone);
    ed->setFocus();
    QApplication::setActiveWindow(ed.get());
    ed->setText(u"ACGT");
    QSignalSpy contents(ed.get(), &SequenceEditor::contentsChanged);
    QSignalSpy changed(ed.get(), &SequenceEditor::textChanged);

    const std::u16string text = laidOutRows(30);
    ed->setTextSource(std::make_shared<StringSource>(text));
    QCOMPARE(contents.size(), 1);
    QCOMPARE(contents.at(0).at(1).value<std::ptrdiff_t>(), 4);
    QCOMPARE(contents.at(0).at(2).value<std::ptrdiff_t>(),
             static_cast<std::ptrdiff_t>(text.size()));
    QCOMPARE(changed.size(), 1);
    QVERIFY(!ed->canUndo());
    contents.clear();
    changed.clear();

    ed->setReadOnly(false); // the content still cannot change
    QGuiApplication::clipboard()->setText(QStringLiteral("TTTT"));
    ed->setSelStart(12);
    ed->setSelLength(4);
    QTest::keyClicks(ed.get(), QStringLiteral("x"));
    QTest::keyClick(ed.get(), Qt::Key_Backspace);
    QTest::keyClick(ed.get(), Qt::Key_Delete);
    QTest::keyClick(ed.get(), Qt::Key_Return);
    QTest::keyClick(ed.get(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(ed.get(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(ed.get(), Qt::Key_Z, Qt::ControlModifier);
    ed->cut();
    ed->deleteSelection();
    ed->pasteFromClipboard();
    ed->replaceSelection(u"program");
    ed->undo();
    QMimeData drop;
    drop.setText(QStringLiteral("GG"));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ed->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(ed->text(), text);
    QCOMPARE(contents.size(), 0);
    QCOMPARE(changed.size(), 0);

    // Copy makes just the selection.
    ed->setSelStart(12);
    ed->setSelLength(4);
    QTest::keyClick(ed.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text().toStdU16String(), text.substr(12, 4));

    // setText leaves the computed text, also for the same text, and editing works again.
    ed->setText(text);
    QVERIFY(!ed->hasTextSource());
    QCOMPARE(changed.size(), 0);
    ed->setSelStart(0);
    QTest::keyClicks(ed.get(), QStringLiteral("x"));
    QCOMPARE(ed->text(), u"x" + text);
    ed->setTextSource(std::make_shared<StringSource>(text));
    ed->setPlainText(QStringLiteral("AC"));
    QVERIFY(!ed->hasTextSource());
    QCOMPARE(ed->text(), u"AC"s);
}

// Showing, painting and moving through a long computed text read what is on screen, not the
// whole text; text() makes the whole text, textRange and selText what they return.
void SequenceEditorSourceTest::readsOnlyWhatItShows()
{
    auto ed = makeEditor();
    QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
    auto source = std::make_shared<StringSource>(laidOutRows(60000)); // about 5 million units
    const std::ptrdiff_t n = source->length();
    ed->setTextSource(source);
    ed->repaint();
    QTest::keyClick(ed.get(), Qt::Key_PageDown);
    QTest::keyClick(ed.get(), Qt::Key_End, Qt::ControlModifier);
    ed->repaint();
    QTest::keyClick(ed.get(), Qt::Key_PageUp, Qt::ShiftModifier);
    ed->verticalScrollBar()->setValue(ed->verticalScrollBar()->maximum() / 2);
    ed->repaint();
    ed->setSelStart(n / 3);
    ed->setSelLength(100);
    ed->repaint();
    QVERIFY2(source->unitsRead < n / 20, QByteArray::number(qint64(source->unitsRead)));

    source->unitsRead = 0;
    QCOMPARE(ed->selText().size(), std::size_t{100});
    QCOMPARE(ed->textRange(n / 2, 50).size(), 50);
    QVERIFY(source->unitsRead <= 150);
    QCOMPARE(static_cast<std::ptrdiff_t>(ed->text().size()), n);
}

// A screen reader reads the parts it asks for, and hears of the new text without it.
void SequenceEditorSourceTest::screenReaderReadsThroughTheSource()
{
    static std::vector<QAccessible::Event> seen;
    static qsizetype longestText = 0;
    seen.clear();
    longestText = 0;
    const QAccessible::UpdateHandler previous =
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            seen.push_back(e->type());
            if (e->type() == QAccessible::TextUpdated)
                longestText =
                    std::max(longestText,
                             static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted().size());
        });
    QAccessible::setActive(true);
    if (!QAccessible::isActive()) {
        QAccessible::installUpdateHandler(previous);
        QSKIP("this platform has no accessibility bridge to switch on");
    }
    auto ed = makeEditor();
    auto source = std::make_shared<StringSource>(laidOutRows(5000));
    ed->setTextSource(source);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(ed.get());
    QAccessibleTextInterface* textIface = iface ? iface->textInterface() : nullptr;
    source->unitsRead = 0;
    const QString part = textIface ? textIface->text(1000, 1040) : QString();
    const int count = textIface ? textIface->characterCount() : -1;
    const bool readOnly = iface && iface->state().readOnly;
    const std::vector<QAccessible::Event> events = seen;
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(previous);

    QVERIFY(textIface);
    QCOMPARE(part.toStdU16String(), laidOutRows(5000).substr(1000, 40));
    QCOMPARE(count, static_cast<int>(source->length()));
    QVERIFY(source->unitsRead <= 40);
    QVERIFY(readOnly);
    QVERIFY(std::find(events.begin(), events.end(), QAccessible::ValueChanged) != events.end());
    QCOMPARE(longestText, 0);
}

QTEST_MAIN(SequenceEditorSourceTest)
#include "sequenceeditorsource_test.moc"
