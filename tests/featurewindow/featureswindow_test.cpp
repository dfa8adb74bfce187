/*
 * Drives a FeaturesWindow through Qt Test slots, each starting from a fresh window that init fills
 * with a seven-feature, 100-base record and shows, and that cleanup deletes. The tests read the
 * table through the model's columns in their current order, sort by moving the header's sort
 * indicator, and filter by emitting cbKeys' activated signal. A feature index is its position in
 * the vector given to setFeatures and differs from its table row; rowOf and featureAt map between
 * the two. featureSelected is watched with QSignalSpy, and the copy entries are reached through
 * the context menu, the Ctrl+C key and the copy methods, with the text supplied by provider
 * callbacks.
 */
#include "featurewindow/featureswindow.h"

#include "controls/featurecolors.h"
#include "featurewindow/featurerows.h"
#include "featurewindow/featuretablemodel.h"
#include "seqio/annotatedreader.h"
#include "tests/support/modalwatcher.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

using helixor::seqio::Feature;
using helixor::seqio::Qualifier;

namespace {

// The location text goes through parseLocation, so every location in these tests is also a parser
// input; the braces fill key, location and qualifiers in that order.
Feature feature(std::string key, const std::string& location,
                std::vector<Qualifier> qualifiers = {})
{
    return {std::move(key), helixor::seqio::parseLocation(location), std::move(qualifiers)};
}

// Every qualifier made here is Quoted; tests that need Unquoted or Bare forms build Qualifier
// directly.
Qualifier q(std::string name, std::string value)
{
    return {std::move(name), std::move(value), Qualifier::Form::Quoted};
}

// A small record of 100 bases, circular, in file order.
std::vector<Feature> record()
{
    // Tests refer to features by their index here: 1 is lacZ, 2 the minus-strand CDS b0001, 4 the
    // origin-crossing CDS "over origin" and 6 the primer_bind site; lengths follow as 100, 11,
    // 6+11=17, 5, 11+6=17, 3+2=5 and 0.
    return {
        feature("source", "1..100", {q("organism", "synthetic construct")}),
        feature("gene", "20..30", {q("gene", "lacZ"), q("locus_tag", "b0344")}),
        feature("CDS", "complement(join(40..45,50..60))",
                {q("locus_tag", "b0001"), q("product", "thr leader")}),
        feature("promoter", "5..9"),
        feature("CDS", "join(90..100,1..6)", {q("label", "over origin"), q("gene", "ori")}),
        feature("misc_feature", "join(10..12,complement(14..15))", {q("note", "mixed")}),
        feature("primer_bind", "3^4", {q("product", "site")}),
    };
}

// Each text is read as Latin-1, so only plain ASCII expectations belong here.
QStringList strs(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromLatin1(t);
    return out;
}

// Reads the display text of column c row by row as the model now stands, so the result follows any
// sort or filter in force.
QStringList column(const FeatureTableModel& m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}

QStringList names(const FeatureTableModel& m)
{
    return column(m, FeatureTableModel::NameColumn);
}

} // namespace

// Each slot runs between init and cleanup, so no test sees another's sorting, filtering or
// providers.
class FeaturesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneRowPerFeature();
    void rowsOfAGenBankFile();
    void sortsByEachColumnAndBackToFileOrder();
    void selectionFollowsTheFeatureThroughSortAndRefill();
    void filtersByKey();
    void selectingARowNamesTheFeature();
    void ownerSelectionIsQuietAndShowsTheRow();
    void contextMenuCopiesThroughTheOwner();
    void copyErrorIsShown();

private:
    int rowOfName(const QString& name) const;
    QStringList menuTexts(int row, const QString& trigger = {});

    // Owned by the test: created in init, deleted and reset in cleanup.
    FeaturesWindow* w = nullptr;
};

void FeaturesWindowTest::init()
{
    w = new FeaturesWindow;
    w->setFeatures(record(), 100);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Makes the window the active one so that the key clicks and the Ctrl+C shortcut in later
    // tests go to it.
    QApplication::setActiveWindow(w);
}

void FeaturesWindowTest::cleanup()
{
    delete w;
    w = nullptr;
}

