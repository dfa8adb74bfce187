// Open and Save of large files in the main window, each in a fresh process of this program:
// 10, 100 and 250 megabases of 60-column FASTA (plain, gzip-compressed, and in one line) and a
// FASTQ file of 150-base reads, beside `helixor-cli upper` on the same file as what the disk and
// the machine can do. Each case prints its time and the process's own peak memory (VmHWM, reset
// just before the step measured) above what the process held before it.
//
//   bench_largefiles [--dir D] [--sizes 10,100,250] [--fastq-mb 2000] [--cli PATH]
//                    [--steps open,save,cli,load,storesave,index]
//
// open, save: the main window's Open and Save. load, storesave: the streaming load into a text
// store and the streamed save from it, without a window. index: the record index of the FASTQ
// file, then its last record read alone (the "list shown" column is the scan).
//
// The files are written once into D (default: a folder under the system's temporary folder)
// and kept there for the next run. The figures are wall-clock times on whatever else the
// machine is doing: compare the rows with `helixor-cli upper` of the same run, not with
// another run.

#include "app/mainform.h"
#include "controls/sequenceeditor.h"
#include "platform/memory.h"
#include "seqio/filewriter.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QTreeView>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Built on a checkout without the streaming load too, for the figures before it.
#if __has_include("seqio/textload.h")
#define HELIXOR_LARGEFILES_LOADER 1
#include "seqio/recordindex.h"
#include "seqio/textload.h"
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atol(line.c_str() + n);
    return -1;
}

// Sets the process's high-water mark back to what it holds now (Linux 4.0 on).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- the files ----

struct Bases {
    std::mt19937 random{20261217};
    std::uint32_t bits = 0;
    int left = 0;
    char next()
    {
        if (left == 0) {
            bits = static_cast<std::uint32_t>(random());
            left = 16;
        }
        const char c = "ACGT"[bits & 3u];
        bits >>= 2;
        --left;
        return c;
    }
};

void writeFasta(const fs::path& path, std::size_t bases, std::size_t width, bool gzip)
{
    helixor::seqio::FileWriter out(path, gzip);
    out.write(">bench random bases\n");
    Bases b;
    std::string chunk;
    const std::size_t line = width == 0 ? bases : width;
    std::size_t done = 0;
    while (done < bases) {
        chunk.clear();
        while (done < bases && chunk.size() < (std::size_t{1} << 22)) {
            const std::size_t n = std::min(line - done % line, bases - done);
            for (std::size_t i = 0; i < n; ++i)
                chunk += b.next();
            done += n;
            if (done % line == 0 || done == bases)
                chunk += '\n';
        }
        out.write(chunk);
    }
    out.commit();
}

void writeFastq(const fs::path& path, std::uint64_t bytes)
{
    helixor::seqio::FileWriter out(path, false);
    Bases b;
    std::mt19937 q(7);
    std::string chunk;
    std::uint64_t done = 0;
    std::size_t number = 0;
    while (done < bytes) {
        chunk.clear();
        while (chunk.size() < (std::size_t{1} << 22)) {
            chunk += "@read" + std::to_string(++number) + " bench\n";
            for (int i = 0; i < 150; ++i)
                chunk += b.next();
            chunk += "\n+\n";
            for (int i = 0; i < 150; ++i)
                chunk += static_cast<char>('!' + q() % 41);
            chunk += '\n';
        }
        out.write(chunk);
        done += chunk.size();
    }
    out.commit();
}

struct Case {
    std::string name;
    fs::path file;
    std::size_t bases = 0; // 0 for the FASTQ file
};

// ---- the steps, each in its own process ----

MainForm& shownForm()
{
    static MainForm* w = [] {
        auto* f = new MainForm(QStringList{QStringLiteral("helixor")});
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return *w;
}

// The list of records of a file of several: the time it took to appear, then the last record
// picked.
double listShownAfter = -1;
void pickLastRecordWhenAsked(Clock::time_point start)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, start] {
        // The list of records only; the progress dialog of a long open is left alone.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("RecordPicker"))
            return;
        listShownAfter = secondsSince(start);
        if (auto* list = dialog->findChild<QTreeView*>()) {
            const QModelIndex root;
            const int rows = list->model()->rowCount(root);
            list->setCurrentIndex(list->model()->index(rows - 1, 0, root));
        }
        dialog->accept();
        timer->stop();
    });
    timer->start();
}

