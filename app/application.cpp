#include "app/application.h"

#include "app/artwork.h"
#include "app/startup.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>

#include <cstdio>
#include <new>

namespace {

QString programPath(int argc, char** argv)
{
    return argc > 0 && argv[0] != nullptr ? QString::fromLocal8Bit(argv[0]) : QString();
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The taskbar entry and the desktop's window list name the program, not its main window,
    // whose caption stays "Helixor". What each platform does with these:
    // - X11: the application name becomes the class of WM_CLASS; desktop shells match it to the
    //   desktop entry's StartupWMClass and show that entry's name and icon.
    // - Wayland: the desktop file name becomes the window's app_id, which the compositor
    //   matches to helixor.desktop for the same name and icon.
    // - Windows: the taskbar button shows the main window's caption and icon; the program file's
    //   own icon would come from an icon resource linked into helixor.exe.
    // - macOS: the Dock shows the bundle's name; the application icon replaces the Dock icon.
    // setApplicationDisplayName is left alone: Qt would append it to every window caption.
    setApplicationName(programDisplayName(programPath(argc, argv)));
    setDesktopFileName(QStringLiteral("helixor"));
    setWindowIcon(programIcon());
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportException(describeException(error));
    } catch (...) {
        reportException(describeUnknownException());
    }
    return false;
}

void Application::reportException(const QString& message)
{
    std::fprintf(stderr, "helixor: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (reportPending_) {
        return;
    }
    reportPending_ = true;
    // Shown from the event loop, not from inside the handler that failed: that may have been a
    // paint or a layout, which must not run a nested loop of its own.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            QMessageBox box(QMessageBox::NoIcon, applicationName(), message, QMessageBox::Ok);
            box.exec();
            reportPending_ = false;
        },
        Qt::QueuedConnection);
}

QString describeException(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return QStringLiteral("Not enough memory for this operation.");
    }
    const QString what = QString::fromUtf8(error.what()).trimmed();
    if (what.isEmpty()) {
        return describeUnknownException();
    }
    // Library messages often start in lower case and end without a full stop.
    QString text = what.left(1).toUpper() + what.mid(1);
    if (!text.endsWith(QLatin1Char('.'))) {
        text += QLatin1Char('.');
    }
    return text;
}

QString describeUnknownException()
{
    return QStringLiteral("An unexpected error occurred.");
}