// Finds the row of a shown name as the model stands; -1 when the name is filtered out or absent,
// the first match if two rows share it.
int FeaturesWindowTest::rowOfName(const QString& name) const
{
    return static_cast<int>(names(*w->model()).indexOf(name));
}

void FeaturesWindowTest::oneRowPerFeature()
{
    QCOMPARE(w->windowTitle(), QStringLiteral("Features"));
    QVERIFY(!w->isModal());
    const FeatureTableModel& m = *w->model();
    QCOMPARE(m.rowCount(), 7);
    QCOMPARE(column(m, FeatureTableModel::KeyColumn),
             (strs({"source", "gene", "CDS", "promoter", "CDS", "misc_feature", "primer_bind"})));
    // The first of /label, /gene, /locus_tag, /product, else the key.
    QCOMPARE(names(m), (strs({"source", "lacZ", "b0001", "promoter", "over origin", "misc_feature",
                              "site"})));
    QCOMPARE(column(m, FeatureTableModel::LocationColumn),
             (strs({"1..100", "20..30", "complement(join(40..45,50..60))", "5..9",
                    "join(90..100,1..6)", "join(10..12,complement(14..15))", "3^4"})));
    // Lengths join the parts: join(40..45,50..60) is 6+11=17, join(90..100,1..6) is 11+6=17, and
    // the site 3^4 between two bases is 0.
    QCOMPARE(column(m, FeatureTableModel::LengthColumn),
             (strs({"100", "11", "17", "5", "17", "5", "0"})));
    // The complement gives "-"; misc_feature mixes a plus and a minus part and so shows ".".
    QCOMPARE(column(m, FeatureTableModel::StrandColumn),
             (strs({"+", "+", "-", "+", "+", ".", "+"})));
    // The key cell carries the key's color as its decoration.
    QCOMPARE(m.index(2, FeatureTableModel::KeyColumn).data(Qt::DecorationRole).value<QColor>(),
             featureColor("CDS"));
    QCOMPARE(m.headerData(FeatureTableModel::LocationColumn, Qt::Horizontal).toString(),
             QStringLiteral("Location"));
    QCOMPARE(w->lbCount->text(), QStringLiteral("7 features"));

    // A span over the origin (end before start) counts round the record's end.
    helixor::seqio::Location wrap = helixor::seqio::Location::range(95, 5);
    // In 0-based half-open terms 95..100 gives 5 bases and 0..5 gives 5 more, 10 in all on a
    // 100-base record.
    QCOMPARE(helixor::locationLength(wrap, 100), std::size_t(10));
    w->setFeatures({}, 0);
    QCOMPARE(w->model()->rowCount(), 0);
    // With no features the key list keeps only its first, "All keys", entry.
    QCOMPARE(w->cbKeys->count(), 1);
}

