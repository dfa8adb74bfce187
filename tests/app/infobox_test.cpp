/*
 * Checks the about box both as laid out and as operated. Before each test, a 600 × 480 owner
 * window is shown and a fresh InfoBox is opened over it; it must become active with its OK button
 * focused. After each test, both are destroyed. The data-driven key test and the click test then
 * check which inputs close the box with an Accepted result.
 */
#include "app/infobox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

class InfoBoxTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<InfoBox> box;

private slots:
    void init()
    {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 80, 600, 480);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
        box = std::make_unique<InfoBox>(owner.get());
        box->open();
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        // Focus settles asynchronously, so QTRY_COMPARE polls. The key test relies on this focus.
        QTRY_COMPARE(QApplication::focusWidget(), box->SB_OK);
    }
    void cleanup()
    {
        // The box is destroyed first. It was built with the owner as its argument, and deleting
        // the owner first could take the box down with it under its unique_ptr.
        box.reset();
        owner.reset();
    }

    void asDesigned()
    {
        QCOMPARE(box->objectName(), QStringLiteral("Dlg_Infobox"));
        QCOMPARE(box->windowTitle(), QStringLiteral("About Helixor"));
        QCOMPARE(box->size(), QSize(336, 240));
        const Qt::WindowFlags flags = box->windowFlags();
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        // The box must be centred on its owner's frame, not placed by the window manager.
        QCOMPARE(box->frameGeometry().center(), owner->frameGeometry().center());
        QCOMPARE(box->ProgramIcon->geometry(), QRect(16, 24, 129, 183));
        QVERIFY(box->ProgramIcon->hasScaledContents());
        QVERIFY(!box->ProgramIcon->pixmap().isNull());
        QVERIFY(!box->ProgramIcon->toolTip().isEmpty());
        QCOMPARE(box->Label2->text(), QStringLiteral("Helixor"));
        QCOMPARE(box->Label2->font().pixelSize(), 32);
        QVERIFY(box->Label2->font().bold());
        QCOMPARE(box->Label3->text(), QStringLiteral("Development"));
        QCOMPARE(box->SB_OK->geometry(), QRect(190, 189, 75, 25));
        // Every label fits inside the box.
        for (const QLabel* label : box->findChildren<QLabel*>())
            QVERIFY2(box->rect().contains(label->geometry()), qPrintable(label->objectName()));
    }

    // Return, keypad Enter and Space must close the box, while Escape must leave it open.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        // The key goes to whatever has focus, which init made SB_OK.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(box->isVisible(), !closes);
        if (closes)
            QCOMPARE(box->result(), int(QDialog::Accepted));
    }

    void clickCloses()
    {
        // A single left click on OK must hide the box with the same Accepted result as the keys.
        QTest::mouseClick(box->SB_OK, Qt::LeftButton);
        QVERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(InfoBoxTest)
#include "infobox_test.moc"
