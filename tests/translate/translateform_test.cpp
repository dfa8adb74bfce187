/*
 * Drives a TranslateForm through its own widgets with Qt Test and checks what the window shows.
 * Fixture shows an owner widget, builds the form over it, sets OrigDNA and shows the form, and the
 * memo text can be read straight away. Tests then click Display and Reading Frame buttons and
 * compare the memo with literal texts or with helixor::BuildTranslationText. Searches go through
 * the form's FindDialogDNA and FindDialogProtein: the test sets the find text and clicks Find
 * Next. A MessageBoxRecorder collects any message box, so a miss is seen as a "Find Error" box
 * rather than a blocked test.
 */
#include "translate/translateform.h"

#include "controls/finddialog.h"
#include "controls/framesize.h"
#include "controls/sequenceeditor.h"
#include "tests/support/modalwatcher.h"
#include "translate/layout.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

// Converts the editor's UTF-16 text so it can be compared with QStringLiteral expectations.
QString q(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

// One open translation window over a stand-in main window.
struct Fixture {
    // Declared before form, so it is built first and destroyed last; the form always goes before
    // its owner.
    QWidget owner;
    std::unique_ptr<TranslateForm> form;

    // OrigDNA is assigned before show(), and the tests read the memo right after construction, so
    // the first view is built by the time the constructor returns.
    explicit Fixture(const std::u16string& body)
    {
        owner.resize(800, 600);
        owner.show();
        form = std::make_unique<TranslateForm>(&owner);
        form->OrigDNA = body;
        form->show();
    }

    SequenceEditor* memo() const { return form->mlTranslate; }
    QString text() const { return q(memo()->text()); }

    // Clicks the Display item, then the frame item only if one is given; the default of -1 leaves
    // the current frame alone. Tests pick the frame while in Translation (index 2), where Reading
    // Frame is enabled.
    void choose(int display, int frame = -1)
    {
        form->rgDisplayItems->button(display)->click();
        if (frame >= 0)
            form->rgReadFrameItems->button(frame)->click();
    }

    // Types `pattern` into `dialog` and presses its Find Next, as the user does.
    static void findNext(FindDialog* dialog, const QString& pattern)
    {
        // The Find Next click runs the search at once, so the caller can check the selection and
        // any message box right after this returns.
        dialog->setFindText(pattern);
        dialog->findNextButton()->click();
    }
};

// Builds a run of one base that tests overwrite with a marker, so the marker is the only possible
// hit.
std::u16string repeated(char16_t c, std::size_t n)
{
    return std::u16string(n, c);
}

} // namespace

// Each private slot is one test case; slots ending in _data supply the rows for the slot of the
// same name.
class TranslateFormTest : public QObject {
    Q_OBJECT

private slots:
    void windowLayout();
    void opensModalCentredOnOwner();
    void example();
    void viewsFollowBothGroups_data();
    void viewsFollowBothGroups();
    void enableRules_data();
    void enableRules();
    void readOnlyRules();
    void readOnlyTakesClicksOnItsWholeWidth_data();
    void readOnlyTakesClicksOnItsWholeWidth();
    void takesTheOwnersIcon();
    void selectingTheSelectedItemAgainKeepsEdits();
    void bodyCleaningToNothing_data();
    void bodyCleaningToNothing();
    void dnaSearch_data();
    void dnaSearch();
    void dnaSearchFindNextAndWrap();
    void dnaSearchMisses_data();
    void dnaSearchMisses();
    void aminoAcidSearch_data();
    void aminoAcidSearch();
    void aminoAcidSearchReadsEdits();
    void proteinDialogOverLaidOutView();
    void dnaDialogOverAminoAcidView();
    void findDialogsCaptionsAndExclusion();
    void findDialogOpensBesideTheMemo();
};

