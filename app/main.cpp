#include "app/application.h"
#include "app/commandline.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "platform/memory.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    // --help and --version answer on standard output without a window, or a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.action == CommandLine::Action::Usage) {
        const QString text =
            QStringLiteral("helixor: ") + line.error + QLatin1Char('\n') + usageText();
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (!line.ignoredFiles.isEmpty()) {
        const QString text = QStringLiteral("helixor: opens one file at a time: opening %1, "
                                            "ignoring %2\n")
                                 .arg(line.file, line.ignoredFiles.join(QStringLiteral(", ")));
        std::fputs(text.toLocal8Bit().constData(), stderr);
    }
    if (line.action != CommandLine::Action::Run) {
        const QString text = line.action == CommandLine::Action::Help ? helpText() : versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    helixor::platform::restartWithHugePageHeap(argv);
    helixor::platform::keepLargeBlocksForReuse();
    try {
        Application app(argc, argv);
        return runProgram([] { return std::make_unique<MainForm>(); });
    } catch (const std::exception& error) {
        // Only what fails before there is an application object, or after it is gone, comes
        // here; start-up itself reports its failures in runProgram.
        reportStartupFailure(describeException(error));
    } catch (...) {
        reportStartupFailure(describeUnknownException());
    }
    return 1;
}
