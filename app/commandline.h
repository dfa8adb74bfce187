#pragma once

#include <QString>
#include <QStringList>

// What the program's arguments ask for. A first argument of exactly "-cb" pastes the clipboard
// and nothing else is read; otherwise the first argument that is not an option (or the first
// after "--") is a file to open. Other options are passed over, as they always were.
struct CommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    bool pasteClipboard = false;
    QString file;
};

// `arguments` as QCoreApplication::arguments() gives them, the program's path first.
CommandLine parseCommandLine(const QStringList& arguments);

// The texts of --help and --version, each ending in a line break.
QString helpText();
QString versionText();