void TranslateFormTest::windowLayout()
{
    Fixture fx(u"ACGT");
    TranslateForm& form = *fx.form;
    QCOMPARE(form.objectName(), QStringLiteral("frmTranslate"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Translation"));
    QCOMPARE(form.size(), QSize(628, 556));
    // The minimum size is that of the whole window, frame included, as the main window's.
    QCOMPARE(form.minimumSize().grownBy(windowFrameMargins(&form)), QSize(548, 250));
    QCOMPARE(form.rgDisplay->geometry(), QRect(40, 8, 289, 65));
    QCOMPARE(form.rgReadFrame->geometry(), QRect(360, 8, 137, 65));
    QCOMPARE(form.btFindDNA->geometry(), QRect(40, 80, 65, 25));
    QCOMPARE(form.btFindProtein->geometry(), QRect(116, 80, 64, 25));
    QCOMPARE(form.btUpdate->geometry(), QRect(189, 80, 65, 25));
    QCOMPARE(form.btClose->geometry(), QRect(264, 80, 65, 25));
    QCOMPARE(form.cbReadOnly->geometry(), QRect(368, 85, 81, 17));
    QCOMPARE(form.mlTranslate->geometry(), QRect(8, 112, 614, 436));
    QVERIFY(form.btClose->isDefault());
    QVERIFY(!form.btUpdate->isEnabled());
    QVERIFY(form.rgDisplay->font().bold());
    QVERIFY(form.rgReadFrame->font().bold());
    QCOMPARE(form.rgDisplay->title(), QStringLiteral("Display"));
    QCOMPARE(form.rgReadFrame->title(), QStringLiteral("Reading Frame"));

    // Items in two columns, filled column by column.
    const QStringList displayItems{QStringLiteral("Single Strand"), QStringLiteral("Double Strand"),
                                   QStringLiteral("Translation"),
                                   QStringLiteral("AA sequence only")};
    // Button ids follow the item order, so id 0 is Single Strand and id 3 is AA sequence only.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(form.rgDisplayItems->button(i)->text(), displayItems[i]);
    auto* single = form.rgDisplayItems->button(0);
    auto* dbl = form.rgDisplayItems->button(1);
    auto* trans = form.rgDisplayItems->button(2);
    // Single and Double share a column and Translation starts the second column on the same row,
    // which is what column-wise filling means.
    QCOMPARE(single->x(), dbl->x());
    QVERIFY(trans->x() > single->x());
    QVERIFY(dbl->y() > single->y());
    QCOMPARE(trans->y(), single->y());
    const QStringList frames{QStringLiteral("All"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3")};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(form.rgReadFrameItems->button(i)->text(), frames[i]);
    // Both groups start on their first item, so the first view is Single Strand with all frames.
    QCOMPARE(form.displayIndex(), 0);
    QCOMPARE(form.readFrameIndex(), 0);

    // The memo follows all four sides.
    form.resize(728, 600);
    // A 100 by 44 resize grows the memo from 614x436 to 714x480, while the buttons keep their
    // place.
    QCOMPARE(form.mlTranslate->geometry(), QRect(8, 112, 714, 480));
    QCOMPARE(form.btClose->geometry(), QRect(264, 80, 65, 25));

    // Tab order: the memo first.
    const std::vector<QWidget*> order{form.mlTranslate, form.rgDisplay,     form.rgReadFrame,
                                      form.btFindDNA,   form.btFindProtein, form.btUpdate,
                                      form.btClose,     form.cbReadOnly};
    // Maps a widget to its place in the expected order; a radio button inside a group box counts
    // as its group, so the focus chain may pass through each group's items.
    auto indexOf = [&](QWidget* w) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == w || order[i]->isAncestorOf(w))
                return static_cast<int>(i);
        return -1;
    };
    // Walks the focus chain once around, from the memo back to it. Each widget in the list must
    // not come before the one seen last, and ending at 7 shows the read-only box was reached.
    int last = 0;
    for (QWidget* w = form.mlTranslate->nextInFocusChain(); w != form.mlTranslate;
         w = w->nextInFocusChain()) {
        const int i = indexOf(w);
        if (i < 0)
            continue;
        QVERIFY2(i >= last, qPrintable(w->objectName()));
        last = i;
    }
    QCOMPARE(last, 7);
}

void TranslateFormTest::opensModalCentredOnOwner()
{
    QWidget owner;
    owner.setGeometry(50, 40, 700, 560);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Built on the stack, so exec() below runs it as a modal dialog over the owner.
    TranslateForm form(&owner);
    form.OrigDNA = u"ATGGCCATTGTA";

    bool checked = false;
    // A zero timer fires only after exec() has entered its event loop, so these checks see the
    // dialog as it is while running modally.
    QTimer::singleShot(0, &form, [&] {
        checked = true;
        QCOMPARE(QApplication::activeModalWidget(), &form);
        QVERIFY(form.isModal());
        const QPoint formCentre = form.frameGeometry().center();
        const QPoint ownerCentre = owner.frameGeometry().center();
        // Allows 2 pixels in total between the two frame centres for rounding when centring.
        QVERIFY2((formCentre - ownerCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                .arg(formCentre.x())
                                .arg(formCentre.y())
                                .arg(ownerCentre.x())
                                .arg(ownerCentre.y())));
        // Focus arrives asynchronously after the window is activated, hence the retrying compare.
        QTRY_COMPARE(QApplication::focusWidget(), form.mlTranslate);
        QCOMPARE(q(form.mlTranslate->text()), QStringLiteral("    1  ATGGCCATTG TA\r\n"));
        // Enter in the memo presses Close.
        QTest::keyClick(form.mlTranslate, Qt::Key_Return);
    });
    // If the Return press never closes the dialog, this reject ends exec() with Rejected, and the
    // compare below then fails instead of waiting forever.
    QTimer::singleShot(2000, &form, [&] { form.reject(); }); // keeps a failure from hanging
    const int result = form.exec();
    QVERIFY(checked);
    // Accepted, not Rejected, shows that Close, the default button, closed the dialog.
    QCOMPARE(result, int(QDialog::Accepted));
}

void TranslateFormTest::example()
{
    // Twelve bases give ATG GCC ATT GTA in frame 1 (MAIV), TGG CCA TTG in frame 2 (WPL) and GGC
    // CAT TGT in frame 3 (GHC). The lone line has a 7-character label and a space after the tenth
    // base.
    Fixture fx(u"ATGGCCATTGTA");
    QCOMPARE(fx.text(), QStringLiteral("    1  ATGGCCATTG TA\r\n"));
    // No frame is given, so the amino-acid view lists all three frames, each under its own header.
    fx.choose(3);
    QCOMPARE(fx.form->readFrameIndex(), 0);
    QCOMPARE(fx.text(), QStringLiteral(">frame1\r\nMAIV\r\n>frame2\r\nWPL\r\n>frame3\r\nGHC\r\n"));
    fx.choose(3, 2);
    QCOMPARE(fx.text(), QStringLiteral(">frame2\r\nWPL\r\n"));
    // In Translation with frame 1, each residue stands under the middle base of its codon.
    fx.choose(2, 1);
    QCOMPARE(fx.text(), QStringLiteral("    1  ATGGCCATTG TA\r\n"
                                       "    1    M  A  I   V\r\n"));
}

void TranslateFormTest::viewsFollowBothGroups_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("frame");
    // Three laid-out views times four frames give 12 rows; the amino-acid view is covered by the
    // other tests.
    const char* views[] = {"single", "double", "translation"};
    const char* frames[] = {"all", "1", "2", "3"};
    for (int d = 0; d < 3; ++d)
        for (int f = 0; f < 4; ++f)
            QTest::addRow("%s frame %s", views[d], frames[f]) << d << f;
}

void TranslateFormTest::viewsFollowBothGroups()
{
    QFETCH(int, display);
    QFETCH(int, frame);
    // Dirt in the body: digits, blanks and line breaks do not reach the views.
    std::u16string body;
    std::u16string clean;
    // 130 bases cycling through a 10-base pattern. After every seventh base from 0 (19 times in
    // all), a blank, two digits and a line break go into body only, so the form must strip them to
    // get clean.
    for (int i = 0; i < 130; ++i) {
        const char16_t base = u"ACGTTGCAAG"[i % 10];
        clean += base;
        body += base;
        if (i % 7 == 0)
            body += u" 12\r\n";
    }
    Fixture fx(body);
    QCOMPARE(fx.form->DNA, clean);
    // The frame is chosen first (in the Translation view, where it is enabled).
    fx.choose(2, frame);
    fx.choose(display);
    QCOMPARE(fx.form->readFrameIndex(), frame);
    QCOMPARE(fx.text(), q(helixor::BuildTranslationText(
                            clean, static_cast<helixor::DisplayView>(display), frame)));
    // After a rebuild the caret stands at the start of the text.
    QCOMPARE(fx.memo()->selStart(), 0);
}

void TranslateFormTest::enableRules_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("findDNA");
    QTest::addColumn<bool>("findProtein");
    QTest::addColumn<bool>("readFrame");
    QTest::addColumn<bool>("readOnlyBox");
    // Columns are display, then the expected enabled state of Find DNA, Find Protein, Reading
    // Frame and the Read only box.
    QTest::addRow("Single Strand") << 0 << true << false << false << false;
    QTest::addRow("Double Strand") << 1 << true << false << false << false;
    QTest::addRow("Translation") << 2 << true << false << true << false;
    QTest::addRow("AA sequence only") << 3 << false << true << true << true;
}

