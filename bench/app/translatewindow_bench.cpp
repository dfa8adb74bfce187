// The translation window on ten million bases, offscreen: opening it to the painted Single
// Strand view, switching views, and a DNA search that has to wrap. Prints a table of the best
// and the median of a few runs, with the steps inside each measured apart, and a memcpy of the
// sequence for scale.

#include "translate/translateform.h"

#include "controls/finddialog.h"
#include "controls/sequenceeditor.h"
#include "sequence/filters.h"
#include "sequence/header.h"
#include "translate/layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Row {
    std::string name;
    std::vector<double> runs;
    double target = 0; // ms; 0: no target
};

void printTable(const std::vector<Row>& rows)
{
    std::printf("%-52s %10s %10s %10s\n", "step", "best ms", "median ms", "target");
    for (const Row& row : rows) {
        std::vector<double> r = row.runs;
        std::sort(r.begin(), r.end());
        const double median = r[r.size() / 2];
        char target[32] = "";
        if (row.target > 0)
            std::snprintf(target, sizeof target, "<= %.0f%s", row.target,
                          median <= row.target ? "" : " MISSED");
        std::printf("%-52s %10.1f %10.1f %10s\n", row.name.c_str(), r.front(), median, target);
    }
}

// Ten million bases of A, C and G in a main editor, with a header line and line breaks every 70
// bases the way a pasted FASTA file has them. TTTTTTTTTT stands once, near the start, so a
// search for it from the end must wrap.
std::u16string mainEditorText(std::size_t bases)
{
    std::mt19937 rng(12345);
    std::u16string text = u">bench sequence\r\n";
    text.reserve(bases + bases / 35 + 64);
    const char16_t alphabet[] = u"ACG";
    for (std::size_t i = 0; i < bases; ++i) {
        text += (i >= 1000 && i < 1010) ? u'T' : alphabet[rng() % 3];
        if (i % 70 == 69)
            text += u"\r\n";
    }
    return text;
}

void findNext(FindDialog* dialog, const QString& pattern)
{
    dialog->setFindText(pattern);
    dialog->findNextButton()->click();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const std::size_t bases = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::printf("translation window, %zu bases, %d runs, platform %s\n", bases, runs,
                qPrintable(QGuiApplication::platformName()));

    QWidget mainWindow;
    mainWindow.resize(900, 700);
    auto* mainEditor = new SequenceEditor(&mainWindow);
    mainEditor->setGeometry(0, 0, 900, 700);
    mainEditor->setText(mainEditorText(bases));
    mainWindow.show();

    std::vector<Row> rows{
        {"memcpy of the sequence (reference)", {}},
        {"  read main editor + SplitHeader", {}},
        {"  CleanDNA", {}},
        {"  BuildTranslationText Single Strand", {}},
        {"  BuildTranslationText Translation All", {}},
        {"  aminoAcidViewText All", {}},
        {"open window, painted Single Strand", {}, 500},
        {"switch to Translation, All, painted", {}, 500},
        {"switch to AA sequence only, painted", {}, 500},
        {"switch back to Single Strand, painted", {}, 500},
        {"DNA search wrapping, Single Strand", {}, 100},
        {"DNA search wrapping, Translation All", {}, 100},
        {"protein search wrapping, AA sequence only", {}, 100},
        {"close window", {}},
    };
    auto row = [&](const char* name) -> Row& {
        for (Row& r : rows)
            if (r.name == name || r.name == std::string("  ") + name)
                return r;
        std::abort();
    };

    for (int run = 0; run < runs; ++run) {
        // Steps apart, to show where the time goes.
        {
            std::u16string copy(bases, u'A');
            std::u16string src(bases, u'C');
            auto t = Clock::now();
            std::memcpy(copy.data(), src.data(), bases * sizeof(char16_t));
            row("memcpy of the sequence (reference)").runs.push_back(msSince(t));
            if (copy[bases / 2] != u'C')
                std::abort();

            t = Clock::now();
            std::u16string header;
            const std::u16string body = helixor::SplitHeader(mainEditor->text(), header);
            row("read main editor + SplitHeader").runs.push_back(msSince(t));
            t = Clock::now();
            const std::u16string dna = helixor::CleanDNA(body);
            row("CleanDNA").runs.push_back(msSince(t));
            t = Clock::now();
            std::u16string text =
                helixor::BuildTranslationText(dna, helixor::DisplayView::SingleStrand, 0);
            row("BuildTranslationText Single Strand").runs.push_back(msSince(t));
            t = Clock::now();
            text = helixor::BuildTranslationText(dna, helixor::DisplayView::Translation, 0);
            row("BuildTranslationText Translation All").runs.push_back(msSince(t));
            t = Clock::now();
            text = helixor::aminoAcidViewText(dna, 0);
            row("aminoAcidViewText All").runs.push_back(msSince(t));
        }

        // The window as the user meets it. Painting is forced with repaint(), which draws the
        // whole window into its backing store before it returns.
        auto t = Clock::now();
        auto form = std::make_unique<TranslateForm>(&mainWindow);
        {
            std::u16string header;
            form->OrigDNA = helixor::SplitHeader(mainEditor->text(), header);
        }
        form->show();
        form->repaint();
        QCoreApplication::processEvents();
        row("open window, painted Single Strand").runs.push_back(msSince(t));

        auto switchTo = [&](int display, const char* name) {
            auto s = Clock::now();
            form->rgDisplayItems->button(display)->click();
            form->repaint();
            QCoreApplication::processEvents();
            row(name).runs.push_back(msSince(s));
        };
        auto searchFromEnd = [&](FindDialog* dialog, const QString& pattern, const char* name) {
            form->mlTranslate->setSelStart(form->mlTranslate->textLength());
            auto s = Clock::now();
            findNext(dialog, pattern);
            form->repaint();
            row(name).runs.push_back(msSince(s));
            if (form->mlTranslate->selLength() == 0)
                std::printf("search %s found nothing\n", name);
        };

        form->btFindDNA->click();
        searchFromEnd(form->FindDialogDNA, QStringLiteral("tttttttttt"),
                      "DNA search wrapping, Single Strand");
        switchTo(2, "switch to Translation, All, painted");
        searchFromEnd(form->FindDialogDNA, QStringLiteral("tttttttttt"),
                      "DNA search wrapping, Translation All");
        switchTo(3, "switch to AA sequence only, painted");
        form->btFindProtein->click();
        // FFF: TTT TTT TTT codes for F, and F occurs nowhere else.
        searchFromEnd(form->FindDialogProtein, QStringLiteral("fff"),
                      "protein search wrapping, AA sequence only");
        switchTo(0, "switch back to Single Strand, painted");

        t = Clock::now();
        form->accept();
        form.reset();
        QCoreApplication::processEvents();
        row("close window").runs.push_back(msSince(t));
    }

    printTable(rows);
    return 0;
}
