// The analysis windows of the main window and the command-line tool on one file: a circular
// GenBank record opened in the window gives the same restriction sites, the same ORFs and the
// same nearest-neighbour figures as helixor-cli restrict, orfs and primer on that file.

#include "analysis/primeranalysis.h"
#include "analysiswindows/orfmapwindow.h"
#include "analysiswindows/primeranalysiswindow.h"
#include "analysiswindows/restrictionwindow.h"
#include "app/mainform.h"
#include "controls/sequenceeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifndef HELIXOR_CLI
// With no path to the tool, init skips every test slot instead of running a process that cannot
// start.
#define HELIXOR_CLI ""
#endif

namespace {

QString dataFile(const char* name)
{
    // The data folder comes from the build as a string literal and is joined to the file name with
    // a slash.
    return QStringLiteral(HELIXOR_TEST_DATA "/") + QLatin1String(name);
}

// The tool's output lines for the arguments, or a failed check.
QStringList toolLines(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(HELIXOR_CLI), arguments);
    // A tool that fails or runs past 60 seconds gives one line carrying its error output, so the
    // comparison that follows fails and shows why, without aborting the slot.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {QStringLiteral("helixor-cli failed: ") +
                QString::fromUtf8(tool.readAllStandardError())};
    // SkipEmptyParts drops the empty entry after the final newline, so the count is the count of
    // lines.
    return QString::fromUtf8(tool.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString fixed(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    // A small negative value such as -0.001 rounds to "-0.00"; that reads back as zero, so the
    // sign goes, to match the tool.
    if (s.startsWith(QLatin1Char('-')) && s.toDouble() == 0.0)
        s.remove(0, 1); // the tool writes no "-0.00"
    return s;
}

} // namespace

class AnalysisAgreeTest : public QObject {
    Q_OBJECT

private:
    // Built in init and reset in cleanup, so each slot opens the file in a new window.
    std::unique_ptr<MainForm> form;
    const QString file = dataFile("hx174.gbk"); // circular, 420 bases

private slots:
    void init()
    {
        if (QStringLiteral(HELIXOR_CLI).isEmpty())
            QSKIP("The command-line tool is not built.");
        form = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Every slot starts with the record loaded; a failed open stops the slot here.
        QVERIFY(form->openFile(file));
    }
    void cleanup() { form.reset(); }

    void restrictionSitesAreTheToolsSites()
    {
        form->mRestrictionSites->trigger();
        auto* window = form->findChild<RestrictionWindow*>();
        QVERIFY(window != nullptr);
        // The record says it is circular, for the window as for the tool.
        QVERIFY(window->chCircular->isChecked());
        // Index 0 of both combo boxes, sold enzymes only and no name filter pick the list the tool
        // gives without options.
        window->cbCuts->setCurrentIndex(0);
        window->cbSiteLength->setCurrentIndex(0);
        window->chSoldOnly->setChecked(true);
        window->edNames->clear();
        window->recompute();
        QStringList shown;
        for (int row = 0; row < window->tbEnzymes->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells << window->tbEnzymes->item(row, column)->text();
            // The table separates positions with ", ", the tool with ",", so the cell is brought
            // to the tool's form.
            cells[3].replace(QStringLiteral(", "), QStringLiteral(","));
            shown << cells.join(QLatin1Char('\t'));
        }
        QStringList tool;
        for (const QString& line :
             toolLines({QStringLiteral("restrict"), QStringLiteral("--format"),
                        QStringLiteral("tsv"), file})) {
            // Without the identifier; the table shows the first 20 positions of an enzyme.
            QStringList f = line.split(QLatin1Char('\t')).mid(1);
            QStringList positions = f.value(3).split(QLatin1Char(','));
            if (positions.size() > 20)
                f[3] = QStringList(positions.mid(0, 20)).join(QLatin1Char(',')) +
                       QStringLiteral(",...");
            tool << f.join(QLatin1Char('\t'));
        }
        // More than ten lines make sure the match is not two empty lists.
        QVERIFY(tool.size() > 10);
        // Both lists are sorted, so only their contents must agree, not the order of the rows.
        shown.sort();
        tool.sort();
        QCOMPARE(shown, tool);
    }