void TranslateFormTest::enableRules()
{
    QFETCH(int, display);
    QFETCH(bool, findDNA);
    QFETCH(bool, findProtein);
    QFETCH(bool, readFrame);
    QFETCH(bool, readOnlyBox);
    Fixture fx(u"ATGGCCATTGTA");
    // Come from the opposite state so every flag must change.
    fx.choose(display == 3 ? 0 : 3);
    fx.choose(display);
    QCOMPARE(fx.form->btFindDNA->isEnabled(), findDNA);
    QCOMPARE(fx.form->btFindProtein->isEnabled(), findProtein);
    QCOMPARE(fx.form->rgReadFrame->isEnabled(), readFrame);
    QCOMPARE(fx.form->cbReadOnly->isEnabled(), readOnlyBox);
    // In every view Update stays disabled and Read only stays checked, and the memo follows it.
    QVERIFY(!fx.form->btUpdate->isEnabled());
    QVERIFY(fx.form->cbReadOnly->isChecked());
    QVERIFY(fx.memo()->isReadOnly());
}

void TranslateFormTest::readOnlyRules()
{
    Fixture fx(u"ATGGCCATTGTA");
    // The frame choice survives while Reading Frame is disabled.
    fx.choose(2, 3);
    fx.choose(0);
    QVERIFY(!fx.form->rgReadFrame->isEnabled());
    QCOMPARE(fx.form->readFrameIndex(), 3);

    fx.choose(3);
    QCOMPARE(fx.text(), QStringLiteral(">frame3\r\nGHC\r\n"));
    fx.form->cbReadOnly->click();
    QVERIFY(!fx.form->cbReadOnly->isChecked());
    QVERIFY(!fx.memo()->isReadOnly());
    // Moving the caret to the end with nothing selected makes replaceSelection an append.
    fx.memo()->setSelStart(fx.memo()->textLength());
    fx.memo()->replaceSelection(u"KK");
    // The typed text follows the last line break directly, so no line ending is added to edits.
    QCOMPARE(fx.text(), QStringLiteral(">frame3\r\nGHC\r\nKK"));
    // Each click on the box sets the memo's read-only state at once, both ways.
    fx.form->cbReadOnly->click();
    QVERIFY(fx.memo()->isReadOnly());
    fx.form->cbReadOnly->click();
    QVERIFY(!fx.memo()->isReadOnly());

    // Leaving the view re-checks Read only; the edits vanish at the rebuild.
    fx.choose(1);
    QVERIFY(fx.form->cbReadOnly->isChecked());
    QVERIFY(fx.memo()->isReadOnly());
    // Coming back rebuilds the view from the sequence, which is why KK is gone.
    fx.choose(3);
    QVERIFY(fx.form->cbReadOnly->isChecked());
    QVERIFY(fx.memo()->isReadOnly());
    QCOMPARE(fx.text(), QStringLiteral(">frame3\r\nGHC\r\n"));
}

