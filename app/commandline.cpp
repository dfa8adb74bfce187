#include "app/commandline.h"

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    if (arguments.value(1) == QLatin1String("-cb")) {
        line.pasteClipboard = true;
        return line;
    }
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == QLatin1String("--help")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (!optionsEnded && argument == QLatin1String("--version")) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if ((optionsEnded || !argument.startsWith(QLatin1Char('-'))) &&
                   line.file.isEmpty() && !argument.isEmpty()) {
            line.file = argument;
        }
    }
    return line;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: helixor [FILE]\n"
        "       helixor -cb\n"
        "\n"
        "Helixor edits molecular-biology sequence text: clean-up, complement, reverse,\n"
        "translation, primer check.\n"
        "\n"
        "  FILE        open a FASTA, FASTQ or plain sequence file (gzip-compressed too)\n"
        "  -cb         start with the clipboard's text in the editor\n"
        "  --help      show this help and exit\n"
        "  --version   show the version and exit\n"
        "  --          end of options: the next argument is a file name\n");
}

QString versionText()
{
    return QStringLiteral("helixor " HELIXOR_VERSION "\n");
}
