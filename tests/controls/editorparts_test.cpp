// The editor's key map and viewport on their own, without a widget around them.

#include "controls/editorkeymap.h"
#include "controls/editorviewport.h"
#include "textmodel/textstore.h"
#include "textmodel/wraplayout.h"

#include <QKeyEvent>
#include <QTest>

#include <string>

// Lets the data table carry EditorKey values.
Q_DECLARE_METATYPE(EditorKey)

namespace {

// Lines of 25 units in a layout of ten columns: each line wraps to three rows.
std::u16string shortLines(int lines)
{
    // Lines are joined by CR LF with none after the last, so each line but the last takes 27 units
    // and line i starts at 27 * i; 25 units at ten columns make rows of 10, 10 and 5.
    std::u16string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += u"\r\n";
        // Letters cycle from A by line, so neighbouring lines hold different text.
        text += std::u16string(25, static_cast<char16_t>(u'A' + i % 26));
    }
    return text;
}

void setTenColumns(helixor::WrapLayout& layout)
{
    // Every character is given a width of 8.0, and 80 / 8 gives the ten columns.
    layout.setMetrics(80, 8, true, [](char32_t) { return 8.0; });
}

} // namespace

class EditorPartsTest : public QObject {
    Q_OBJECT

private slots:
    void keyMap_data();
    void keyMap();
    void keyMapLeavesPlainKeysAlone();
    void viewportReachesBothEndsExactly();
    void viewportShowsTheCaretRow();
    void viewportKeepsTheTopTextAcrossAnEditAbove();
};

void EditorPartsTest::keyMap_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("clipboardKeys");
    QTest::addColumn<EditorKey>("action");
    QTest::addColumn<bool>("extend");

    // Modifiers travel through the table as int and are turned back into Qt::KeyboardModifiers in
    // keyMap.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << false << EditorKey::CharLeft << false;
    QTest::newRow("Shift+Right") << int(Qt::Key_Right) << shift << false << EditorKey::CharRight
                                 << true;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << false << EditorKey::WordLeft
                               << false;
    QTest::newRow("Ctrl+Shift+Right")
        << int(Qt::Key_Right) << (ctrl | shift) << false << EditorKey::WordRight << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << false << EditorKey::RowStart << false;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << false << EditorKey::TextEnd << false;
    QTest::newRow("Shift+Page Down")
        << int(Qt::Key_PageDown) << shift << false << EditorKey::PageDown << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << false << EditorKey::DeleteBack
                               << false;
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << false
                                 << EditorKey::DeleteWordForward << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << false << EditorKey::LineBreak << false;
    // Copy and Undo are expected only when clipboardKeys is true.
    QTest::newRow("Ctrl+C, standalone")
        << int(Qt::Key_C) << ctrl << true << EditorKey::Copy << false;
    QTest::newRow("Ctrl+Z, standalone")
        << int(Qt::Key_Z) << ctrl << true << EditorKey::Undo << false;
}

void EditorPartsTest::keyMap()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, clipboardKeys);
    QFETCH(EditorKey, action);
    QFETCH(bool, extend);

    // The event carries no text, so only the key and modifiers can select the binding.
    const QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    const EditorKeyBinding* binding = editorkeys::find(&press, clipboardKeys);
    QVERIFY(binding != nullptr);
    QCOMPARE(binding->action, action);
    // extend is true exactly in the rows with Shift, which grow the selection.
    QCOMPARE(binding->extend, extend);
}

void EditorPartsTest::keyMapLeavesPlainKeysAlone()
{
    // A letter types; the clipboard keys belong to the owner's menu unless the editor stands
    // alone.
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Even with clipboard keys on, a plain letter has no binding and reaches the text through
    // typedText.
    QVERIFY(editorkeys::find(&letter, true) == nullptr);
    QCOMPARE(editorkeys::typedText(&letter), QStringLiteral("a"));

    const QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    const EditorKeyBinding* menuOwned = editorkeys::find(&copy, false);
    // Without clipboard keys, Ctrl+C may map to nothing or to another action, but never to Copy.
    QVERIFY(menuOwned == nullptr || menuOwned->action != EditorKey::Copy);
    // This event was built with no text, so it types nothing.
    QVERIFY(editorkeys::typedText(&copy).isEmpty());

    // matchesAny checks the event against a list of key sequences: Ctrl+C matches, Ctrl+V does
    // not.
    QVERIFY(editorkeys::matchesAny(&copy, {QKeySequence(Qt::CTRL | Qt::Key_C)}));
    QVERIFY(!editorkeys::matchesAny(&copy, {QKeySequence(Qt::CTRL | Qt::Key_V)}));
}