void TranslateFormTest::readOnlyTakesClicksOnItsWholeWidth_data()
{
    QTest::addColumn<int>("x");
    // x values fall on the box, on its caption and near the right end of its 81-pixel width.
    QTest::addRow("box") << 6;
    QTest::addRow("caption") << 40;
    QTest::addRow("right end, past the caption") << 78;
}

void TranslateFormTest::readOnlyTakesClicksOnItsWholeWidth()
{
    QFETCH(int, x);
    Fixture fx(u"ATGGCCATTGTA");
    fx.choose(3);
    QCheckBox* box = fx.form->cbReadOnly;
    QCOMPARE(box->width(), 81);
    // Two clicks at the same point: the first clears Read only and unlocks the memo, the second
    // sets both back.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
    QVERIFY(!box->isChecked());
    QVERIFY(!fx.memo()->isReadOnly());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
    QVERIFY(box->isChecked());
    QVERIFY(fx.memo()->isReadOnly());
}

void TranslateFormTest::takesTheOwnersIcon()
{
    QWidget owner;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    owner.setWindowIcon(QIcon(picture));
    TranslateForm form(&owner);
    // An equal cacheKey shows the form took the owner's icon itself, not just an icon that looks
    // alike.
    QCOMPARE(form.windowIcon().cacheKey(), owner.windowIcon().cacheKey());
}

void TranslateFormTest::selectingTheSelectedItemAgainKeepsEdits()
{
    Fixture fx(u"ATGGCCATTGTA");
    fx.choose(3);
    // Read only is cleared so the memo can take the typed X.
    fx.form->cbReadOnly->click();
    fx.memo()->setSelStart(0);
    fx.memo()->replaceSelection(u"X");
    // Both clicks land on items that are already checked; the X surviving shows neither click
    // rebuilt the text.
    QTest::mouseClick(fx.form->rgDisplayItems->button(3), Qt::LeftButton);
    QTest::mouseClick(fx.form->rgReadFrameItems->button(0), Qt::LeftButton);
    QVERIFY(fx.text().startsWith(QStringLiteral("X>frame1")));
    QVERIFY(!fx.memo()->isReadOnly());
}

