#pragma once

#include <QApplication>
#include <QString>

#include <exception>

// The program's application object. It names the program for the desktop and reports an
// exception that escapes an event handler in a message box, after which the program goes on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The report of an exception: a message box once the current event has been handled, and a
    // line on standard error. While a report waits or is shown, further ones go only to standard
    // error, so that a handler failing on every paint cannot bury the user under message boxes.
    void reportException(const QString& message);

private:
    bool reportPending_ = false;
};

// The text for the user of an exception that was caught.
QString describeException(const std::exception& error);
QString describeUnknownException();
