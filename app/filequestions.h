#pragma once

#include <QString>

#include <cstddef>

class QWidget;

// The questions Save asks before it writes over a file, each a modal message box over `parent`.

// "NAME already exists. Do you want to replace it?": true for Yes.
bool askReplace(QWidget* parent, const QString& name);

// "NAME is read-only. Save anyway?": true for Yes.
bool askSaveReadOnly(QWidget* parent, const QString& name);

enum class ChangedOnDiskAnswer { Overwrite, Reload, Cancel };
// The file has changed on disk since it was opened or last saved.
ChangedOnDiskAnswer askChangedOnDisk(QWidget* parent, const QString& name);

enum class PutBackAnswer { PutBack, OtherName, Cancel };
// The text is one record of a file of `records`, about to be saved under that file's name.
PutBackAnswer askPutBack(QWidget* parent, const QString& name, std::size_t number,
                         std::size_t records);

// A file name as a caption or a message shows it: line breaks, tabs and other control
// characters escaped, so that one name stays one line.
QString printableName(const QString& name);
