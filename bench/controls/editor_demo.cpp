// A window holding one line of five million bases, scrolled to its middle, for looking at the
// editor by eye (and for screenshots under Xvfb). It types a few characters at the middle and
// prints how long each took with its repaint; it quits after the given number of seconds.
//
//   bench_editor_demo [seconds]

#include "controls/sequenceeditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;

    std::u16string dna(5'000'000, u'A');
    unsigned x = 2024;
    for (char16_t& c : dna) {
        x = x * 1103515245u + 12345u;
        c = u"ACGT"[(x >> 16) & 3];
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Helixor editor: 5,000,000 bases on one line"));
    window.resize(589, 447);
    window.move(40, 40);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(&window);
    auto* editor = new SequenceEditor(&window);
    layout->addWidget(label);
    layout->addWidget(editor, 1);
    window.show();

    const auto t0 = std::chrono::steady_clock::now();
    editor->setText(dna);
    const std::ptrdiff_t middle = 2'500'000;
    editor->setSelStart(middle);
    editor->setSelLength(0);
    editor->viewport()->repaint();
    const double setMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    editor->takeFocus();

    QTimer::singleShot(500, [&] {
        QString times;
        for (QChar c : QStringLiteral("typed")) {
            const auto t = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
            editor->viewport()->repaint();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t)
                    .count();
            times += QString::number(ms, 'f', 2) + QStringLiteral(" ");
        }
        label->setText(QStringLiteral("set+scroll+paint %1 ms; typed \"typed\" at offset %2: %3ms "
                                      "per key")
                           .arg(QString::number(setMs, 'f', 1))
                           .arg(middle)
                           .arg(times));
        std::printf("%s\n", qPrintable(label->text()));
        std::fflush(stdout);
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