// A circular phage entry with the locations the feature table allows: over the origin, joined
// on the minus strand, partial, a site, one base within a range, an order, a single base and a
// part on another entry.
void FeaturesWindowTest::rowsOfAGenBankFile()
{
    // HELIXOR_ANNOTATED_DATA is a string literal joined at compile time with the file name.
    QFile file(QStringLiteral(HELIXOR_ANNOTATED_DATA "/hx174.gbk"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::vector<helixor::seqio::FileRecord> records = helixor::seqio::readAnnotatedRecords(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        helixor::seqio::FileFormat::GenBank, "hx174.gbk");
    QCOMPARE(records.size(), std::size_t(1));
    QVERIFY(records[0].annotation);
    // The sequence length is passed so that lengths of parts over the origin can be counted round
    // the record.
    w->setFeatures(records[0].annotation->features, records[0].sequence.size());
    const FeatureTableModel& m = *w->model();
    QCOMPARE(column(m, FeatureTableModel::KeyColumn),
             strs({"source", "gene", "CDS", "CDS", "misc_feature", "misc_feature", "variation",
                   "misc_feature", "misc_feature", "gene"}));
    QCOMPARE(names(m), strs({"source", "A", "A", "B", "misc_feature", "misc_feature", "variation",
                             "misc_feature", "misc_feature", "C"}));
    QCOMPARE(column(m, FeatureTableModel::LocationColumn),
             strs({"1..420", "join(301..420,1..90)", "join(301..420,1..90)",
                   "complement(join(100..150,170..229))", "<230..>260", "265^266", "270.280",
                   "order(282..285,290..295)", "296", "join(231..240,J00194.1:100..202)"}));
    // Worked: 120+90=210 over the origin, 51+60=111 on the minus strand, 31 for the partial range
    // (the < and > leave the length alone), 0 for the site, 1 for 270.280 and for 296, 4+6=10 for
    // the order, and 10+103=113 where the part on another entry counts too.
    QCOMPARE(column(m, FeatureTableModel::LengthColumn),
             strs({"420", "210", "210", "111", "31", "0", "1", "10", "1", "113"}));
    // Only the complement gives "-"; the join over the origin stays "+".
    QCOMPARE(column(m, FeatureTableModel::StrandColumn),
             strs({"+", "+", "+", "-", "+", "+", "+", "+", "+", "+"}));
}

void FeaturesWindowTest::sortsByEachColumnAndBackToFileOrder()
{
    QHeaderView* header = w->tbFeatures->horizontalHeader();
    const FeatureTableModel& m = *w->model();
    // Moving the sort indicator is what sorts the model here; no sort call is made until the end.
    header->setSortIndicator(FeatureTableModel::LocationColumn, Qt::AscendingOrder);
    // By first base, numerically: 90..100 wraps to 1..6 and so starts at base 1 too.
    QCOMPARE(
        column(m, FeatureTableModel::LocationColumn),
        (strs({"1..100", "join(90..100,1..6)", "3^4", "5..9", "join(10..12,complement(14..15))",
               "20..30", "complement(join(40..45,50..60))"})));
    header->setSortIndicator(FeatureTableModel::LengthColumn, Qt::DescendingOrder);
    // Ties among the 17s and the 5s keep their file order even though the order is descending:
    // b0001 (index 2) before "over origin" (index 4).
    QCOMPARE(column(m, FeatureTableModel::LengthColumn),
             (strs({"100", "17", "17", "11", "5", "5", "0"})));
    // Equal lengths keep their file order, in either direction.
    QCOMPARE(names(m).mid(1, 2), (strs({"b0001", "over origin"})));
    header->setSortIndicator(FeatureTableModel::KeyColumn, Qt::AscendingOrder);
    QCOMPARE(column(m, FeatureTableModel::KeyColumn),
             (strs({"CDS", "CDS", "gene", "misc_feature", "primer_bind", "promoter", "source"})));
    header->setSortIndicator(FeatureTableModel::NameColumn, Qt::AscendingOrder);
    QCOMPARE(names(m), (strs({"b0001", "lacZ", "misc_feature", "over origin", "promoter", "site",
                              "source"})));
    header->setSortIndicator(FeatureTableModel::StrandColumn, Qt::AscendingOrder);
    // Strand texts sort as characters: '+' before '-' before '.'.
    QCOMPARE(column(m, FeatureTableModel::StrandColumn),
             (strs({"+", "+", "+", "+", "+", "-", "."})));
    // A column of -1 drops the sort and puts the rows back in file order.
    w->model()->sort(-1);
    QCOMPARE(names(m), (strs({"source", "lacZ", "b0001", "promoter", "over origin", "misc_feature",
                              "site"})));
}

void FeaturesWindowTest::selectionFollowsTheFeatureThroughSortAndRefill()
{
    // Index 4 is "over origin", whose row in file order is also 4.
    w->setCurrentFeature(4); // "over origin"
    QCOMPARE(w->currentFeature(), 4);
    w->tbFeatures->horizontalHeader()->setSortIndicator(FeatureTableModel::NameColumn,
                                                        Qt::DescendingOrder);
    // currentFeature is a feature index, so a sort changes its row but not its value.
    QCOMPARE(w->currentFeature(), 4);
    QCOMPARE(w->tbFeatures->selectionModel()->selectedRows().value(0).row(),
             rowOfName(QStringLiteral("over origin")));
    // An edit refills the list: the same feature stays selected, the order stays.
    std::vector<Feature> edited = record();
    edited[4].location = helixor::seqio::parseLocation("join(91..100,1..6)");
    // The spy starts after the selection was made, so it counts only what the refill emits.
    QSignalSpy selected(w, &FeaturesWindow::featureSelected);
    w->setFeatures(edited, 100);
    QCOMPARE(w->currentFeature(), 4);
    QCOMPARE(selected.count(), 0);
    // The descending name sort survives the refill: "source" sorts last by name and so comes
    // first.
    QCOMPARE(names(*w->model()).first(), QStringLiteral("source"));
    // rowOf turns the feature index into its row in the sorted table; the length cell holds a
    // qulonglong, not text.
    QCOMPARE(w->model()->index(w->model()->rowOf(4), FeatureTableModel::LengthColumn).data(),
             QVariant(qulonglong(16)));
}

void FeaturesWindowTest::filtersByKey()
{
    // "All keys" plus one entry per distinct key, sorted; CDS appears twice in the record but once
    // here.
    QCOMPARE(w->cbKeys->count(), 7);
    QStringList entries;
    for (int i = 0; i < w->cbKeys->count(); ++i)
        entries << w->cbKeys->itemText(i);
    QCOMPARE(entries, (strs({"All keys", "CDS", "gene", "misc_feature", "primer_bind", "promoter",
                             "source"})));
    // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice
    // would.
    w->cbKeys->setCurrentIndex(1);
    emit w->cbKeys->activated(1);
    QCOMPARE(names(*w->model()), (strs({"b0001", "over origin"})));
    QCOMPARE(w->lbCount->text(), QStringLiteral("2 of 7 features"));
    // Feature 1 is the gene, hidden by the CDS filter, so it has no row.
    QCOMPARE(w->model()->rowOf(1), -1);
    QCOMPARE(w->model()->featureAt(1), 4);
    // The filter holds through a refill while its key is still there, and lets go after.
    w->setFeatures(record(), 100);
    QCOMPARE(w->model()->rowCount(), 2);
    QCOMPARE(w->cbKeys->currentText(), QStringLiteral("CDS"));
    std::vector<Feature> noCds = record();
    // Index 4 goes first so that index 2 still points at the other CDS; the other order would
    // remove the gene at 3 instead.
    noCds.erase(noCds.begin() + 4);
    noCds.erase(noCds.begin() + 2);
    w->setFeatures(noCds, 100);
    QCOMPARE(w->model()->rowCount(), 5);
    // No CDS is left, so the filter falls back to "All keys" and all five remaining features show.
    QCOMPARE(w->cbKeys->currentIndex(), 0);
    QCOMPARE(w->model()->keyCount(QStringLiteral("CDS")), 0);
    QCOMPARE(w->model()->keyCount(QStringLiteral("gene")), 1);
}

void FeaturesWindowTest::selectingARowNamesTheFeature()
{
    // Sorting by location puts lacZ (20..30) at row 5, so its row and its feature index 1 differ.
    w->tbFeatures->horizontalHeader()->setSortIndicator(FeatureTableModel::LocationColumn,
                                                        Qt::AscendingOrder);
    QSignalSpy selected(w, &FeaturesWindow::featureSelected);
    QTableView* t = w->tbFeatures;
    const int row = rowOfName(QStringLiteral("lacZ"));
    const QRect cell = t->visualRect(t->model()->index(row, FeatureTableModel::NameColumn));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 1); // its index in the record, not its row
    QCOMPARE(w->currentFeature(), 1);
    // The keys move the selection too.
    QTest::keyClick(t, Qt::Key_Down);
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).toInt(), 2);
    // Enter on the selected row asks for it again.
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(selected.count(), 3);
    QCOMPARE(selected.at(2).at(0).toInt(), 2);
}

