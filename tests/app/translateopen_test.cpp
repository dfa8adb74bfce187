// The main window's Translate opens the translation window over it, hands it the body of the
// text, and destroys it when it closes.

#include "app/mainform.h"
#include "controls/sequenceeditor.h"
#include "translate/translateform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TranslateOpenTest : public QObject {
    Q_OBJECT

private slots:
    void openedFromTheMainWindow();
};

void TranslateOpenTest::openedFromTheMainWindow()
{
    MainForm main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.mlSequence->setText(u">s1\r\nATGGCCATTGTA");

    QString singleStrand;
    QString aminoAcids;
    QTimer::singleShot(0, &main, [&] {
        auto* form = qobject_cast<TranslateForm*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->parentWidget(), &main);
        singleStrand = QString::fromStdU16String(form->mlTranslate->text());
        form->rgDisplayItems->button(3)->click();
        aminoAcids = QString::fromStdU16String(form->mlTranslate->text());
        form->btClose->click();
    });
    main.btTranslate->click();
    QCOMPARE(singleStrand, QStringLiteral("    1  ATGGCCATTG TA\r\n"));
    QCOMPARE(aminoAcids, QStringLiteral(">frame1\r\nMAIV\r\n>frame2\r\nWPL\r\n>frame3\r\nGHC\r\n"));
    QVERIFY(!main.findChild<TranslateForm*>()); // destroyed when it closed
}

QTEST_MAIN(TranslateOpenTest)
#include "translateopen_test.moc"