// Prints "seconds peakMB heldMB" for the step: its time, the peak above what the process held
// before it, and what it holds after it above the same.
void report(double seconds, long baseKb)
{
    std::printf("%.3f %.1f %.1f %.3f\n", seconds,
                static_cast<double>(statusKb("VmHWM:") - baseKb) / 1024.0,
                static_cast<double>(statusKb("VmRSS:") - baseKb) / 1024.0, listShownAfter);
}

int openStep(const QString& path, bool thenSave)
{
    MainForm& w = shownForm();
    long baseKb = statusKb("VmRSS:");
    resetPeak();
    Clock::time_point start = Clock::now();
    pickLastRecordWhenAsked(start);
    if (!w.openFile(path))
        return 2;
    w.mlSequence->repaint();
    double seconds = secondsSince(start);
    if (thenSave) {
        listShownAfter = -1;
        baseKb = statusKb("VmRSS:");
        resetPeak();
        start = Clock::now();
        w.mSaveClick();
        seconds = secondsSince(start);
        if (w.isWindowModified())
            return 3;
    }
    report(seconds, baseKb);
    return 0;
}

#ifdef HELIXOR_LARGEFILES_LOADER
// The text store filled from the file by the streaming loader alone, without a window.
int loadStep(const std::string& path, const std::string& saveTo)
{
    long baseKb = statusKb("VmRSS:");
    resetPeak();
    Clock::time_point start = Clock::now();
    helixor::TextStore store;
    const helixor::seqio::TextLoad info = helixor::seqio::loadTextFile(path, store);
    if (info.outcome != helixor::seqio::LoadOutcome::Loaded)
        return 2;
    double seconds = secondsSince(start);
    if (!saveTo.empty()) {
        baseKb = statusKb("VmRSS:");
        resetPeak();
        start = Clock::now();
        helixor::seqio::saveTextFile(store, saveTo, info.compressed);
        seconds = secondsSince(start);
        fs::remove(saveTo);
    }
    report(seconds, baseKb);
    return 0;
}

// The records of a file listed by the record index, then the last one read alone.
int indexStep(const std::string& path)
{
    const long baseKb = statusKb("VmRSS:");
    resetPeak();
    const Clock::time_point start = Clock::now();
    const auto index = helixor::seqio::RecordIndex::scan(path);
    if (!index || index->size() == 0)
        return 2;
    listShownAfter = secondsSince(start);
    const helixor::seqio::FileRecord last = index->read(index->size() - 1);
    const double seconds = secondsSince(start);
    if (last.sequence.empty())
        return 3;
    report(seconds, baseKb);
    return 0;
}
#endif

// ---- the parent ----

struct ChildResult {
    std::string out;
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1;
};

