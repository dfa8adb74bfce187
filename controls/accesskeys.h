#pragma once

#include <QStringList>

class QMenu;
class QMenuBar;

// Access keys for one menu's captions. First, in menu order, each caption keeps the key marked
// with & unless an earlier caption has already kept it (then the mark goes); then each caption
// left without a key gets the first letter or digit of its own that no caption has yet.
// Keys compare without regard to case. A caption that is empty or exactly "-" is a separator
// and passes unchanged; "&&" is a literal ampersand.
QStringList assignAccessKeys(const QStringList& captions);

// Rewrites the texts of the menu's (or bar's) actions in place; shortcuts stay as they are.
void applyAccessKeys(QMenu* menu);
void applyAccessKeys(QMenuBar* bar);
