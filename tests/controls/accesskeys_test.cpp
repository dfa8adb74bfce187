/*
 * Tests access-key assignment for menu captions. assignAccessKeys takes captions in menu order and
 * returns them with one & mark each. Marks already present claim their letters first, letters
 * compare case-blind, and each remaining caption takes its first free letter or digit. Separators,
 * empty captions and captions with no free character pass through unchanged. The table rows in
 * assigns_data feed assigns; the other slots check that a second pass changes nothing and that
 * applyAccessKeys rewrites live QMenu and QMenuBar texts in place.
 */
#include "controls/accesskeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

// QTest runs the private slots in declaration order and calls assigns once per row that
// assigns_data adds.
class AccessKeysTest : public QObject {
    Q_OBJECT

private slots:
    void assigns_data();
    void assigns();
    void isStableWhenAppliedAgain();
    void rewritesMenuTextsAndKeepsShortcuts();
};

void AccessKeysTest::assigns_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("expected");
    const auto sep = QStringLiteral("-");
    // Only Tools and Help lack marks here; their first letters are free, so each takes it.
    QTest::newRow("menu bar") << QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                             QStringLiteral("Tools"), QStringLiteral("Help")}
                              << QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"),
                                             QStringLiteral("&Tools"), QStringLiteral("&Help")};
    QTest::newRow("file") << QStringList{QStringLiteral("New"), QStringLiteral("E&xit")}
                          << QStringList{QStringLiteral("&New"), QStringLiteral("E&xit")};
    // Cut's existing mark holds C, so Copy moves on to its next letter, o.
    QTest::newRow("edit") << QStringList{QStringLiteral("&Undo"),       sep,
                                         QStringLiteral("&Cut"),        QStringLiteral("&Copy"),
                                         QStringLiteral("&Paste"),      sep,
                                         QStringLiteral("Select &All"), sep,
                                         QStringLiteral("&Find...")}
                          << QStringList{QStringLiteral("&Undo"),       sep,
                                         QStringLiteral("&Cut"),        QStringLiteral("C&opy"),
                                         QStringLiteral("&Paste"),      sep,
                                         QStringLiteral("Select &All"), sep,
                                         QStringLiteral("&Find...")};
    // The first Replace takes R, so the second takes the next free letter of its caption, e.
    QTest::newRow("tools")
        << QStringList{QStringLiteral("Upper Case"), QStringLiteral("Lower Case"),
                       QStringLiteral("Invert Case"), QStringLiteral("Replace T with U"),
                       QStringLiteral("Replace U with T")}
        << QStringList{QStringLiteral("&Upper Case"), QStringLiteral("&Lower Case"),
                       QStringLiteral("&Invert Case"), QStringLiteral("&Replace T with U"),
                       QStringLiteral("R&eplace U with T")};
    QTest::newRow("help") << QStringList{QStringLiteral("About")}
                          << QStringList{QStringLiteral("&About")};
    QTest::newRow("separators pass, empty too")
        << QStringList{QString(), sep, QStringLiteral("x")}
        << QStringList{QString(), sep, QStringLiteral("&x")};
    // &abc claims a, so &Apple's mark on A is a clash and is dropped; its next letter, p, is free
    // and is used.
    QTest::newRow("case-blind, later mark dropped")
        << QStringList{QStringLiteral("&abc"), QStringLiteral("&Apple")}
        << QStringList{QStringLiteral("&abc"), QStringLiteral("A&pple")};
    // "&&" is a literal ampersand, not a mark, so A&&B still gets a mark on A, and "&&" alone has
    // no letter to mark.
    QTest::newRow("literal ampersand")
        << QStringList{QStringLiteral("A&&B"), QStringLiteral("&&")}
        << QStringList{QStringLiteral("&A&&B"), QStringLiteral("&&")};
    // a and b are both taken, so ab1 falls back to its digit. "a b" has only a, a space and b, so
    // it stays unmarked.
    QTest::newRow("digits and no free letter")
        << QStringList{QStringLiteral("ab"), QStringLiteral("ba"), QStringLiteral("ab1"),
                       QStringLiteral("a b")}
        << QStringList{QStringLiteral("&ab"), QStringLiteral("&ba"), QStringLiteral("ab&1"),
                       QStringLiteral("a b")};
    // Copy loses C to Cut even though Copy comes first, which shows that every existing mark is
    // claimed before any plain caption is given a letter.
    QTest::newRow("marks win over earlier plain captions")
        << QStringList{QStringLiteral("Copy"), QStringLiteral("&Cut")}
        << QStringList{QStringLiteral("C&opy"), QStringLiteral("&Cut")};
}

void AccessKeysTest::assigns()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, expected);
    QCOMPARE(assignAccessKeys(captions), expected);
}

void AccessKeysTest::isStableWhenAppliedAgain()
{
    // The first pass gives Replace U with T a mark on e; feeding the result back must keep every
    // mark where it is.
    const QStringList once =
        assignAccessKeys({QStringLiteral("&Cut"), QStringLiteral("&Copy"),
                          QStringLiteral("Replace T with U"), QStringLiteral("Replace U with T")});
    QCOMPARE(assignAccessKeys(once), once);
}

void AccessKeysTest::rewritesMenuTextsAndKeepsShortcuts()
{
    QMenuBar bar;
    QMenu* edit = bar.addMenu(QStringLiteral("&Edit"));
    QMenu* tools = bar.addMenu(QStringLiteral("Tools"));
    QAction* cut = edit->addAction(QStringLiteral("&Cut"));
    cut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    edit->addSeparator();
    QAction* copy = edit->addAction(QStringLiteral("&Copy"));
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // The Edit menu is handled before the bar, then the bar pass gives Tools its mark. The menu's
    // title and its menuAction text must both show it.
    applyAccessKeys(edit);
    applyAccessKeys(&bar);
    QCOMPARE(cut->text(), QStringLiteral("&Cut"));
    QCOMPARE(copy->text(), QStringLiteral("C&opy"));
    // Rewriting the caption must leave the keyboard shortcut set on the action untouched.
    QCOMPARE(copy->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(tools->menuAction()->text(), QStringLiteral("&Tools"));
    QCOMPARE(tools->title(), QStringLiteral("&Tools"));
    // A null menu must be accepted without crashing.
    applyAccessKeys(static_cast<QMenu*>(nullptr));
}

QTEST_MAIN(AccessKeysTest)
#include "accesskeys_test.moc"