ChildResult runChild(const std::vector<std::string>& args)
{
    ChildResult r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::array<char, 4096> buf{};
    ssize_t n = 0;
    while ((n = read(fds[0], buf.data(), buf.size())) > 0)
        r.out.append(buf.data(), static_cast<std::size_t>(n));
    close(fds[0]);
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    r.seconds = secondsSince(start);
    r.maxRssKb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

int parent(const std::string& self, int argc, char** argv)
{
    fs::path dir = fs::temp_directory_path() / "helixor-largefiles";
    std::vector<std::string> sizes = {"10", "100", "250"};
    std::uint64_t fastqMb = 2000;
    std::string cli = (fs::path(self).parent_path() / "helixor-cli").string();
    std::vector<std::string> steps = {"open", "save", "cli"};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--dir")
            dir = value;
        else if (key == "--sizes")
            sizes = split(value, ',');
        else if (key == "--fastq-mb")
            fastqMb = std::stoull(value);
        else if (key == "--cli")
            cli = value;
        else if (key == "--steps")
            steps = split(value, ',');
    }
    fs::create_directories(dir);
    std::vector<Case> cases;
    for (const std::string& size : sizes) {
        const std::size_t bases = std::stoull(size) * 1'000'000;
        for (const char* kind : {"plain", "gzip", "oneline"}) {
            const std::string k = kind;
            Case c{size + "M " + k,
                   dir / (size + "m" +
                          (k == "oneline" ? ".line.fa"
                           : k == "gzip"  ? ".fa.gz"
                                          : ".fa")),
                   bases};
            if (!fs::exists(c.file)) {
                std::fprintf(stderr, "writing %s\n", c.file.c_str());
                writeFasta(c.file, bases, k == "oneline" ? 0 : 60, k == "gzip");
            }
            cases.push_back(c);
        }
    }
    if (fastqMb > 0) {
        Case c{"FASTQ " + std::to_string(fastqMb) + " MB",
               dir / (std::to_string(fastqMb) + "mb.fastq"), 0};
        if (!fs::exists(c.file)) {
            std::fprintf(stderr, "writing %s\n", c.file.c_str());
            writeFastq(c.file, fastqMb * 1'000'000);
        }
        cases.push_back(c);
    }

    std::printf("%-16s %-10s %9s %10s %8s %10s %8s %s\n", "file", "step", "seconds", "peak MB",
                "B/base", "held MB", "B/base", "list shown s");
    for (const Case& c : cases) {
        const double perBase = c.bases ? 1048576.0 / static_cast<double>(c.bases) : 0.0;
        for (const std::string& step : steps) {
            if (c.bases == 0 && (step == "save" || step == "storesave" || step == "load"))
                continue; // a FASTQ record is saved under a new name, asked for
            if (c.bases != 0 && step == "index")
                continue;
            if (step == "cli") {
                const fs::path out = dir / "cli-out";
                const ChildResult r = runChild(
                    {cli, "upper", c.file.string(), "-o",
                     out.string() + (c.name.find("gzip") != std::string::npos ? ".gz" : "")});
                std::printf("%-16s %-10s %9.3f %10.1f %8.2f %10s %8s\n", c.name.c_str(),
                            "cli upper", r.seconds, static_cast<double>(r.maxRssKb) / 1024.0,
                            static_cast<double>(r.maxRssKb) / 1024.0 * perBase, "-", "-");
                std::error_code ignored;
                fs::remove(out, ignored);
                fs::remove(out.string() + ".gz", ignored);
            } else {
                const ChildResult r = runChild({self, "--child", step, c.file.string()});
                double seconds = 0, peak = 0, held = 0, list = -1;
                if (r.status != 0 || std::sscanf(r.out.c_str(), "%lf %lf %lf %lf", &seconds, &peak,
                                                 &held, &list) != 4) {
                    std::printf("%-16s %-10s failed (exit %d)\n", c.name.c_str(), step.c_str(),
                                r.status);
                    continue;
                }
                std::printf("%-16s %-10s %9.3f %10.1f %8.2f %10.1f %8.2f %s\n", c.name.c_str(),
                            step.c_str(), seconds, peak, peak * perBase, held, held * perBase,
                            list >= 0 ? std::to_string(list).c_str() : "");
            }
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        const std::string step = argv[2];
        const std::string file = argv[3];
#ifdef HELIXOR_LARGEFILES_LOADER
        if (step == "load" || step == "storesave")
            return loadStep(file, step == "storesave" ? file + ".saved" : std::string());
        if (step == "index")
            return indexStep(file);
#endif
        if (step != "open" && step != "save")
            return 4;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // As the program starts.
        helixor::platform::restartWithHugePageHeap(argv);
        helixor::platform::keepLargeBlocksForReuse();
        QApplication app(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return openStep(QString::fromStdString(file), step == "save");
    }
    return parent(fs::canonical("/proc/self/exe").string(), argc, argv);
}
