// Our SequenceEditor beside QPlainTextEdit (wrap anywhere) on long DNA text, offscreen.
//
//   bench_editor                 all cases, one child process per case, prints the table
//   bench_editor --quick         1 million code units only
//   bench_editor --plain-max N   QPlainTextEdit only up to N code units (it is slow)
//   bench_editor --repeat N      run each case of ours N times, print the medians
//   bench_editor --case KIND N SHAPE   one case (KIND ours|plain, SHAPE line|60|tv), one result row
//
// Shape tv is the all-frames Translation view of the translation window for N bases (about 5 N
// units in lines of 75, most of them blanks), read-only, in our editor only: set and paint,
// Ctrl+End and paint; typing is not measured there.
//
// Every case runs in its own process so that its peak memory is its own. Times are wall-clock
// milliseconds: set the text and paint; type one character at the start, the middle and the end
// and repaint (median); Ctrl+End and paint; select all and read the selected text. Memory is the
// growth of the resident set while the editor holds the text, in bytes per code unit beyond the
// two of the UTF-16 text itself: after painting (mem), at the peak before the select-all read
// (memEdit, which holds the editor's own work) and at the peak of the whole run (memPeak, which
// also holds the copy the read hands out). The cpu columns are the processor time of the same
// steps (user and system, all threads), which a busy machine disturbs less than wall time.

#include "controls/editorfont.h"
#include "controls/sequenceeditor.h"
#include "translate/layout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::stol(line.substr(n + 1));
    return 0;
}

