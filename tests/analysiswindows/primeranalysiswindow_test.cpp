/*
 * Tests the primer analysis window, which takes its primer from the editor's selection, from the
 * whole sequence when nothing is selected, or from its own line edit. The figures are read through
 * figures() and through the text shown in mlFigures. Changing the conditions, the salt correction,
 * the selection or the typed letters recomputes them. A primer with letters other than A, C, G, T
 * and U gets only the simple melting rule, and a very long one gets no structure search.
 */
#include "analysiswindows/primeranalysiswindow.h"

#include "controls/sequenceeditor.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>

class PrimerAnalysisWindowTest : public QObject {
    Q_OBJECT

private slots:
    void figuresOfTheSelection()
    {
        SequenceEditor editor;
        // The primer sits between flanks on two lines; it is selected alone.
        editor.setPlainText(QStringLiteral(">p\r\nAAAACGATCGATCGAATTCGATCGTTTT"));
        // The header ">p\r\n" is 4 characters and the flank adds 4 more, so the primer starts at
        // offset 8.
        editor.setSelStart(8);
        editor.setSelLength(20);
        PrimerAnalysisWindow window(&editor, nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Primer Analysis"));
        const helixor::PrimerFigures& f = window.figures();
        QCOMPARE(f.stats.length, 20);
        // This matches 2·(A+T) + 4·(G+C) for five of each letter: 20 + 40 = 60.
        QCOMPARE(f.stats.tm, 60.0);
        QVERIFY(f.thermodynamic());
        // Primer3 oligotm: 56.805503; ntthal: hairpin -5.13 kcal/mol, self-dimer -17.37.
        QVERIFY(std::abs(f.nearestNeighbour->meltingCelsius - 56.8055) < 0.01);
        QVERIFY(f.hairpin && std::abs(f.hairpin->structure.freeEnergyKcalPerMol + 5.1318) < 0.1);
        QVERIFY(f.selfDimer &&
                std::abs(f.selfDimer->structure.freeEnergyKcalPerMol + 17.3659) < 0.1);
        const QString shown = window.mlFigures->toPlainText();
        // Spacing and rounding to one decimal are part of the expected text.
        QVERIFY2(shown.contains(QStringLiteral("Tm (nearest neighbour)    56.8 °C")),
                 qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("50.0 mM Na⁺, 1.50 mM Mg²⁺, 0.60 mM dNTP, 50.0 nM")));
        // Sixteen pair marks come from the self-dimer drawing.
        QVERIFY(shown.contains(QStringLiteral("||||||||||||||||")));
        QVERIFY(window.lbSource->text().startsWith(QStringLiteral("The selection")));
    }

    void conditionsAndSelectionAreFollowed()
    {
        SequenceEditor editor;
        editor.setPlainText(QStringLiteral("CGATCGATCGAATTCGATCG"));
        PrimerAnalysisWindow window(&editor, nullptr);
        QVERIFY(window.lbSource->text().startsWith(QStringLiteral("The whole sequence")));
        // Each setter recomputes straight away, so the figure read after it already uses zero
        // magnesium and dNTP.
        window.seMagnesium->setValue(0.0);
        window.seDntp->setValue(0.0);
        // oligotm -dv 0 -n 0: 51.354252; -sc 2: 50.309784.
        QVERIFY(std::abs(window.figures().nearestNeighbour->meltingCelsius - 51.3543) < 0.01);
        // Index 1 gives the figure of the Owczarzy2004 table row for this primer.
        window.cbSaltCorrection->setCurrentIndex(1);
        QVERIFY(std::abs(window.figures().nearestNeighbour->meltingCelsius - 50.3098) < 0.01);
        editor.setSelStart(0);
        editor.setSelLength(4);
        // The window picks up a selection change only after events are processed, hence the
        // retrying compare.
        QTRY_COMPARE(window.figures().stats.length, 4);
    }

    void otherLettersGetTheWallaceValuesAndANote()
    {
        SequenceEditor editor;
        PrimerAnalysisWindow window(&editor, nullptr);
        window.edPrimer->setText(QStringLiteral("ACGTNNACGT"));
        QVERIFY(!window.figures().thermodynamic());
        // The Ns add nothing: 2·4 for the A and T plus 4·4 for the C and G gives 24.
        QCOMPARE(window.figures().stats.tm, 24.0);
        const QString shown = window.mlFigures->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("Tm (Wallace)              24 °C")));
        QVERIFY(shown.contains(QStringLiteral("letters other than A, C, G, T and U")));
        QVERIFY(!shown.contains(QStringLiteral("nearest neighbour) ")));
    }

    // A whole gene selected is no primer: its Tm is given, its structures are not looked for
    // (which once froze the window).
    void aLongSelectionGetsNoStructures()
    {
        SequenceEditor editor;
        PrimerAnalysisWindow window(&editor, nullptr);
        QString gene;
        for (int i = 0; i < 5000; ++i)
            gene += QLatin1Char("ACGTTGCAGGCATCCA"[i % 16]);
        window.edPrimer->setText(gene);
        QVERIFY(window.figures().thermodynamic());
        // The melting figures are still computed; only the hairpin and dimer searches are skipped,
        // and the text says why.
        QVERIFY(window.figures().structuresSkipped);
        QVERIFY(!window.figures().hairpin);
        QVERIFY(window.mlFigures->toPlainText().contains(QStringLiteral("up to 60 bases")));
    }
};

QTEST_MAIN(PrimerAnalysisWindowTest)
#include "primeranalysiswindow_test.moc"