    void orfsAreTheToolsOrfs()
    {
        form->mOrfMap->trigger();
        auto* window = form->findChild<OrfMapWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(window->cbCircular->isChecked());
        // 60 is passed to the tool as --min-length as well.
        window->seMinLength->setValue(60);
        window->refresh();
        QStringList shown;
        for (const helixor::Orf& orf : window->orfs())
            shown << QStringLiteral("%1\t%2\t%3\t%4")
                         .arg(orf.start)
                         .arg(orf.end)
                         .arg(orf.minusStrand() ? QLatin1Char('-') : QLatin1Char('+'))
                         .arg(orf.frame);
        QStringList tool;
        for (const QString& line :
             toolLines({QStringLiteral("orfs"), QStringLiteral("--min-length"),
                        QStringLiteral("60"), file})) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // Columns 1, 2, 5 and 6 of the tool's line are start, end, strand and frame, the four
            // values the window's ORFs are printed with.
            tool << QStringList{f.value(1), f.value(2), f.value(5), f.value(6)}.join(
                QLatin1Char('\t'));
        }
        QVERIFY(!tool.isEmpty());
        // No sort here: the window and the tool must list the ORFs in the same order.
        QCOMPARE(shown, tool);
    }

    void primerFiguresAreTheToolsFigures()
    {
        // Twenty bases of the record selected in the editor, and the same bases as a FASTA file.
        const std::int64_t start = form->mlSequence->text().find(u'\n') + 1;
        // The selection starts three characters past the first line break of the editor's text and
        // takes 20 characters.
        form->mlSequence->setSelStart(start + 3);
        form->mlSequence->setSelLength(20);
        const QString primer = QString::fromStdU16String(form->mlSequence->selText());
        form->mPrimerAnalysis->trigger();
        auto* window = form->findChild<PrimerAnalysisWindow*>();
        QVERIFY(window != nullptr);
        window->refresh();
        const helixor::PrimerFigures& figures = window->figures();
        // A thermodynamic result is required, since nearestNeighbour is read below without a
        // check.
        QVERIFY(figures.thermodynamic());

        QTemporaryDir folder;
        const QString fasta = folder.filePath(QStringLiteral("primer.fa"));
        QFile out(fasta);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(">p\n" + primer.toLatin1() + '\n');
        out.close();
        const QStringList lines = toolLines(
            {QStringLiteral("primer"), QStringLiteral("--format"), QStringLiteral("tsv"), fasta});
        // Field 1 is the length, 4 the melting point, 5 the free energy, 6 the hairpin and 7 the
        // self-dimer, each to two decimals.
        QCOMPARE(lines.size(), 2); // the header line and the primer's
        const QStringList f = lines.at(1).split(QLatin1Char('\t'));
        QCOMPARE(f.value(1), QString::number(figures.stats.length));
        QCOMPARE(f.value(4), fixed(figures.nearestNeighbour->meltingCelsius, 2));
        QCOMPARE(f.value(5), fixed(figures.nearestNeighbour->freeEnergyKcalPerMol, 2));
        // A missing hairpin or dimer counts as 0, so the tool must write 0.00 for it.
        const double hairpin =
            figures.hairpin ? figures.hairpin->structure.freeEnergyKcalPerMol : 0;
        const double dimer =
            figures.selfDimer ? figures.selfDimer->structure.freeEnergyKcalPerMol : 0;
        QCOMPARE(f.value(6), fixed(hairpin, 2));
        QCOMPARE(f.value(7), fixed(dimer, 2));
    }
};

// The slots run in their order of declaration, each between init and cleanup; the moc include is
// needed because Q_OBJECT is declared in this source.
QTEST_MAIN(AnalysisAgreeTest)
#include "analysisagree_test.moc"
