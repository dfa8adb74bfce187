/*
 * Tests FindDialog and showMessage with a plain QWidget as owner: the dialog's field, buttons and
 * label, its find and showing signals, its position rule and posted closing, and the look of the
 * message box. execute opens the dialog without blocking, or raises it when it is already open,
 * and showing is emitted only on a real open, before the dialog becomes visible. ModalWatcher's
 * callback gets the box during showMessage, checks it and clicks Ok, and checked shows that the
 * callback ran.
 */
#include "controls/finddialog.h"
#include "controls/messagebox.h"
#include "tests/support/modalwatcher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class FindDialogTest : public QObject {
    Q_OBJECT

private slots:
    void hasTheFieldAndButtons();
    void findNextRaisesFind();
    void showingComesBeforeVisibleAndOnlyOnOpen();
    void positionRule();
    void requestCloseIsPosted();
    void messageBoxHasNoIconAndOneButton();
};

void FindDialogTest::hasTheFieldAndButtons()
{
    QWidget owner;
    FindDialog dlg(&owner);
    QVERIFY(!dlg.isModal());
    QCOMPARE(dlg.findEdit()->maxLength(), 255);
    QCOMPARE(dlg.findNextButton()->text(), QStringLiteral("Find Next"));
    QVERIFY(dlg.findNextButton()->isDefault());
    QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("Cancel"));
    bool label = false;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        label = label || l->text() == QStringLiteral("Find what:");
    QVERIFY(label);
    // setFindText cuts a longer text to the field's limit of 255.
    dlg.setFindText(QString(300, QLatin1Char('a')));
    QCOMPARE(dlg.findText().size(), 255);
}

void FindDialogTest::findNextRaisesFind()
{
    QWidget owner;
    FindDialog dlg(&owner);
    QSignalSpy find(&dlg, &FindDialog::find);
    dlg.execute();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.setFindText(QStringLiteral("cg"));
    QTest::mouseClick(dlg.findNextButton(), Qt::LeftButton);
    QCOMPARE(find.count(), 1);
    // A second find comes from Return, and the dialog stays open after both.
    QTest::keyClick(dlg.findEdit(), Qt::Key_Return); // the default button
    QCOMPARE(find.count(), 2);
    QVERIFY(dlg.isOpen());
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    QVERIFY(!dlg.isOpen());
}

void FindDialogTest::showingComesBeforeVisibleAndOnlyOnOpen()
{
    QWidget owner;
    FindDialog dlg(&owner);
    int shows = 0;
    bool visibleThen = true;
    connect(&dlg, &FindDialog::showing, [&] {
        ++shows;
        // Read inside the handler: showing comes before the dialog is visible, so the handler can
        // still change it, such as its title.
        visibleThen = dlg.isVisible();
        dlg.setWindowTitle(QStringLiteral("Find DNA"));
    });
    dlg.execute();
    QCOMPARE(shows, 1);
    QVERIFY(!visibleThen);
    QVERIFY(dlg.isOpen());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Find DNA"));
    dlg.execute(); // already open: only brought to the front
    QCOMPARE(shows, 1);
    dlg.close();
    dlg.execute();
    QCOMPARE(shows, 2);
}

void FindDialogTest::positionRule()
{
    QWidget owner;
    FindDialog dlg(&owner);
    // setPosition remembers the point, and each later call is compared with the last point given.
    dlg.setPosition(QPoint(622, 112));
    dlg.execute();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.pos(), QPoint(622, 112));
    dlg.move(300, 300);                // the user moves it
    dlg.setPosition(QPoint(622, 112)); // same point: stays where the user put it
    QCOMPARE(dlg.pos(), QPoint(300, 300));
    dlg.setPosition(QPoint(722, 112)); // a new point moves it
    QCOMPARE(dlg.pos(), QPoint(722, 112));
    dlg.move(10, 10);
    dlg.close();
    dlg.setPosition(QPoint(722, 112));
    dlg.execute(); // a closed dialog opens at the point
    QCOMPARE(dlg.pos(), QPoint(722, 112));
}

void FindDialogTest::requestCloseIsPosted()
{
    QWidget owner;
    FindDialog dlg(&owner);
    dlg.execute();
    dlg.requestClose();
    // requestClose posts the close, so the dialog is still open right after the call and closes
    // once events are processed.
    QVERIFY(dlg.isOpen());
    QTRY_VERIFY(!dlg.isOpen());
}

void FindDialogTest::messageBoxHasNoIconAndOneButton()
{
    bool checked = false;
    testsupport::ModalWatcher<QMessageBox> watcher([&](QMessageBox* box) {
        QCOMPARE(box->windowTitle(), QStringLiteral("Find Error"));
        QCOMPARE(box->text(), QStringLiteral("Searchstring not found."));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        // The box has no parent widget.
        QVERIFY(box->parentWidget() == nullptr);
        checked = true;
        box->button(QMessageBox::Ok)->click();
    });
    showMessage(QStringLiteral("Find Error"), QStringLiteral("Searchstring not found."));
    QVERIFY(checked);
}

QTEST_MAIN(FindDialogTest)
#include "finddialog_test.moc"
