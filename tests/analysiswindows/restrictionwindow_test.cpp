/*
 * Tests the restriction window and its parts over a SequenceEditor holding a two-line record. The
 * window filters enzymes by the names typed and by the cut count, site length and sold-only
 * settings. It lists them with their cut positions, labels single and double cutters on a map, and
 * moves the editor selection from site to site. Selected rows form a digest shown as gel bands and
 * as a fragment table with tab-separated export. Named sets persist through QSettings, which
 * initTestCase points at a test store and empties; init and cleanup give every test a fresh editor
 * and window.
 */
#include "analysiswindows/gelview.h"
#include "analysiswindows/restrictionmapview.h"
#include "analysiswindows/restrictionwindow.h"
#include "analysiswindows/rulerstep.h"
#include "controls/sequenceeditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// EcoRI at 5 and 51, BsaI (bottom strand) at 15, BamHI at 27; the body's line break falls
// after base 30, so the editor offsets of the second EcoRI site are two further on.
const QString plasmid =
    QStringLiteral("AAAAAGAATTCAAAAGAGACCAAAAAAGGA\r\nTCCAAAAAAAAAAAAAAAAAAGAATTCAAAAAAA");

// A cell without an item reads as an empty string, so rows keep their width.
QStringList row(QTableWidget* t, int r)
{
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c)
        cells << (t->item(r, c) != nullptr ? t->item(r, c)->text() : QString());
    return cells;
}

QList<QStringList> rows(QTableWidget* t)
{
    QList<QStringList> all;
    for (int r = 0; r < t->rowCount(); ++r)
        all << row(t, r);
    return all;
}

} // namespace

class RestrictionWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SequenceEditor> editor;
    // Built over editor.get(), and reset before editor in cleanup.
    std::unique_ptr<RestrictionWindow> window;

    // Returns -1 when no row's first cell names the enzyme.
    int rowOf(const QString& enzyme)
    {
        for (int r = 0; r < window->tbEnzymes->rowCount(); ++r)
            if (window->tbEnzymes->item(r, 0)->text() == enzyme)
                return r;
        return -1;
    }
    // Holds Control so that a second row joins the selection; gelOfADigest relies on this to
    // digest with both enzymes.
    void clickRow(const QString& enzyme)
    {
        const int r = rowOf(enzyme);
        // A failing QVERIFY returns only from this helper, and the calling test goes on.
        QVERIFY(r >= 0);
        const QRect cellRect = window->tbEnzymes->visualItemRect(window->tbEnzymes->item(r, 0));
        QTest::mouseClick(window->tbEnzymes->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          cellRect.center());
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("HelixorTest"));
        QCoreApplication::setApplicationName(QStringLiteral("restrictionwindow_test"));
        // Empties the test store so sets saved in an earlier run do not show.
        QSettings().clear();
    }

    void init()
    {
        editor = std::make_unique<SequenceEditor>();
        // The header line is 10 characters, which is why editor offsets below add 10.
        editor->setText(QStringLiteral(">p1 test\r\n").append(plasmid).toStdU16String());
        window = std::make_unique<RestrictionWindow>(editor.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Restriction Sites"));
        QVERIFY(!window->isModal());
    }

    void cleanup()
    {
        window.reset();
        editor.reset();
    }

    // The map's ruler numbers a round step that leaves room for each number (a 7477-base
    // record once got a tick every 100 bases, their numbers written over each other).
    void rulerStepLeavesRoomForItsNumbers_data()
    {
        QTest::addColumn<qulonglong>("bases");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<double>("step");
        // For example, 7477 bases across 840 pixels are numbered every 1000.
        QTest::newRow("7477 bases") << 7477ull << 840 << 1000.0;
        QTest::newRow("420 bases") << 420ull << 840 << 50.0;
        QTest::newRow("5 Mb") << 5000000ull << 840 << 500000.0;
        QTest::newRow("12 bases") << 12ull << 840 << 2.0;
        QTest::newRow("no room") << 100ull << 0 << 10000.0;
    }
    void rulerStepLeavesRoomForItsNumbers()
    {
        QFETCH(qulonglong, bases);
        QFETCH(int, pixels);
        QFETCH(double, step);
        QCOMPARE(rulerStep(bases, pixels), step);
    }

    // Hundreds of single and double cutters (every sold enzyme on a small plasmid) once piled
    // their labels above the top of the map; those without room are left out and counted.
    void labelsWithoutRoomAreLeftOutAndCounted_data()
    {
        QTest::addColumn<bool>("circular");
        QTest::newRow("ruler") << false;
        QTest::newRow("circle") << true;
    }
    void labelsWithoutRoomAreLeftOutAndCounted()
    {
        QFETCH(bool, circular);
        RestrictionMapView map;
        map.resize(640, 240);
        std::vector<RestrictionMapView::Label> labels;
        for (int i = 0; i < 400; ++i)
            labels.push_back({QStringLiteral("Enz%1").arg(i), std::uint64_t(i) * 10, i});
        map.setMap(5000, circular, labels);
        std::size_t drawn = 0;
        for (const QRect& r : map.labelRects()) {
            // A null rectangle marks a label that was left out.
            if (r.isNull())
                continue;
            ++drawn;
            QVERIFY2(map.rect().contains(r),
                     qPrintable(QStringLiteral("%1,%2").arg(r.x()).arg(r.y())));
        }
        QVERIFY(drawn > 10);
        QVERIFY(map.hiddenLabels() > 0);
        // Every label is either drawn or counted hidden, never lost.
        QCOMPARE(drawn + map.hiddenLabels(), labels.size());
        // A few labels all find room.
        labels.resize(3);
        map.setMap(5000, circular, labels);
        QCOMPARE(map.hiddenLabels(), std::size_t{0});
    }

    void tableOfAKnownSequence()
    {
        // Names can be split by comma or space and match whatever their case.
        window->edNames->setText(QStringLiteral("EcoRI, bamhi BsaI"));
        // Rows are sorted by name. Cut positions are one-based for the base after the cut, e.g.
        // EcoRI's first site starts at base 6 and is cut after its G, giving 7.
        QCOMPARE(rows(window->tbEnzymes),
                 (QList<QStringList>{{QStringLiteral("BamHI"), QStringLiteral("G^GATCC"),
                                      QStringLiteral("1"), QStringLiteral("29")},
                                     {QStringLiteral("BsaI"), QStringLiteral("GGTCTC(1/5)"),
                                      QStringLiteral("1"), QStringLiteral("11")},
                                     {QStringLiteral("EcoRI"), QStringLiteral("G^AATTC"),
                                      QStringLiteral("2"), QStringLiteral("7, 53")}}));
        // The map labels the single and double cutters at their cuts.
        QStringList labels;
        for (const RestrictionMapView::Label& l : window->map->labels())
            labels << l.text + QLatin1Char('@') + QString::number(l.position);
        // Map labels are ordered along the sequence and sit one less than the table's figures,
        // e.g. EcoRI 7 in the table is 6 on the map.
        QCOMPARE(labels, (QStringList{QStringLiteral("EcoRI@6"), QStringLiteral("BsaI@10"),
                                      QStringLiteral("BamHI@28"), QStringLiteral("EcoRI@52")}));
    }

    void filters()
    {
        window->edNames->setText(QStringLiteral("EcoRI, BamHI, BsaI"));
        window->cbCuts->setCurrentIndex(1); // single cutters
        // Only BamHI and BsaI cut once.
        QCOMPARE(window->tbEnzymes->rowCount(), 2);
        window->cbCuts->setCurrentIndex(2); // double cutters
        QCOMPARE(window->tbEnzymes->rowCount(), 1);
        QCOMPARE(window->tbEnzymes->item(0, 0)->text(), QStringLiteral("EcoRI"));
        // Four-base sites among all sold enzymes: MboI's GATC in BamHI's site, not EcoRI.
        window->edNames->clear();
        window->cbCuts->setCurrentIndex(0);
        window->cbSiteLength->setCurrentIndex(1);
        // MboI's GATC lies inside BamHI's GGATCC, so it is found, while EcoRI's six-base site is
        // filtered out.
        QVERIFY(rowOf(QStringLiteral("MboI")) >= 0);
        QCOMPARE(rowOf(QStringLiteral("EcoRI")), -1);
        for (int r = 0; r < window->tbEnzymes->rowCount(); ++r) {
            const QString site = window->tbEnzymes->item(r, 1)->text().remove(QLatin1Char('^'));
            // The cut mark is removed before the length is counted; sites written with a bracketed
            // offset pass as well.
            QVERIFY2(site.size() == 4 || site.contains(QLatin1Char('(')),
                     qPrintable(window->tbEnzymes->item(r, 0)->text()));
        }
        // Not sold: only with the box unticked.
        window->cbSiteLength->setCurrentIndex(0);
        const int sold = window->tbEnzymes->rowCount();
        window->chSoldOnly->setChecked(false);
        QVERIFY(window->tbEnzymes->rowCount() > sold);
    }

    void clickSelectsTheSiteThenTheNext()
    {
        window->edNames->setText(QStringLiteral("EcoRI"));
        clickRow(QStringLiteral("EcoRI"));
        // The site starts at body base 5 plus the 10-character header.
        QCOMPARE(editor->selStart(), 10 + 5);
        QCOMPARE(editor->selLength(), 6);
        QCOMPARE(QString::fromStdU16String(editor->text()).mid(15, 6), QStringLiteral("GAATTC"));
        clickRow(QStringLiteral("EcoRI"));
        // The second site is at body base 51, plus the header and the two-character line break.
        QCOMPARE(editor->selStart(), 10 + 51 + 2);
        QCOMPARE(editor->selLength(), 6);
        // A click on its label on the map does the same, going round.
        const auto& rects = window->map->labelRects();
        QVERIFY(!rects.empty());
        QTest::mouseClick(window->map, Qt::LeftButton, {}, rects.front().center());
        // The first label is EcoRI at 6, and clicking it after the second site goes back round to
        // the first.
        QCOMPARE(editor->selStart(), 15);
    }

    void gelOfADigest()
    {
        window->edNames->setText(QStringLiteral("EcoRI, BamHI"));
        clickRow(QStringLiteral("BamHI"));
        clickRow(QStringLiteral("EcoRI"));
        std::vector<std::uint64_t> digest;
        std::vector<std::uint64_t> ladder;
        for (const GelView::Band& b : window->gel->bands())
            (b.lane == 1 ? digest : ladder).push_back(b.size);
        // Fragments are listed in sequence order and add up to the 64-base body.
        QCOMPARE(digest, (std::vector<std::uint64_t>{6, 22, 24, 12}));
        QCOMPARE(ladder.size(), std::size_t{10}); // the 1 kb ladder's bands
        // Larger fragments run less far, on a log scale.
        const auto at = [&](std::uint64_t size) {
            for (const GelView::Band& b : window->gel->bands())
                if (b.lane == 1 && b.size == size)
                    return b.position;
            return -1.0;
        };
        // Positions grow with running distance, so the 24-base band has the smallest value.
        QVERIFY(at(24) < at(12) && at(12) < at(6));
        QCOMPARE(window->tbFragments->rowCount(), 4);
        // An end of the sequence has no enzyme and is written as "-".
        QCOMPARE(window->fragmentsTsv(), std::string("sequence\tstart\tend\tlength\tfrom\tto\n"
                                                     "p1\t1\t6\t6\t-\tEcoRI\n"
                                                     "p1\t7\t28\t22\tEcoRI\tBamHI\n"
                                                     "p1\t29\t52\t24\tBamHI\tEcoRI\n"
                                                     "p1\t53\t64\t12\tEcoRI\t-\n"));
        window->chCircular->setChecked(true);
        window->edNames->setText(QStringLiteral("EcoRI, BamHI"));
        clickRow(QStringLiteral("BamHI"));
        clickRow(QStringLiteral("EcoRI"));
        // On a circle the three cuts give three fragments: the end pieces of 12 and 6 join.
        QCOMPARE(window->tbFragments->rowCount(), 3);
    }

    void followsEditsAndKeepsSets()
    {
        window->edNames->setText(QStringLiteral("EcoRI, BamHI"));
        window->saveSet(QStringLiteral("cloning"));
        // The new text has only a BamHI site, while the filter still names both enzymes.
        editor->setText(u">p1\r\nGGATCCAAAAAAAAAA");
        QTRY_COMPARE(window->tbEnzymes->rowCount(), 1);
        QCOMPARE(window->tbEnzymes->item(0, 0)->text(), QStringLiteral("BamHI"));
        // A window opened later reads the set from the settings.
        RestrictionWindow second(editor.get());
        // The set is found at an index after 0.
        QVERIFY(second.cbSets->findText(QStringLiteral("cloning")) > 0);
        // The set is stored as a list under RestrictionSets/, in the order the names were typed.
        QCOMPARE(QSettings().value(QStringLiteral("RestrictionSets/cloning")).toStringList(),
                 (QStringList{QStringLiteral("EcoRI"), QStringLiteral("BamHI")}));
    }
};

QTEST_MAIN(RestrictionWindowTest)
#include "restrictionwindow_test.moc"