void TranslateFormTest::bodyCleaningToNothing_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("expected");
    // Laid-out views show nothing for an empty sequence, while the amino-acid view still writes
    // each header with an empty line under it.
    QTest::addRow("Single Strand") << 0 << 0 << QString();
    QTest::addRow("Double Strand") << 1 << 0 << QString();
    QTest::addRow("Translation all") << 2 << 0 << QString();
    QTest::addRow("Translation 2") << 2 << 2 << QString();
    QTest::addRow("AA all") << 3 << 0
                            << QStringLiteral(">frame1\r\n\r\n>frame2\r\n\r\n>frame3\r\n\r\n");
    QTest::addRow("AA 1") << 3 << 1 << QStringLiteral(">frame1\r\n\r\n");
    QTest::addRow("AA 3") << 3 << 3 << QStringLiteral(">frame3\r\n\r\n");
}

void TranslateFormTest::bodyCleaningToNothing()
{
    QFETCH(int, display);
    QFETCH(int, frame);
    QFETCH(QString, expected);
    // Digits, blanks, a tab, punctuation, non-ASCII letters, a NUL and a lone high surrogate, none
    // of which is a base, so DNA ends up empty.
    std::u16string body = u"12 34\r\n\t-*.\u00e9\u4e00";
    body += char16_t(0);
    body += char16_t(0xd800);
    Fixture fx(body);
    QCOMPARE(fx.text(), QString());
    fx.choose(2, frame);
    fx.choose(display);
    QCOMPARE(fx.text(), expected);
    QVERIFY(fx.form->DNA.empty());

    // A search finds nothing and says so.
    testsupport::MessageBoxRecorder watcher;
    // The Protein dialog is used only in the amino-acid view, where Find Protein is the enabled
    // button.
    if (display == 3) {
        fx.form->btFindProtein->click();
        fx.findNext(fx.form->FindDialogProtein, QStringLiteral("a"));
    } else {
        fx.form->btFindDNA->click();
        fx.findNext(fx.form->FindDialogDNA, QStringLiteral("a"));
    }
    QCOMPARE(watcher.boxes.size(), std::size_t(1));
    QCOMPARE(watcher.boxes[0].caption, QStringLiteral("Find Error"));
    QCOMPARE(watcher.boxes[0].text, QStringLiteral("Searchstring not found."));
}

void TranslateFormTest::dnaSearch_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("hitOffset");
    QTest::addColumn<int>("selection");
    // The selection is the display offset of the hit's first base in row 1 of its block.
    QTest::addRow("Single Strand") << 0 << 0 << 130 << 64 << 86;
    QTest::addRow("Double Strand") << 1 << 0 << 130 << 64 << 4 + 152 + 7;
    QTest::addRow("Translation all") << 2 << 0 << 130 << 125 << 616;
    QTest::addRow("Translation 2") << 2 << 2 << 130 << 125 << 5 + 2 * 152 + 7;
    QTest::addRow("first base") << 0 << 0 << 130 << 0 << 7;
    QTest::addRow("last bases") << 1 << 0 << 130 << 127 << 7 + 2 * 152 + 7;
    QTest::addRow("last of a group") << 2 << 0 << 130 << 69 << 9 + 302 + 0 + 7;
    QTest::addRow("first of a group") << 2 << 0 << 130 << 70 << 10 + 302 + 1 + 7;
    // Six-digit positions widen every label by one, and the mapping with them.
    QTest::addRow("six-digit labels") << 0 << 0 << 100100 << 100075 << 55 + 1667 * 76 + 5 + 8;
}

void TranslateFormTest::dnaSearch()
{
    QFETCH(int, display);
    QFETCH(int, frame);
    QFETCH(int, length);
    QFETCH(int, hitOffset);
    QFETCH(int, selection);
    std::u16string dna = repeated(u'C', static_cast<std::size_t>(length));
    // Overwrites three Cs, so the only TTG starts at hitOffset.
    dna.replace(static_cast<std::size_t>(hitOffset), 3, u"TTG");
    Fixture fx(dna);
    fx.choose(2, frame);
    fx.choose(display);
    fx.form->btFindDNA->click();
    QVERIFY(fx.form->FindDialogDNA->isOpen());

    testsupport::MessageBoxRecorder watcher;
    // The mixed-case pattern shows the DNA search ignores case.
    fx.findNext(fx.form->FindDialogDNA, QStringLiteral("tTg"));
    QVERIFY(watcher.boxes.empty());
    QCOMPARE(fx.memo()->selStart(), selection);
    // Only the hit's first base is selected, whatever the pattern length.
    QCOMPARE(fx.memo()->selLength(), 1);
    QCOMPARE(fx.text().at(selection), QLatin1Char('T'));
    // Focus goes back to the memo after the dialog's button press, so the check retries until it
    // arrives.
    QTRY_VERIFY(fx.memo()->hasFocus());
}

