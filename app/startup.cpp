#include "app/startup.h"

#include "app/application.h"
#include "app/splashform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

std::uint32_t systemTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void ProcessOneMessage()
{
    QCoreApplication::processEvents();
}

void WaitWithMessages(std::uint32_t milliseconds, const TickSource& ticks)
{
    const std::uint32_t start = ticks();
    while (ticksElapsed(start, ticks()) < milliseconds) {
        ProcessOneMessage();
    }
}

QString programDisplayName(const QString& programPath)
{
    const QString base = QFileInfo(programPath).completeBaseName();
    if (base.isEmpty()) {
        return QStringLiteral("Helixor");
    }
    return base.left(1).toUpper() + base.mid(1).toLower();
}

void reportStartupFailure(const QString& message)
{
    std::fprintf(stderr, "helixor: could not start: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                        QStringLiteral("Helixor could not start.\n\n") + message, QMessageBox::Ok);
        box.exec();
    }
}

namespace {

// Shows the main window in the state it was asked to start in: a state set before the first show,
// by the window itself or by Qt from its command-line options, is kept. Qt gives no portable way
// to read how a launcher asked the program to start (the show command of Windows' start-up
// information); on X11 and Wayland the window manager decides that by itself.
void showMainWindow(QWidget& window)
{
    const Qt::WindowStates state = window.windowState();
    if (state & Qt::WindowMinimized) {
        window.showMinimized();
    } else if (state & Qt::WindowMaximized) {
        window.showMaximized();
    } else if (state & Qt::WindowFullScreen) {
        window.showFullScreen();
    } else {
        window.show();
    }
}

} // namespace

int runProgram(const MainWindowFactory& createMainWindow, const TickSource& ticks)
{
    // The main window may delete itself when it closes; the guard notices.
    QPointer<QWidget> mainWindow;
    struct DeleteMainWindow {
        QPointer<QWidget>& window;
        ~DeleteMainWindow() { delete window.data(); }
    } deleteMainWindow{mainWindow};

    try {
        auto splash = std::make_unique<SplashForm>();
        splash->show();
        // Painted at once, so that the picture is on screen before the wait begins.
        splash->repaint();

        WaitWithMessages(splashMilliseconds, ticks);

        mainWindow = createMainWindow().release();
        if (mainWindow == nullptr) {
            throw std::runtime_error("the main window could not be created");
        }

        splash->hide();
        splash.reset();

        showMainWindow(*mainWindow);
    } catch (const std::exception& error) {
        reportStartupFailure(describeException(error));
        return 1;
    } catch (...) {
        reportStartupFailure(describeUnknownException());
        return 1;
    }
    // Exceptions from event handlers are caught and reported by Application::notify; the loop
    // ends when the main window, the last window that quits the program on closing, closes.
    return QApplication::exec();
}
