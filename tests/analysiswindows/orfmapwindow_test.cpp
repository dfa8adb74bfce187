/*
 * Tests the ORF map window over a SequenceEditor. The window reads the editor's text, skipping the
 * header line and line breaks when it counts bases, lists open reading frames at or above
 * seMinLength in a table, and draws them as arrows. Changing the minimum, the circular box or the
 * editor text re-lists the frames. A click on an arrow or a row selects that frame in the editor,
 * with the line breaks inside it included. The copy actions put the frame's bases, or its
 * translation, on the clipboard.
 */
#include "analysiswindows/orfmapwindow.h"

#include "controls/sequenceeditor.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

class OrfMapWindowTest : public QObject {
    Q_OBJECT

private:
    // Two ORFs of 9 bases: ATG CCC TAA from base 3 on the top strand, and CTATTTCAT at 14-22
    // (ATG AAA TAG on the reverse complement); a line break falls inside the second.
    static QString text() { return QStringLiteral(">r1 test\r\nCCCATGCCCTAAGGCTATT\r\nTCATGG"); }

    // Reads a table cell's display data as text.
    static QString cell(QTableView* view, int row, int column)
    {
        return view->model()->index(row, column).data().toString();
    }

private slots:
    void listsTheOrfsOfTheEditorsBases()
    {
        SequenceEditor editor;
        editor.setPlainText(text());
        OrfMapWindow window(&editor, nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("ORF Map"));
        // Changing the value alone redoes the list; no refresh call is made.
        window.seMinLength->setValue(9);
        QCOMPARE(window.lvOrfs->model()->rowCount(), 2);
        // Frame, 1-based start, end, length, codons.
        QCOMPARE(cell(window.lvOrfs, 0, 1), QStringLiteral("+1"));
        QCOMPARE(cell(window.lvOrfs, 0, 2), QStringLiteral("4"));
        QCOMPARE(cell(window.lvOrfs, 0, 3), QStringLiteral("12"));
        // The second frame is on the reverse strand; its start of 15 is one-based.
        QCOMPARE(cell(window.lvOrfs, 1, 1), QStringLiteral("-3"));
        QCOMPARE(cell(window.lvOrfs, 1, 2), QStringLiteral("15"));
        QCOMPARE(cell(window.lvOrfs, 1, 4), QStringLiteral("9"));
        // The codon count includes the stop: ATG AAA TAG is 3 codons, while the translation has
        // two letters.
        QCOMPARE(cell(window.lvOrfs, 1, 5), QStringLiteral("3"));
        // Both frames are 9 bases, so a minimum of 75 leaves the table empty.
        window.seMinLength->setValue(75);
        QCOMPARE(window.lvOrfs->model()->rowCount(), 0);
    }

    void clickOnAnArrowSelectsTheOrfInTheEditor()
    {
        SequenceEditor editor;
        editor.setPlainText(text());
        OrfMapWindow window(&editor, nullptr);
        window.seMinLength->setValue(9);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The arrow's rectangle is in the coordinates of pbMap, which is where the click lands.
        const QRect arrow = window.arrowRect(1);
        QVERIFY(arrow.isValid());
        QTest::mouseClick(window.pbMap, Qt::LeftButton, {}, arrow.center());
        QCOMPARE(window.currentOrf(), 1);
        // The selection runs over the line break inside the ORF.
        QCOMPARE(QString::fromStdU16String(editor.selText()), QStringLiteral("CTATT\r\nTCAT"));
        window.copyBases();
        // The copy is read on the frame's own strand, 5' to 3', with no line break.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ATGAAATAG"));
        window.copyTranslation();
        // The stop codon adds no letter to the translation.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("MK"));
    }

    void clickOnARowSelectsTheOrf()
    {
        SequenceEditor editor;
        editor.setPlainText(text());
        OrfMapWindow window(&editor, nullptr);
        window.seMinLength->setValue(9);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Clicks the start cell of the first row.
        const QModelIndex index = window.lvOrfs->model()->index(0, 2);
        QTest::mouseClick(window.lvOrfs->viewport(), Qt::LeftButton, {},
                          window.lvOrfs->visualRect(index).center());
        QCOMPARE(QString::fromStdU16String(editor.selText()), QStringLiteral("ATGCCCTAA"));
    }

    void followsEditsAndTheCircle()
    {
        SequenceEditor editor;
        editor.setPlainText(QStringLiteral("CTAAGGGGGGATGCC"));
        OrfMapWindow window(&editor, nullptr);
        window.seMinLength->setValue(9);
        // Read linearly, ATG at base 11 runs off the end before any stop, so there is no frame.
        QCOMPARE(window.orfs().size(), std::size_t{0});
        window.cbCircular->setChecked(true);
        QCOMPARE(window.orfs().size(), std::size_t{1});
        // As a circle, ATG CCC TAA wraps from base 11 through 15 into 1 to 4. The end is reported
        // as 11 + 9 - 1 = 19, past the 15-base length, rather than wrapped to 4.
        QCOMPARE(window.orfs()[0].end, std::size_t{19});
        window.cbCircular->setChecked(false);
        editor.setPlainText(text());
        // QTRY_COMPARE keeps processing events until the window has caught up with the new text.
        QTRY_COMPARE(window.orfs().size(), std::size_t{2});
    }
};

QTEST_MAIN(OrfMapWindowTest)
#include "orfmapwindow_test.moc"