void EditorPartsTest::viewportReachesBothEndsExactly()
{
    // The store is filled before the layout and the view are built on it, and reset comes before
    // any scrolling.
    helixor::TextStore store;
    store.assign(shortLines(1000));
    helixor::WrapLayout layout(store);
    setTenColumns(layout);
    EditorViewport view(store, layout);
    view.reset();
    view.setPageRows(7);

    QCOMPARE(view.top().start, std::int64_t(0));
    // Scrolling up from the top stays at 0 instead of going negative.
    view.scrollRows(-5);
    QCOMPARE(view.top().start, std::int64_t(0));

    // Far past the end: the last page, whose last row is the text's last row.
    view.scrollRows(1'000'000);
    // 1000 lines of three rows make 3000 rows; a million rows down stops at the last page of
    // seven.
    const helixor::RowPos bottom = view.rowFromTop(view.pageRows() - 1);
    QCOMPARE(bottom.end, store.size());
    // Asking for the row just below the page gives the same last row, so no row follows the end of
    // the text.
    QCOMPARE(view.rowFromTop(view.pageRows()).start, bottom.start);

    // The scroll bar's ends are the text's ends.
    const EditorViewport::ScrollBar atEnd = view.scrollBar();
    QCOMPARE(atEnd.value, atEnd.maximum);
    // Passing the bar's own maximum, positions 0 and the maximum land on the first and last pages.
    view.scrollTo(0, atEnd.maximum);
    QCOMPARE(view.top().start, std::int64_t(0));
    view.scrollTo(atEnd.maximum, atEnd.maximum);
    QCOMPARE(view.rowFromTop(view.pageRows() - 1).end, store.size());
}

void EditorPartsTest::viewportShowsTheCaretRow()
{
    helixor::TextStore store;
    store.assign(shortLines(300));
    helixor::WrapLayout layout(store);
    setTenColumns(layout);
    EditorViewport view(store, layout);
    view.reset();
    view.setPageRows(5);

    // Offsets far below, near the top, at the very end (8098 units), in the middle and at 0, so
    // the view must scroll both ways.
    for (const std::int64_t offset :
         {std::int64_t(4000), std::int64_t(13), store.size(), store.size() / 2, std::int64_t(0)}) {
        view.ensureVisible(offset);
        // rowIndexOf counts rows from the page's top; 0 to pageRows() - 1 means the offset's row
        // is on screen.
        const std::int64_t index = view.rowIndexOf(offset, view.pageRows());
        QVERIFY2(index >= 0 && index < view.pageRows(), qPrintable(QString::number(offset)));
    }
}

void EditorPartsTest::viewportKeepsTheTopTextAcrossAnEditAbove()
{
    helixor::TextStore store;
    store.assign(shortLines(200));
    helixor::WrapLayout layout(store);
    setTenColumns(layout);
    EditorViewport view(store, layout);
    view.reset();
    view.setPageRows(5);
    view.scrollRows(60); // line 20, first row
    const std::int64_t topBefore = view.top().start;
    // Ten units, one full row at ten columns, taken from the top row's start.
    const std::u16string shown = store.substr(topBefore, 10);

    // Two lines' worth inserted at the start of the text: the same text stays on top.
    const std::u16string inserted = shortLines(2) + u"\r\n";
    view.beforeEdit(0, 0);
    store.replace(0, 0, inserted);
    view.afterEdit({0, 0, static_cast<std::ptrdiff_t>(inserted.size())});
    QCOMPARE(store.substr(view.top().start, 10), shown);
}

QTEST_MAIN(EditorPartsTest)
#include "editorparts_test.moc"