void TranslateFormTest::dnaSearchFindNextAndWrap()
{
    // TTG at 10 and 125: from the caret at 0 the first hit is 10, then 125, then the search
    // wraps silently back to 10.
    std::u16string dna = repeated(u'C', 130);
    dna.replace(10, 3, u"TTG");
    dna.replace(125, 3, u"TTG");
    Fixture fx(dna);
    fx.choose(2, 0);
    fx.form->btFindDNA->click();
    testsupport::MessageBoxRecorder watcher;
    // Hit 10 lies after the first group's space: 7 + 10 + 1 = 18; hit 125 is 616 as in dnaSearch.
    const int expected[] = {10 + 1 + 7, 616, 10 + 1 + 7, 616};
    for (int offset : expected) {
        fx.findNext(fx.form->FindDialogDNA, QStringLiteral("ttg"));
        QCOMPARE(fx.memo()->selStart(), offset);
        QCOMPARE(fx.memo()->selLength(), 1);
    }
    QVERIFY(watcher.boxes.empty());

    // Overlapping hits: CCC at every offset of a run is found one base further each time.
    fx.memo()->setSelStart(0);
    fx.form->btFindDNA->click();
    fx.findNext(fx.form->FindDialogDNA, QStringLiteral("ccc"));
    // CCC at base 0 shows at 7; the next press starts one past the previous hit, so it finds base
    // 1 at 8 and not base 3.
    QCOMPARE(fx.memo()->selStart(), 7);
    fx.findNext(fx.form->FindDialogDNA, QStringLiteral("ccc"));
    QCOMPARE(fx.memo()->selStart(), 8);

    // The search starts at the column of the caret's own line: on the complement row of
    // Double Strand under base 3 it starts at base 3 and finds the hit at 10; on the empty line
    // after a block it starts at the next block and finds the hit at 125.
    fx.choose(1);
    // 75 is the start of the complement row, so 75 + 7 + 3 lies under base 3.
    fx.memo()->setSelStart(75 + 7 + 3);
    fx.form->btFindDNA->click();
    fx.findNext(fx.form->FindDialogDNA, QStringLiteral("ttg"));
    QCOMPARE(fx.memo()->selStart(), 10 + 1 + 7);
    fx.choose(2);
    // Four rows of 75 fill the first Translation block, so 300 is its empty line and the search
    // starts at base 120.
    fx.memo()->setSelStart(4 * 75);
    fx.form->btFindDNA->click();
    fx.findNext(fx.form->FindDialogDNA, QStringLiteral("ttg"));
    QCOMPARE(fx.memo()->selStart(), 616);
}

void TranslateFormTest::dnaSearchMisses_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addRow("absent") << QStringLiteral("gggg");
    QTest::addRow("with a blank") << QStringLiteral("cc cc");
    QTest::addRow("across a line break") << QStringLiteral("c\r\nc");
    // The complement of C is G, so GGG appears only on the complement row, which the search does
    // not match.
    QTest::addRow("complement row only") << QStringLiteral("ggg");
    QTest::addRow("empty") << QString();
}

void TranslateFormTest::dnaSearchMisses()
{
    QFETCH(QString, pattern);
    Fixture fx(repeated(u'C', 130));
    fx.choose(1);
    fx.memo()->setSelStart(40);
    fx.form->btFindDNA->click();
    testsupport::MessageBoxRecorder watcher;
    fx.findNext(fx.form->FindDialogDNA, pattern);
    // Every miss gives one box with the same caption and text.
    QCOMPARE(watcher.boxes.size(), std::size_t(1));
    QCOMPARE(watcher.boxes[0].caption, QStringLiteral("Find Error"));
    QCOMPARE(watcher.boxes[0].text, QStringLiteral("Searchstring not found."));
    // A miss leaves the caret and the empty selection where they were.
    QCOMPARE(fx.memo()->selStart(), 40);
    QCOMPARE(fx.memo()->selLength(), 0);
}

