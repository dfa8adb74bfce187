#pragma once

#include <QString>

// A modal message box with a caption, a text, one OK button and no icon, tied to no window.
void showMessage(const QString& caption, const QString& text);
