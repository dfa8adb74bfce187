#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask for. A first argument of exactly "-cb" pastes the clipboard
// and nothing else is read; otherwise the first argument that is not an option (or the first
// after "--") is a file to open, and any further ones are ignored (and listed, to be said so).
// An option the program does not know asks for the usage message.
struct CommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    bool pasteClipboard = false;
    QString file;
    QStringList ignoredFiles;
    QString error; // for Usage: what was wrong, a whole sentence
};

// `arguments` as QCoreApplication::arguments() gives them, the program's path first.
CommandLine parseCommandLine(const QStringList& arguments);

// The texts of --help and --version, each ending in a line break.
QString helpText();
QString versionText();
// The short usage text written with an error, ending in a line break.
QString usageText();