void TranslateFormTest::aminoAcidSearch_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("selection"); // -1: a miss
    // ATGGCCATTGTA: >frame1 MAIV >frame2 WPL >frame3 GHC
    QTest::addRow("frame word masked") << 0 << QStringLiteral("ame") << -1;
    QTest::addRow("frame word masked, upper") << 0 << QStringLiteral("FRAME") << -1;
    // ">frame1" and its line break take 0 to 8, so M is at 9. The frame 2 header starts at 15,
    // putting its digit at 21. The frame 3 header starts at 29, so "3\r\ng" runs from 35 across
    // the line break.
    QTest::addRow("letter m") << 0 << QStringLiteral("m") << 9;
    QTest::addRow("residues") << 0 << QStringLiteral("Ai") << 10;
    QTest::addRow("header digit") << 0 << QStringLiteral("2") << 21;
    QTest::addRow("header and line") << 0 << QStringLiteral("3\r\ng") << 35;
    // With frame 2 alone the text is ">frame2\r\nWPL", so P is at 10.
    QTest::addRow("single frame") << 2 << QStringLiteral("pl") << 10;
}

void TranslateFormTest::aminoAcidSearch()
{
    QFETCH(int, frame);
    QFETCH(QString, pattern);
    QFETCH(int, selection);
    Fixture fx(u"ATGGCCATTGTA");
    fx.choose(3, frame);
    fx.form->btFindProtein->click();
    QVERIFY(fx.form->FindDialogProtein->isOpen());
    testsupport::MessageBoxRecorder watcher;
    fx.findNext(fx.form->FindDialogProtein, pattern);
    if (selection < 0) {
        QCOMPARE(watcher.boxes.size(), std::size_t(1));
        QCOMPARE(watcher.boxes[0].text, QStringLiteral("Searchstring not found."));
        QCOMPARE(fx.memo()->selLength(), 0);
    } else {
        QVERIFY(watcher.boxes.empty());
        QCOMPARE(fx.memo()->selStart(), selection);
        // Unlike the DNA search, the amino-acid search selects the whole match.
        QCOMPARE(fx.memo()->selLength(), pattern.size());
        // Compared in lower case, because the pattern's case need not match the text.
        QCOMPARE(q(fx.memo()->selText()).toLower(), pattern.toLower());
    }
}

void TranslateFormTest::aminoAcidSearchReadsEdits()
{
    Fixture fx(u"ATGGCCATTGTA");
    fx.choose(3, 1);
    fx.form->cbReadOnly->click();
    // The frame 1 text ">frame1\r\nMAIV\r\n" has 15 characters, so the typed QQ lands at 15 and
    // the word "frame" at 18.
    fx.memo()->setSelStart(fx.memo()->textLength());
    fx.memo()->replaceSelection(u"QQ frame");
    fx.memo()->setSelStart(0);
    fx.form->btFindProtein->click();
    testsupport::MessageBoxRecorder watcher;
    // Lower-case qq finds the upper-case QQ typed into the memo.
    fx.findNext(fx.form->FindDialogProtein, QStringLiteral("qq"));
    QCOMPARE(fx.memo()->selStart(), 15);
    QCOMPARE(fx.memo()->selLength(), 2);
    // Only ">frame" is masked: a typed word without ">" is found.
    fx.findNext(fx.form->FindDialogProtein, QStringLiteral("frame"));
    QCOMPARE(fx.memo()->selStart(), 18);
    QVERIFY(watcher.boxes.empty());
}

void TranslateFormTest::proteinDialogOverLaidOutView()
{
    // Fifteen bases put MAIVM in frame 1, so IV sits at 11 in the rebuilt amino-acid text.
    Fixture fx(u"ATGGCCATTGTAATG");
    fx.choose(3);
    fx.form->btFindProtein->click();
    QVERIFY(fx.form->FindDialogProtein->isOpen());
    fx.choose(0);
    QVERIFY(fx.form->FindDialogProtein->isOpen()); // it stays open over the new view
    // Both presses below must leave this caret alone and show no box, though one pattern exists in
    // the text and one does not.
    fx.memo()->setSelStart(9);
    testsupport::MessageBoxRecorder watcher;
    fx.findNext(fx.form->FindDialogProtein, QStringLiteral("atg"));
    fx.findNext(fx.form->FindDialogProtein, QStringLiteral("zzz"));
    // Gives any deferred message box time to appear before the box list is checked.
    QTest::qWait(20);
    QVERIFY(watcher.boxes.empty());
    QCOMPARE(fx.memo()->selStart(), 9);
    QCOMPARE(fx.memo()->selLength(), 0);

    // Back in the amino-acid view the same dialog searches again.
    fx.choose(3);
    fx.findNext(fx.form->FindDialogProtein, QStringLiteral("iv"));
    QCOMPARE(fx.memo()->selStart(), 11);
    QCOMPARE(fx.memo()->selLength(), 2);
}

