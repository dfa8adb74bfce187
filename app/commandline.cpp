/*
 * A single left-to-right pass over the arguments decides what the program does. It returns early
 * for "-cb", "--help", "--version" and an unknown option. isQtOption lets Qt's own options
 * through, with their values, so that they count neither as files nor as errors. The text
 * functions return fixed strings.
 */
#include "app/commandline.h"

namespace {

// Qt's own options, which the application object takes out of the arguments later: passed
// over here. The first group takes a value after it.
bool isQtOption(const QString& argument, bool& takesValue)
{
    static const QStringList withValue{
        QStringLiteral("-platform"),     QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"), QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"), QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),   QStringLiteral("-display"),
        QStringLiteral("-geometry"),     QStringLiteral("-title"),
        QStringLiteral("-name"),         QStringLiteral("-session")};
    static const QStringList flags{QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                   QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                   QStringLiteral("-sync")};
    // Only exact matches; a "-style=NAME" written as one argument is caught by the prefix test
    // below.
    takesValue = withValue.contains(argument);
    return takesValue || flags.contains(argument) ||
           argument.startsWith(QLatin1String("-style=")) ||
           argument.startsWith(QLatin1String("-qmljsdebugger="));
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    // value(1) is empty when there are no arguments, so the bare program runs normally; "-cb"
    // counts only in first place, and anywhere else it is an unknown option.
    if (arguments.value(1) == QLatin1String("-cb")) {
        line.pasteClipboard = true;
        return line;
    }
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // After "--", every argument, even "--help" or "-x", is taken as a file name.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == QLatin1String("--help")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (!optionsEnded && argument == QLatin1String("--version")) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (bool takesValue = false; !optionsEnded && isQtOption(argument, takesValue)) {
            // Skips the option's value; for a trailing "-style" with no value, i goes past the end
            // and the loop stops.
            if (takesValue)
                ++i;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
            line.action = CommandLine::Action::Usage;
            line.error = QStringLiteral("unknown option '%1'").arg(argument);
            // The hint is given for single-dash names such as "-x" only; a lone "-" is too short
            // to get it.
            if (argument.size() > 1 && !argument.startsWith(QLatin1String("--")))
                line.error += QStringLiteral(" (for a file of that name: helixor -- %1)").arg(argument);
            return line;
        } else if (argument.isEmpty()) {
            // An empty argument is skipped and never becomes the file.
            continue;
        } else if (line.file.isEmpty()) {
            line.file = argument;
        } else {
            // For "a.fa b.fa c.fa", the file is a.fa and b.fa and c.fa are listed as ignored.
            line.ignoredFiles << argument;
        }
    }
    return line;
}

QString usageText()
{
    return QStringLiteral("Usage: helixor [FILE]\n"
                          "       helixor -cb\n"
                          "Try 'helixor --help' for more.\n");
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
        "  FILE        open a FASTA, FASTQ or plain sequence file (gzip-compressed too);\n"
        "              one file: any further ones are ignored\n"
        "  -cb         start with the clipboard's text in the editor\n"
        "  --help      show this help and exit\n"
        "  --version   show the version and exit\n"
        "  --          end of options: the next argument is a file name\n");
}

QString versionText()
{
    // HELIXOR_VERSION must be a string-literal macro for this concatenation to compile.
    return QStringLiteral("helixor " HELIXOR_VERSION "\n");
}