void FeaturesWindowTest::ownerSelectionIsQuietAndShowsTheRow()
{
    QSignalSpy selected(w, &FeaturesWindow::featureSelected);
    // The combo's item data holds the key itself, so findData finds the entry by key.
    w->cbKeys->setCurrentIndex(w->cbKeys->findData(QStringLiteral("gene")));
    emit w->cbKeys->activated(w->cbKeys->currentIndex());
    QCOMPARE(w->model()->rowCount(), 1);
    // A feature the filter hides: the filter goes so that its row can show.
    w->setCurrentFeature(6);
    QCOMPARE(w->currentFeature(), 6);
    QCOMPARE(w->model()->rowCount(), 7);
    QCOMPARE(w->cbKeys->currentIndex(), 0);
    // -1 clears the selection; like 6 above, it emits nothing.
    w->setCurrentFeature(-1);
    QCOMPARE(w->currentFeature(), -1);
    QCOMPARE(selected.count(), 0);
}

// Opens the context menu on `row` and returns its entries ("-" after a disabled one); with
// `trigger`, runs the entry of that text.
QStringList FeaturesWindowTest::menuTexts(int row, const QString& trigger)
{
    QStringList texts;
    // Queued before the menu opens, the zero-delay timer fires inside the menu's own event loop,
    // so texts is filled before the emit below returns and the references captured stay valid.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failing QVERIFY here returns from the lambda only, leaving texts empty.
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            // Mnemonic ampersands are dropped so entries compare with their plain words.
            const QString text = a->text().remove(QLatin1Char('&'));
            texts << text + (a->isEnabled() ? QString() : QStringLiteral("-"));
            if (text == trigger)
                chosen = a;
        }
        // The menu closes first and only then does the chosen action run.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    QTableView* t = w->tbFeatures;
    const QPoint at = t->visualRect(t->model()->index(row, 0)).center();
    // The signal is emitted directly instead of a right click; visualRect gives viewport
    // coordinates, as the signal expects.
    emit t->customContextMenuRequested(at);
    return texts;
}