void TranslateFormTest::dnaDialogOverAminoAcidView()
{
    // A DNA dialog left open over the amino-acid view searches that view's text.
    Fixture fx(u"ATGGCCATTGTA");
    fx.form->btFindDNA->click();
    fx.choose(3);
    QVERIFY(fx.form->FindDialogDNA->isOpen());
    testsupport::MessageBoxRecorder watcher;
    fx.findNext(fx.form->FindDialogDNA, QStringLiteral("wpl"));
    QVERIFY(watcher.boxes.empty());
    // WPL follows ">frame2\r\n" at 15 + 9 = 24, and all three residues are selected.
    QCOMPARE(fx.memo()->selStart(), 24);
    QCOMPARE(fx.memo()->selLength(), 3);
}

void TranslateFormTest::findDialogsCaptionsAndExclusion()
{
    Fixture fx(u"ATGGCCATTGTA");
    TranslateForm& form = *fx.form;
    form.btFindDNA->click();
    QVERIFY(form.FindDialogDNA->isOpen());
    QCOMPARE(form.FindDialogDNA->windowTitle(), QStringLiteral("Find DNA"));

    fx.choose(3);
    form.btFindProtein->click();
    QVERIFY(form.FindDialogProtein->isOpen());
    QCOMPARE(form.FindDialogProtein->windowTitle(), QStringLiteral("Find Protein"));
    // The DNA dialog was asked to close; the request lands after the handler.
    QTRY_VERIFY(!form.FindDialogDNA->isOpen());

    fx.choose(2);
    form.btFindDNA->click();
    QVERIFY(form.FindDialogDNA->isOpen());
    QCOMPARE(form.FindDialogDNA->windowTitle(), QStringLiteral("Find DNA"));
    QTRY_VERIFY(!form.FindDialogProtein->isOpen());

    // A second press keeps the open dialog.
    form.btFindDNA->click();
    QVERIFY(form.FindDialogDNA->isOpen());

    // Closing the window closes the dialogs with it.
    QPointer<FindDialog> dialog = form.FindDialogDNA;
    // Destroying the form must also destroy the DNA dialog, which the guarded pointer shows by
    // turning null.
    fx.form.reset();
    QVERIFY(dialog.isNull());
}

void TranslateFormTest::findDialogOpensBesideTheMemo()
{
    Fixture fx(u"ATGGCCATTGTA");
    TranslateForm& form = *fx.form;
    // The short wait lets the move settle before global coordinates are read.
    form.move(200, 150);
    QTest::qWait(10);
    const QPoint memoCorner = form.mlTranslate->mapToGlobal(QPoint(614, 0));
    QCOMPARE(form.findDialogPoint(), memoCorner);
    // The memo's top-right corner: x = 8 + 614 = 622 and y = 112 in form coordinates.
    QCOMPARE(form.findDialogPoint(), form.mapToGlobal(QPoint(622, 112)));

    form.btFindDNA->click();
    QTRY_COMPARE(form.FindDialogDNA->pos(), memoCorner);

    // The dialog follows the window: moved and widened, the next press places it anew.
    form.move(260, 170);
    // Widening by 100 moves the corner to x = 722.
    form.resize(728, 556);
    QTest::qWait(10);
    form.btFindDNA->click();
    QTRY_COMPARE(form.FindDialogDNA->pos(), form.mapToGlobal(QPoint(722, 112)));

    // Moved by the user while open, it stays where the user put it as long as the point holds.
    form.FindDialogDNA->move(30, 40);
    QTest::qWait(10);
    form.btFindDNA->click();
    QTest::qWait(10);
    // The dialog is still open and the point has not changed, so the press leaves it where the
    // user moved it.
    QCOMPARE(form.FindDialogDNA->pos(), QPoint(30, 40));

    // Moved by the user and closed, it opens at the memo point again.
    form.FindDialogDNA->move(10, 10);
    form.FindDialogDNA->requestClose();
    QTRY_VERIFY(!form.FindDialogDNA->isOpen());
    form.btFindDNA->click();
    QTRY_COMPARE(form.FindDialogDNA->pos(), form.mapToGlobal(QPoint(722, 112)));
}

QTEST_MAIN(TranslateFormTest)
#include "translateform_test.moc"