std::u16string makeDna(std::size_t n, bool lines60)
{
    static const char16_t bases[] = u"ACGT";
    std::u16string s;
    s.reserve(n);
    unsigned x = 12345;
    std::size_t col = 0;
    while (s.size() < n) {
        if (lines60 && col == 60) {
            s += u"\r\n";
            col = 0;
            continue;
        }
        x = x * 1103515245u + 12345u;
        s += bases[(x >> 16) & 3];
        ++col;
    }
    s.resize(n);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

struct Result {
    double setPaint = 0, setPaintCpu = 0, ctrlEndCpu = 0, typeStart = 0, typeMid = 0, typeEnd = 0,
           ctrlEnd = 0, selectRead = 0;
    double memAfter = 0, memEdit = 0, memPeak = 0, memcpyMs = 0;
};

// Both editors behind one small face.
struct Subject {
    virtual ~Subject() = default;
    virtual QWidget* widget() = 0;
    virtual QWidget* paintTarget() = 0;
    virtual void set(const std::u16string& s) = 0;
    virtual void setReadOnly() = 0;
    virtual void caretTo(std::size_t pos) = 0;
    virtual std::size_t selectAllAndRead() = 0;
};

struct Ours : Subject {
    SequenceEditor ed;
    QWidget* widget() override { return &ed; }
    QWidget* paintTarget() override { return ed.viewport(); }
    void set(const std::u16string& s) override { ed.setText(s); }
    void setReadOnly() override { ed.setReadOnly(true); }
    void caretTo(std::size_t pos) override
    {
        ed.setSelStart(static_cast<std::ptrdiff_t>(pos));
        ed.setSelLength(0);
    }
    std::size_t selectAllAndRead() override
    {
        ed.selectAll();
        return ed.selText().size();
    }
};

struct Plain : Subject {
    QPlainTextEdit ed;
    Plain()
    {
        ed.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        ed.setWordWrapMode(QTextOption::WrapAnywhere);
        ed.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ed.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    QWidget* widget() override { return &ed; }
    QWidget* paintTarget() override { return ed.viewport(); }
    void set(const std::u16string& s) override { ed.setPlainText(QString::fromStdU16String(s)); }
    void setReadOnly() override { ed.setReadOnly(true); }
    void caretTo(std::size_t pos) override
    {
        QTextCursor c = ed.textCursor();
        c.setPosition(static_cast<int>(pos));
        ed.setTextCursor(c);
    }
    std::size_t selectAllAndRead() override
    {
        ed.selectAll();
        return static_cast<std::size_t>(ed.textCursor().selectedText().size());
    }
};

Result runCase(const QString& kind, std::size_t bases, const QString& shape)
{
    Result r;
    const bool view = shape == QLatin1String("tv");
    const std::u16string text =
        view ? helixor::BuildTranslationText(makeDna(bases, false),
                                             helixor::DisplayView::Translation, 0)
             : makeDna(bases, shape == QLatin1String("60"));
    const std::size_t n = text.size();
    {
        std::vector<char16_t> copy(n);
        const auto t0 = Clock::now();
        std::memcpy(copy.data(), text.data(), n * sizeof(char16_t));
        r.memcpyMs = msSince(t0);
    }

    std::unique_ptr<Subject> s;
    if (kind == QLatin1String("ours"))
        s = std::make_unique<Ours>();
    else
        s = std::make_unique<Plain>();
    s->widget()->setFont(sequenceFont());
    s->widget()->resize(565, 341);
    s->widget()->show();
    QCoreApplication::processEvents();
    s->widget()->setFocus();
    if (view)
        s->setReadOnly();
    s->paintTarget()->repaint();
    const long baseKb = statusKb("VmRSS:");

    auto t0 = Clock::now();
    double c0 = cpuMs();
    s->set(text);
    const double setOnly = msSince(t0);
    s->paintTarget()->repaint();
    r.setPaint = msSince(t0);
    r.setPaintCpu = cpuMs() - c0;
    if (qEnvironmentVariableIsSet("HELIXOR_BENCH_DETAIL"))
        std::fprintf(stderr, "set %.2f ms, paint %.2f ms\n", setOnly, r.setPaint - setOnly);
    r.memAfter =
        (static_cast<double>(statusKb("VmRSS:") - baseKb) * 1024.0) / static_cast<double>(n) - 2.0;

    const bool slow = kind != QLatin1String("ours");
    const int reps = slow ? (n > 2'000'000 ? 1 : 3) : 21;
    auto typeAt = [&](std::size_t pos) {
        std::vector<double> times;
        for (int i = 0; i < reps; ++i) {
            s->caretTo(pos);
            s->paintTarget()->repaint();
            const auto t = Clock::now();
            sendKey(s->widget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            s->paintTarget()->repaint();
            times.push_back(msSince(t));
        }
        return median(times);
    };
    if (!view) {
        r.typeStart = typeAt(0);
        r.typeMid = typeAt(n / 2);
        r.typeEnd = typeAt(n + static_cast<std::size_t>(2 * reps));
    }

    sendKey(s->widget(), Qt::Key_Home, Qt::ControlModifier);
    s->paintTarget()->repaint();
    t0 = Clock::now();
    c0 = cpuMs();
    sendKey(s->widget(), Qt::Key_End, Qt::ControlModifier);
    s->paintTarget()->repaint();
    r.ctrlEnd = msSince(t0);
    r.ctrlEndCpu = cpuMs() - c0;

    r.memEdit =
        (static_cast<double>(statusKb("VmHWM:") - baseKb) * 1024.0) / static_cast<double>(n) - 2.0;
    t0 = Clock::now();
    const std::size_t got = s->selectAllAndRead();
    r.selectRead = msSince(t0);
    if (got < n)
        std::fprintf(stderr, "selected %zu of %zu units\n", got, n);

    r.memPeak =
        (static_cast<double>(statusKb("VmHWM:") - baseKb) * 1024.0) / static_cast<double>(n) - 2.0;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--case") == 0) {
        QApplication app(argc, argv);
        const Result r =
            runCase(QString::fromLatin1(argv[2]), static_cast<std::size_t>(std::stoll(argv[3])),
                    QString::fromLatin1(argv[4]));
        std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", r.setPaint,
                    r.setPaintCpu, r.typeStart, r.typeMid, r.typeEnd, r.ctrlEnd, r.ctrlEndCpu,
                    r.selectRead, r.memAfter, r.memEdit, r.memPeak, r.memcpyMs);
        return 0;
    }

    QCoreApplication app(argc, argv);
    std::vector<std::size_t> sizes{1'000'000, 10'000'000};
    std::size_t plainMax = SIZE_MAX;
    int repeat = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            sizes = {1'000'000};
        else if (std::strcmp(argv[i], "--plain-max") == 0 && i + 1 < argc)
            plainMax = static_cast<std::size_t>(std::stoll(argv[++i]));
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
    }

    std::printf(
        "SequenceEditor vs QPlainTextEdit (wrap anywhere), 565x341 px, Courier New 13 px\n");
    std::printf("times in ms (typing: median); memory in bytes per code unit beyond the 2 of the "
                "text\n\n");
    std::printf("units: code units of the text, or bases for shape tv (the Translation view of "
                "all frames, read-only)\n\n");
    std::printf("%-6s %-9s %-5s %10s %7s %9s %9s %9s %9s %7s %9s %7s %7s %7s %7s\n", "editor",
                "units", "shape", "set+paint", "cpu", "type@0", "type@mid", "type@end", "Ctrl+End",
                "cpu", "selRead", "mem", "memEdit", "memPeak", "memcpy");
    for (std::size_t n : sizes) {
        for (const char* shape : {"line", "60", "tv"}) {
            for (const char* kind : {"ours", "plain"}) {
                if (std::strcmp(kind, "plain") == 0 &&
                    (n > plainMax || std::strcmp(shape, "tv") == 0))
                    continue;
                // Each column is the median over the runs (QPlainTextEdit runs once: it is slow).
                const int runs = std::strcmp(kind, "ours") == 0 ? repeat : 1;
                constexpr int ncols = 12;
                std::vector<std::vector<double>> cols(ncols);
                for (int run = 0; run < runs; ++run) {
                    QProcess p;
                    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
                        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                    p.setProcessEnvironment(env);
                    p.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--case"), QString::fromLatin1(kind),
                             QString::number(n), QString::fromLatin1(shape)});
                    p.waitForFinished(-1);
                    const QByteArray out = p.readAllStandardOutput().trimmed();
                    double w[ncols] = {};
                    if (std::sscanf(out.constData(),
                                    "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &w[0], &w[1],
                                    &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &w[10],
                                    &w[11]) != ncols)
                        continue;
                    for (int c = 0; c < ncols; ++c)
                        cols[static_cast<std::size_t>(c)].push_back(w[c]);
                }
                if (cols[0].empty()) {
                    std::printf("%-6s %-9zu %-5s failed\n", kind, n, shape);
                    continue;
                }
                double v[ncols];
                for (int c = 0; c < ncols; ++c)
                    v[c] = median(cols[static_cast<std::size_t>(c)]);
                std::printf("%-6s %-9zu %-5s %10.2f %7.2f %9.3f %9.3f %9.3f %9.3f %7.2f %9.2f "
                            "%7.2f %7.2f %7.2f %7.2f\n",
                            kind, n, shape, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                            v[9], v[10], v[11]);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