void FeaturesWindowTest::contextMenuCopiesThroughTheOwner()
{
    // Without providers the entries are there but disabled.
    QCOMPARE(menuTexts(2), (strs({"Copy Sequence-", "Copy Translation-"})));
    QCOMPARE(menuTexts(1), (strs({"Copy Sequence-"})));

    std::vector<int> asked;
    // Providers receive the feature index, not the row; asked records each call.
    w->setSequenceProvider([&](int f) {
        asked.push_back(f);
        // The second CopyText field is the error; empty means the text is copied.
        return FeaturesWindow::CopyText{QStringLiteral(">seq_%1\r\nACGT").arg(f + 1), {}};
    });
    w->setTranslationProvider([&](int f) {
        asked.push_back(100 + f);
        return FeaturesWindow::CopyText{QStringLiteral("MKV"), {}};
    });
    QClipboard* cb = QGuiApplication::clipboard();
    QCOMPARE(menuTexts(2, QStringLiteral("Copy Sequence")),
             (strs({"Copy Sequence", "Copy Translation"})));
    // Feature 2 gives ">seq_3" because the provider numbers from f + 1.
    QCOMPARE(cb->text(), QStringLiteral(">seq_3\r\nACGT"));
    QCOMPARE(w->currentFeature(), 2); // the row under the pointer became the selected one
    QCOMPARE(menuTexts(2, QStringLiteral("Copy Translation")).size(), 2);
    QCOMPARE(cb->text(), QStringLiteral("MKV"));
    // Not a CDS: no translation, not even when asked for directly.
    QCOMPARE(menuTexts(1), (strs({"Copy Sequence"})));
    w->copyTranslation(1);
    // Only the two triggered entries called a provider (2, and 100+2 for the translation); opening
    // menus and the direct call for the gene called none.
    QCOMPARE(asked, (std::vector<int>{2, 102}));
    // Ctrl+C in the list copies the selected feature's sequence.
    w->setCurrentFeature(3);
    // The table needs focus for the Ctrl+C key to reach it; feature 3 then gives ">seq_4".
    w->tbFeatures->setFocus();
    QTest::keyClick(w->tbFeatures, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(cb->text(), QStringLiteral(">seq_4\r\nACGT"));
}

void FeaturesWindowTest::copyErrorIsShown()
{
    // A known clipboard text shows afterwards whether the failed copy left it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    w->setSequenceProvider([](int) {
        return FeaturesWindow::CopyText{
            {}, QStringLiteral("The feature runs past the end of the sequence.")};
    });
    const testsupport::MessageSeen seen = testsupport::messageOf([&] { w->copySequence(0); });
    // The message takes the window title as its caption and the provider's error as its text.
    QCOMPARE(seen.caption, QStringLiteral("Features"));
    QCOMPARE(seen.text, QStringLiteral("The feature runs past the end of the sequence."));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class lives in this file.
QTEST_MAIN(FeaturesWindowTest)
#include "featureswindow_test.moc"
